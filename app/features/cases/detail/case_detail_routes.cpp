/*
 * Registers the case page under its path: the handler takes the id from the path and builds the
 * screen in the shell frame. It keeps the container by address, so the container must outlive the
 * route.
 */
#include "app/features/cases/detail/case_detail_routes.h"

#include "app/features/cases/detail/case_detail_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerCaseDetailRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    routes.add(u"/cases/:id"_s, [c, frames](const RouteState &s) {
        const qint64 id = s.pathId();
        return frames.shellOn(s, u"Dosyalar"_s, [&](QWidget *parent) { return new CaseDetailScreen(*c, id, parent); });
    });
}

} // namespace kovnel

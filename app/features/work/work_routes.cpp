/*
 * Registers three routes whose handlers read ids from the address and hand PageFrames a builder
 * that creates the screen under the parent it is given. The edit route passes an id to the form,
 * while the new route passes none and may preset two fields.
 */
#include "app/features/work/work_routes.h"

#include "app/features/work/work_detail_screen.h"
#include "app/features/work/work_form_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerWorkRoutes(RouteRegistry &routes)
{
    // The handlers run long after this function has returned, so they capture the container's
    // address and a copy of frames; the container has to outlive the routes.
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    routes.add(u"/work/:id"_s, [c, frames](const RouteState &s) {
        const qint64 id = s.pathId();
        return frames.cardOn(s, u"Ana Sayfa"_s, 900, [&](QWidget *parent) { return new WorkDetailScreen(*c, id, parent); });
    });
    // A "caseId" or "assignedToId" that is not a whole number presets nothing.
    routes.add(u"/work/new"_s, [c, frames](const RouteState &s) {
        const auto caseId = s.queryId(u"caseId"_s);
        const auto assignedToId = s.queryId(u"assignedToId"_s);
        return frames.cardOn(s, u"Ana Sayfa"_s, 760, [&](QWidget *parent) {
            return new WorkFormScreen(*c, std::nullopt, caseId, assignedToId, parent);
        });
    });
    routes.add(u"/work/:id/edit"_s, [c, frames](const RouteState &s) {
        const qint64 id = s.pathId();
        return frames.cardOn(s, u"Ana Sayfa"_s, 760, [&](QWidget *parent) {
            return new WorkFormScreen(*c, id, std::nullopt, std::nullopt, parent);
        });
    });
}

} // namespace kovnel

/*
 * Registers the reports page, built anew from the route state in a 960-wide card and named after
 * its path; the handler outlives this function, so it holds the container by pointer.
 */
#include "app/features/reports/report_routes.h"

#include "app/features/reports/reports_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerReportRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    routes.add(u"/raporlar"_s, [c, frames](const RouteState &s) {
        return frames.cardOn(s, u"Raporlar"_s, 960, [&](QWidget *parent) {
            auto *screen = new ReportsScreen(*c, parent);
            screen->setObjectName(u"page:"_s + s.path);
            return screen;
        });
    });
}

} // namespace kovnel

#include "app/features/reports/report_routes.h"

#include "app/features/reports/reports_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerReportRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto card = routes.frames().card;
    routes.add(u"/raporlar"_s, [c, card](const RouteState &s) {
        auto *screen = new ReportsScreen(*c);
        screen->setObjectName(u"page:"_s + s.path);
        return card(u"Raporlar"_s, 960, screen);
    });
}

} // namespace kovnel

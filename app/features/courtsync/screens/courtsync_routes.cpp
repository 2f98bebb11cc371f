#include "app/features/courtsync/screens/courtsync_routes.h"

#include "app/features/courtsync/screens/bridge_accounts_screen.h"
#include "app/features/courtsync/screens/court_sync_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerCourtEventRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto secondary = routes.frames().secondary;
    auto card = routes.frames().card;
    routes.addTab(u"UYAP"_s, [](ProviderContainer &container) -> QWidget * { return new CourtSyncScreen(container); });
    routes.add(u"/uyap"_s, [c, secondary](const RouteState &) {
        return secondary(u"UYAP"_s, u"UYAP ve e-Tebligat"_s, new CourtSyncScreen(*c));
    });
    routes.add(u"/uyap/kopruler"_s, [c, card](const RouteState &) { return card(QString(), 900, new BridgeListScreen(*c)); });
}

} // namespace kovnel

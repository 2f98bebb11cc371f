/*
 * Registers the court event pages with the router: the event list as a tab and as a page of its
 * own, and the list of bridge accounts. Each registration stores a callback that builds a new
 * screen when called.
 */
#include "app/features/courtsync/screens/courtsync_routes.h"

#include "app/features/courtsync/screens/bridge_accounts_screen.h"
#include "app/features/courtsync/screens/court_sync_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerCourtEventRoutes(RouteRegistry &routes)
{
    // The callbacks run after this function returns, so they copy this pointer and the frames; the
    // container must outlive the routes.
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    routes.addTab(u"UYAP"_s, [](ProviderContainer &container, QWidget *parent) -> QWidget * {
        return new CourtSyncScreen(container, parent);
    });
    routes.add(u"/uyap"_s, [c, frames](const RouteState &s) {
        return frames.secondaryOn(s, u"UYAP"_s, u"UYAP ve e-Tebligat"_s,
                                  [c](QWidget *parent) { return new CourtSyncScreen(*c, parent); });
    });
    routes.add(u"/uyap/kopruler"_s, [c, frames](const RouteState &s) {
        return frames.cardOn(s, QString(), 900, [c](QWidget *parent) { return new BridgeListScreen(*c, parent); });
    });
}

} // namespace kovnel

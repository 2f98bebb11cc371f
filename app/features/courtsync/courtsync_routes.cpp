/*
 * Registers the portal sign-in page as a secondary page titled "UYAP"; its handler keeps the
 * container's address, so the container has to outlive the route.
 */
#include "app/features/courtsync/courtsync_routes.h"

#include "app/features/courtsync/uyap_giris_ekrani.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerCourtSyncRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    routes.add(u"/uyap/giris"_s, [c, frames](const RouteState &s) {
        return frames.secondaryOn(s, QString(), u"UYAP"_s, [c](QWidget *parent) { return new UyapGirisEkrani(*c, parent); });
    });
}

} // namespace kovnel

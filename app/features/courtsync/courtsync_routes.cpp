#include "app/features/courtsync/courtsync_routes.h"

#include "app/features/courtsync/uyap_giris_ekrani.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerCourtSyncRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto secondary = routes.frames().secondary;
    routes.add(u"/uyap/giris"_s, [c, secondary](const RouteState &) {
        return secondary(QString(), u"UYAP"_s, new UyapGirisEkrani(*c));
    });
}

} // namespace kovnel

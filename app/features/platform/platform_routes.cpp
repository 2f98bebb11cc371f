#include "app/features/platform/platform_routes.h"

#include "app/features/platform/platform_ekrani.h"
#include "app/features/platform/platform_sohbet_ekrani.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerPlatformRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto card = routes.frames().card;
    routes.add(u"/platform"_s, [c, card](const RouteState &s) {
        auto *screen = new PlatformEkrani(*c);
        screen->setObjectName(u"page:"_s + s.path);
        return card(u"Hesap"_s, 760, screen);
    });
    routes.add(u"/platform/sohbet/:id"_s, [c, card](const RouteState &s) {
        auto *screen = new PlatformSohbetEkrani(*c, s.pathId());
        screen->setObjectName(u"page:"_s + s.path);
        return card(u"Hesap"_s, 760, screen);
    });
}

} // namespace kovnel

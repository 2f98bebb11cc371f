#include "app/features/account/account_routes.h"

#include "app/features/account/hesap_sil_ekrani.h"
#include "app/features/account/office_screen.h"
#include "app/features/account/profile_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerAccountRoutes(RouteRegistry &routes, AccountRouteHooks hooks)
{
    ProviderContainer *c = &routes.container();
    auto shell = routes.frames().shell;
    auto card = routes.frames().card;
    const AccountScreen::Hooks accountHooks = hooks.account;
    routes.add(u"/hesap"_s, [c, shell, accountHooks](const RouteState &s) {
        auto *screen = new AccountScreen(*c, accountHooks);
        screen->setObjectName(u"page:"_s + s.path);
        return shell(u"Hesap"_s, screen);
    });
    const auto import = hooks.importCourtExport;
    routes.add(u"/ofis"_s, [c, shell, import](const RouteState &s) {
        auto *screen = new OfficeScreen(*c, import);
        screen->setObjectName(u"page:"_s + s.path);
        return shell(u"Hesap"_s, screen);
    });
    routes.add(u"/profile"_s, [c, card](const RouteState &s) {
        auto *screen = new ProfileScreen(*c);
        screen->setObjectName(u"page:"_s + s.path);
        return card(u"Hesap"_s, 760, screen);
    });
    routes.add(u"/hesap-sil"_s, [c, card](const RouteState &s) {
        auto *screen = new HesapSilEkrani(*c);
        screen->setObjectName(u"page:"_s + s.path);
        return card(u"Hesap"_s, 560, screen);
    });
}

} // namespace kovnel

/*
 * Adds the account pages to the route registry, each as a builder that makes a new screen when
 * called. The account and office pages stand in the shell, while the profile and the account
 * deletion stand on cards with a given width.
 */
#include "app/features/account/account_routes.h"

#include "app/features/account/hesap_sil_ekrani.h"
#include "app/features/account/office_screen.h"
#include "app/features/account/profile_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerAccountRoutes(RouteRegistry &routes, AccountRouteHooks hooks)
{
    // The builders keep this pointer and run later, so the container must outlive the registered
    // routes.
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    // Copied out, since hooks ends with this call and the builders do not.
    const AccountScreen::Hooks accountHooks = hooks.account;
    routes.add(u"/hesap"_s, [c, frames, accountHooks](const RouteState &s) {
        // The inner lambda holds the state by reference, so it is good only during this call.
        return frames.shellOn(s, u"Hesap"_s, [&](QWidget *parent) {
            auto *screen = new AccountScreen(*c, accountHooks, parent);
            // For example "page:/hesap"; it replaces the name set by the screen's constructor.
            screen->setObjectName(u"page:"_s + s.path);
            return screen;
        });
    });
    const auto import = hooks.importCourtExport;
    routes.add(u"/ofis"_s, [c, frames, import](const RouteState &s) {
        return frames.shellOn(s, u"Hesap"_s, [&](QWidget *parent) {
            auto *screen = new OfficeScreen(*c, import, parent);
            screen->setObjectName(u"page:"_s + s.path);
            return screen;
        });
    });
    routes.add(u"/profile"_s, [c, frames](const RouteState &s) {
        return frames.cardOn(s, u"Hesap"_s, 760, [&](QWidget *parent) {
            auto *screen = new ProfileScreen(*c, parent);
            screen->setObjectName(u"page:"_s + s.path);
            return screen;
        });
    });
    routes.add(u"/hesap-sil"_s, [c, frames](const RouteState &s) {
        return frames.cardOn(s, u"Hesap"_s, 560, [&](QWidget *parent) {
            auto *screen = new HesapSilEkrani(*c, parent);
            screen->setObjectName(u"page:"_s + s.path);
            return screen;
        });
    });
}

} // namespace kovnel

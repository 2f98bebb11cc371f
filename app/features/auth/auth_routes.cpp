/*
 * Maps the sign-in related paths to functions that build their page when a route is opened. Four
 * paths share one `LoginScreen` and differ in the mode they pass; `/password` is wrapped in a card
 * frame instead of being built straight on `s.host`.
 */
#include "app/features/auth/auth_routes.h"

#include "app/features/auth/login_screen.h"
#include "app/features/auth/password_screens.h"
#include "app/features/auth/splash_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerAuthRoutes(RouteRegistry &routes)
{
    // The builders run after this function has returned, so they copy this pointer; the container
    // must outlive them.
    ProviderContainer *c = &routes.container();
    auto login = [c](GirisModu mod, const RouteState &s, bool withQuery) -> QWidget * {
        // `/kayit` passes false, so an address in its query is ignored.
        if (!withQuery)
            return new LoginScreen(*c, mod, std::nullopt, false, s.host);
        // `/login?e=a%40b.co&k=1` fills in the address and shows the account-created heading; in
        // other modes `k` has no effect.
        return new LoginScreen(*c, mod, s.queryText(u"e"_s),
                               mod == GirisModu::giris && s.queryText(u"k"_s) == u"1"_s, s.host);
    };
    routes.add(u"/splash"_s, [c](const RouteState &s) -> QWidget * { return new SplashScreen(*c, s.host); });
    routes.add(u"/login"_s, [login](const RouteState &s) { return login(GirisModu::giris, s, true); });
    routes.add(u"/kayit"_s, [login](const RouteState &s) { return login(GirisModu::kayit, s, false); });
    routes.add(u"/sifre"_s, [login](const RouteState &s) { return login(GirisModu::sifre, s, true); });
    routes.add(u"/kod"_s, [login](const RouteState &s) { return login(GirisModu::kodluGiris, s, true); });
    routes.add(u"/sifre-belirle"_s, [c](const RouteState &s) -> QWidget * { return new SetPasswordScreen(*c, s.host); });
    routes.add(u"/server"_s, [c](const RouteState &s) -> QWidget * { return new ServerSettingsScreen(*c, s.host); });
    const PageFrames frames = routes.frames();
    routes.add(u"/password"_s, [frames, c](const RouteState &s) {
        return frames.cardOn(s, u"Hesap"_s, 560, [c](QWidget *parent) { return new ChangePasswordScreen(*c, parent); });
    });
}

} // namespace kovnel

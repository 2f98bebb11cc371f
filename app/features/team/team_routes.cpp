#include "app/features/team/team_routes.h"

#include "app/features/team/person_work_page.h"
#include "app/features/team/team_screen.h"
#include "app/features/team/user_form_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerTeamRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto secondary = routes.frames().secondary;
    auto card = routes.frames().card;
    routes.addTab(u"Ekip"_s, [](ProviderContainer &container) -> QWidget * { return new TeamScreen(container); });
    routes.add(u"/ekip"_s, [c, secondary](const RouteState &s) {
        auto *screen = new TeamScreen(*c);
        screen->setObjectName(u"page:"_s + s.path);
        return secondary(u"Ekip"_s, u"Ekip"_s, screen);
    });
    routes.add(u"/team/new"_s, [c, card](const RouteState &) {
        return card(u"Ekip"_s, 640, new UserFormScreen(*c, std::nullopt));
    });
    // Without the employee handed over the form opens for a new one.
    routes.add(u"/team/edit"_s, [c, card](const RouteState &s) {
        const AppUser *user = s.extraAs<AppUser>();
        return card(u"Ekip"_s, 640, new UserFormScreen(*c, user ? std::optional<AppUser>(*user) : std::nullopt));
    });
    routes.add(u"/ekip/isler/:id"_s, [c, secondary](const RouteState &s) {
        auto *page = KisiIsleriSayfasi::fromRoute(*c, s);
        return secondary(u"Ekip"_s, page->title(), page);
    });
}

} // namespace kovnel

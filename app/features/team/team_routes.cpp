/*
 * Connects the team's paths and its tab to the screens they open. Each handler runs when its route
 * is opened, takes what it needs from the route state and passes a frame a function that builds
 * the page under the parent it is given. The handlers keep a pointer to the container, so the
 * container must outlive the registered routes.
 */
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
    const PageFrames frames = routes.frames();
    routes.addTab(u"Ekip"_s, [](ProviderContainer &container, QWidget *parent) -> QWidget * {
        return new TeamScreen(container, parent);
    });
    routes.add(u"/ekip"_s, [c, frames](const RouteState &s) {
        return frames.secondaryOn(s, u"Ekip"_s, u"Ekip"_s, [&](QWidget *parent) {
            auto *screen = new TeamScreen(*c, parent);
            screen->setObjectName(u"page:"_s + s.path);
            return screen;
        });
    });
    routes.add(u"/team/new"_s, [c, frames](const RouteState &s) {
        return frames.cardOn(s, u"Ekip"_s, 640, [c](QWidget *parent) { return new UserFormScreen(*c, std::nullopt, parent); });
    });
    // Without the employee handed over the form opens for a new one.
    routes.add(u"/team/edit"_s, [c, frames](const RouteState &s) {
        // Null when the route carries no AppUser; otherwise the employee is copied into the form's
        // optional.
        const AppUser *user = s.extraAs<AppUser>();
        return frames.cardOn(s, u"Ekip"_s, 640, [&](QWidget *parent) {
            return new UserFormScreen(*c, user ? std::optional<AppUser>(*user) : std::nullopt, parent);
        });
    });
    routes.add(u"/ekip/isler/:id"_s, [c, frames](const RouteState &s) {
        // The id selects whose work is listed; the name only supplies the title, so a wrong name
        // does not change the query.
        const qint64 id = s.pathId();
        const QString name = KisiIsleriSayfasi::nameFromRoute(s);
        return frames.secondaryOn(s, u"Ekip"_s, KisiIsleriSayfasi::titleFor(name),
                                  [&](QWidget *parent) { return new KisiIsleriSayfasi(*c, id, name, parent); });
    });
}

} // namespace kovnel

/*
 * Maps the two paths to builders that create the matching screen inside a card frame and name it
 * after the visited path. The builders run after registration has returned, so they hold a copy of
 * the frames and a pointer to the container, which must outlive them.
 */
#include "app/features/oversight/oversight_routes.h"

#include "app/features/oversight/lawyer_overview_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerOversightRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    routes.add(u"/avukatlar"_s, [c, frames](const RouteState &s) {
        return frames.cardOn(s, QString(), 960, [&](QWidget *parent) {
            auto *screen = new LawyerOverviewScreen(*c, parent);
            screen->setObjectName(u"page:"_s + s.path);
            return screen;
        });
    });
    routes.add(u"/cases/avukat/:id"_s, [c, frames](const RouteState &s) {
        // Taken from the ":id" part: "/cases/avukat/42" opens lawyer 42.
        const qint64 id = s.pathId();
        return frames.cardOn(s, QString(), 960, [&](QWidget *parent) {
            auto *screen = new LawyerCasesScreen(*c, id, parent);
            screen->setObjectName(u"page:"_s + s.path);
            return screen;
        });
    });
}

} // namespace kovnel

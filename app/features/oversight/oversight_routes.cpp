#include "app/features/oversight/oversight_routes.h"

#include "app/features/oversight/lawyer_overview_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerOversightRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto card = routes.frames().card;
    routes.add(u"/avukatlar"_s, [c, card](const RouteState &s) {
        auto *screen = new LawyerOverviewScreen(*c);
        screen->setObjectName(u"page:"_s + s.path);
        return card(QString(), 960, screen);
    });
    routes.add(u"/cases/avukat/:id"_s, [c, card](const RouteState &s) {
        auto *screen = new LawyerCasesScreen(*c, s.pathId());
        screen->setObjectName(u"page:"_s + s.path);
        return card(QString(), 960, screen);
    });
}

} // namespace kovnel

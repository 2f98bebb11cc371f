#include "app/features/search/search_routes.h"

#include "app/features/search/search_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerSearchRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    // A page of its own: the search field is its bar, with no frame or sidebar around it.
    routes.add(u"/arama"_s, [c](const RouteState &s) -> QWidget * {
        auto *screen = new SearchScreen(*c, s.host);
        screen->setObjectName(u"page:"_s + s.path);
        return screen;
    });
}

} // namespace kovnel

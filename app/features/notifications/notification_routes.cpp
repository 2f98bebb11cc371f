#include "app/features/notifications/notification_routes.h"

#include "app/features/notifications/notifications_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerNotificationRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto card = routes.frames().card;
    routes.add(u"/notifications"_s, [c, card](const RouteState &s) {
        auto *screen = new NotificationsScreen(*c);
        screen->setObjectName(u"page:"_s + s.path);
        return card(u"Bildirimler"_s, 760, screen);
    });
}

} // namespace kovnel

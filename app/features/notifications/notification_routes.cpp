/*
 * Registers the builder of "/notifications", which puts a NotificationsScreen into a card frame
 * titled "Bildirimler".
 */
#include "app/features/notifications/notification_routes.h"

#include "app/features/notifications/notifications_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerNotificationRoutes(RouteRegistry &routes)
{
    // The builder can run after this call has returned, so it captures the container's address and
    // its own copy of the frames.
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    routes.add(u"/notifications"_s, [c, frames](const RouteState &s) {
        return frames.cardOn(s, u"Bildirimler"_s, 760, [&](QWidget *parent) {
            auto *screen = new NotificationsScreen(*c, parent);
            screen->setObjectName(u"page:"_s + s.path);
            return screen;
        });
    });
}

} // namespace kovnel

/*
 * Registers two pages of the platform section, each built afresh from its route state and placed
 * in a 760-wide card under the same heading. The second page takes the conversation's id from its
 * path, and each screen is named after the path that opened it.
 */
#include "app/features/platform/platform_routes.h"

#include "app/features/platform/platform_ekrani.h"
#include "app/features/platform/platform_sohbet_ekrani.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerPlatformRoutes(RouteRegistry &routes)
{
    // The handlers run after this function has returned, so they keep the container by pointer and
    // the frames by value.
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    routes.add(u"/platform"_s, [c, frames](const RouteState &s) {
        return frames.cardOn(s, u"Hesap"_s, 760, [&](QWidget *parent) {
            auto *screen = new PlatformEkrani(*c, parent);
            screen->setObjectName(u"page:"_s + s.path);
            return screen;
        });
    });
    routes.add(u"/platform/sohbet/:id"_s, [c, frames](const RouteState &s) {
        const qint64 id = s.pathId();
        return frames.cardOn(s, u"Hesap"_s, 760, [&](QWidget *parent) {
            auto *screen = new PlatformSohbetEkrani(*c, id, parent);
            screen->setObjectName(u"page:"_s + s.path);
            return screen;
        });
    });
}

} // namespace kovnel

#include "app/features/gazete/gazete_routes.h"

#include "app/features/gazete/resmi_gazete.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerGazeteRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto secondary = routes.frames().secondary;
    auto shell = routes.frames().shell;
    routes.add(u"/resmi-gazete"_s, [c, secondary](const RouteState &s) {
        auto *screen = new ResmiGazeteScreen(*c);
        screen->setObjectName(u"page:"_s + s.path);
        return secondary(u"AI"_s, u"Resmî Gazete"_s, screen);
    });
    routes.add(u"/resmi-gazete/metin"_s, [c, shell](const RouteState &s) {
        ResmiGazeteKalem kalem;
        if (const auto *given = s.extraAs<ResmiGazeteKalem>()) {
            kalem = *given;
        } else {
            kalem.adres = s.queryText(u"adres"_s).value_or(QString());
            kalem.baslik = s.queryText(u"baslik"_s).value_or(QString());
        }
        return shell(u"AI"_s, new ResmiGazeteMetinScreen(*c, kalem));
    });
}

} // namespace kovnel

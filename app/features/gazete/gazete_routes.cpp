/*
 * Registers the two gazette pages with the router, each as a builder that runs when its path is
 * opened and puts the screen into the matching page frame.
 */
#include "app/features/gazete/gazete_routes.h"

#include "app/features/gazete/resmi_gazete.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerGazeteRoutes(RouteRegistry &routes)
{
    // The builders run after this function has returned, so they hold the container's address and
    // a copy of the frames, not references to locals.
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    routes.add(u"/resmi-gazete"_s, [c, frames](const RouteState &s) {
        return frames.secondaryOn(s, u"AI"_s, u"Resmî Gazete"_s, [&](QWidget *parent) {
            auto *screen = new ResmiGazeteScreen(*c, nullptr, parent);
            screen->setObjectName(u"page:"_s + s.path);
            return screen;
        });
    });
    routes.add(u"/resmi-gazete/metin"_s, [c, frames](const RouteState &s) {
        ResmiGazeteKalem kalem;
        // An item handed over is used whole; from the query only address and title are filled in.
        if (const auto *given = s.extraAs<ResmiGazeteKalem>()) {
            kalem = *given;
        } else {
            kalem.adres = s.queryText(u"adres"_s).value_or(QString());
            kalem.baslik = s.queryText(u"baslik"_s).value_or(QString());
        }
        return frames.shellOn(s, u"AI"_s, [&](QWidget *parent) { return new ResmiGazeteMetinScreen(*c, kalem, parent); });
    });
}

} // namespace kovnel

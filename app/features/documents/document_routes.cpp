/*
 * Connects the document screens to the router: one tab and three paths, each with a builder that
 * makes its screen when asked. The screens get the container the registry holds, and the page
 * frames decide how a screen is set on the page.
 */
#include "app/features/documents/document_routes.h"

#include "app/features/documents/document_detail_screen.h"
#include "app/features/documents/document_list_screen.h"
#include "app/features/documents/document_preview_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerDocumentRoutes(RouteRegistry &routes)
{
    // The handlers run after this function has returned, so they keep a pointer to the container,
    // which must outlive them.
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    routes.addTab(u"Belgeler"_s, [](ProviderContainer &container, QWidget *parent) -> QWidget * {
        return new DocumentListScreen(container, parent);
    });
    routes.add(u"/belgeler"_s, [c, frames](const RouteState &s) {
        return frames.secondaryOn(s, u"Belgeler"_s, u"Belge arşivi"_s,
                                  [c](QWidget *parent) { return new DocumentListScreen(*c, parent); });
    });
    routes.add(u"/documents/:id"_s, [c, frames](const RouteState &s) {
        const qint64 id = s.pathId();
        return frames.cardOn(s, u"Belgeler"_s, 960, [&](QWidget *parent) { return new DocumentDetailScreen(*c, id, parent); });
    });
    routes.add(u"/documents/:id/metin"_s, [c, frames](const RouteState &s) {
        const qint64 id = s.pathId();
        // Null when the push carried no file name; the title is then the plain "Belge".
        const QString *name = s.extraAs<QString>();
        return frames.shellOn(s, u"Belgeler"_s, [&](QWidget *parent) {
            return new DocumentTextPreviewScreen(*c, id, name ? *name : u"Belge"_s, parent);
        });
    });
}

} // namespace kovnel

#include "app/features/documents/document_routes.h"

#include "app/features/documents/document_detail_screen.h"
#include "app/features/documents/document_list_screen.h"
#include "app/features/documents/document_preview_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerDocumentRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto card = routes.frames().card;
    auto secondary = routes.frames().secondary;
    auto shell = routes.frames().shell;
    routes.addTab(u"Belgeler"_s, [](ProviderContainer &container) -> QWidget * { return new DocumentListScreen(container); });
    routes.add(u"/belgeler"_s, [c, secondary](const RouteState &) {
        return secondary(u"Belgeler"_s, u"Belge arşivi"_s, new DocumentListScreen(*c));
    });
    routes.add(u"/documents/:id"_s, [c, card](const RouteState &s) {
        return card(u"Belgeler"_s, 960, new DocumentDetailScreen(*c, s.pathId()));
    });
    routes.add(u"/documents/:id/metin"_s, [c, shell](const RouteState &s) {
        const QString *name = s.extraAs<QString>();
        return shell(u"Belgeler"_s, new DocumentTextPreviewScreen(*c, s.pathId(), name ? *name : u"Belge"_s));
    });
}

} // namespace kovnel

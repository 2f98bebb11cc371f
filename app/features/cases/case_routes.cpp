#include "app/features/cases/case_routes.h"

#include "app/features/cases/case_form_screen.h"
#include "app/features/cases/case_list_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerCaseRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto card = routes.frames().card;
    routes.addTab(u"Dosyalar"_s, [](ProviderContainer &container) -> QWidget * { return new CaseListScreen(container); });
    // A "clientId" that is not a whole number preselects no client.
    routes.add(u"/cases/new"_s, [c, card](const RouteState &s) {
        return card(u"Dosyalar"_s, 760, new CaseFormScreen(*c, std::nullopt, s.queryId(u"clientId"_s)));
    });
    routes.add(u"/cases/:id/edit"_s, [c, card](const RouteState &s) {
        return card(u"Dosyalar"_s, 760, new CaseFormScreen(*c, s.pathId(), std::nullopt));
    });
}

} // namespace kovnel

#include "app/features/clients/client_routes.h"

#include "app/features/clients/client_detail_screen.h"
#include "app/features/clients/client_form_screen.h"
#include "app/features/clients/client_list_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerClientRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto card = routes.frames().card;
    routes.addTab(u"Müvekkiller"_s, [](ProviderContainer &container) -> QWidget * { return new ClientsScreen(container); });
    routes.add(u"/clients/new"_s,
               [c, card](const RouteState &) { return card(u"Müvekkiller"_s, 760, new ClientFormScreen(*c, std::nullopt)); });
    routes.add(u"/clients/:id"_s,
               [c, card](const RouteState &s) { return card(u"Müvekkiller"_s, 900, new ClientDetailScreen(*c, s.pathId())); });
    routes.add(u"/clients/:id/edit"_s,
               [c, card](const RouteState &s) { return card(u"Müvekkiller"_s, 760, new ClientFormScreen(*c, s.pathId())); });
}

} // namespace kovnel

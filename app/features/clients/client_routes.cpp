/*
 * Registers the "Müvekkiller" tab and three card pages under it with the route registry. The
 * handlers share the registry's container and page frames, and the two pages for an existing
 * client take its id from the path.
 */
#include "app/features/clients/client_routes.h"

#include "app/features/clients/client_detail_screen.h"
#include "app/features/clients/client_form_screen.h"
#include "app/features/clients/client_list_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerClientRoutes(RouteRegistry &routes)
{
    // The handlers are kept after this call, so they capture the container's address and a copy of
    // the frames; the container has to outlive them.
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    routes.addTab(u"Müvekkiller"_s, [](ProviderContainer &container, QWidget *parent) -> QWidget * {
        return new ClientsScreen(container, parent);
    });
    routes.add(u"/clients/new"_s, [c, frames](const RouteState &s) {
        return frames.cardOn(s, u"Müvekkiller"_s, 760,
                             [c](QWidget *parent) { return new ClientFormScreen(*c, std::nullopt, parent); });
    });
    routes.add(u"/clients/:id"_s, [c, frames](const RouteState &s) {
        const qint64 id = s.pathId();
        // The builder borrows the local `id` by reference, so it may only run before this handler
        // returns.
        return frames.cardOn(s, u"Müvekkiller"_s, 900,
                             [&](QWidget *parent) { return new ClientDetailScreen(*c, id, parent); });
    });
    routes.add(u"/clients/:id/edit"_s, [c, frames](const RouteState &s) {
        const qint64 id = s.pathId();
        return frames.cardOn(s, u"Müvekkiller"_s, 760, [&](QWidget *parent) { return new ClientFormScreen(*c, id, parent); });
    });
}

} // namespace kovnel

#include "app/features/work/work_routes.h"

#include "app/features/work/work_detail_screen.h"
#include "app/features/work/work_form_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerWorkRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto card = routes.frames().card;
    routes.add(u"/work/:id"_s, [c, card](const RouteState &s) {
        return card(u"Ana Sayfa"_s, 900, new WorkDetailScreen(*c, s.pathId()));
    });
    // A "caseId" or "assignedToId" that is not a whole number presets nothing.
    routes.add(u"/work/new"_s, [c, card](const RouteState &s) {
        return card(u"Ana Sayfa"_s, 760,
                    new WorkFormScreen(*c, std::nullopt, s.queryId(u"caseId"_s), s.queryId(u"assignedToId"_s)));
    });
    routes.add(u"/work/:id/edit"_s, [c, card](const RouteState &s) {
        return card(u"Ana Sayfa"_s, 760, new WorkFormScreen(*c, s.pathId(), std::nullopt, std::nullopt));
    });
}

} // namespace kovnel

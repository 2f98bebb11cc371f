#include "app/features/cases/detail/case_detail_routes.h"

#include "app/features/cases/detail/case_detail_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerCaseDetailRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto shell = routes.frames().shell;
    routes.add(u"/cases/:id"_s, [c, shell](const RouteState &s) {
        auto *page = new CaseDetailScreen(*c, s.pathId());
        return shell(u"Dosyalar"_s, page);
    });
}

} // namespace kovnel

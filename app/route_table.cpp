// The composition root of the pages: every feature adds its pages and tab bodies here through
// its one registration call.
#include "app/router_provider.h"

#include "app/features/account/account_routes.h"
#include "app/features/ai/ai_consent.h"
#include "app/features/ai/ai_routes.h"
#include "app/features/auth/auth_routes.h"
#include "app/features/calendar/calendar_routes.h"
#include "app/features/cases/case_routes.h"
#include "app/features/cases/detail/case_detail_routes.h"
#include "app/features/clients/client_routes.h"
#include "app/features/courtsync/courtsync_routes.h"
#include "app/features/courtsync/screens/court_import.h"
#include "app/features/courtsync/screens/courtsync_routes.h"
#include "app/features/dashboard/dashboard_routes.h"
#include "app/features/documents/document_routes.h"
#include "app/features/gazete/gazete_routes.h"
#include "app/features/home/home_screen.h"
#include "app/features/home/page_frames.h"
#include "app/features/notifications/notification_routes.h"
#include "app/features/oversight/oversight_routes.h"
#include "app/features/platform/platform_routes.h"
#include "app/features/reports/report_routes.h"
#include "app/features/search/search_routes.h"
#include "app/features/team/team_routes.h"
#include "app/features/udf/viewer/udf_ekrani.h"
#include "app/features/work/work_routes.h"
#include "app/ogretici_baslat.h"
#include "app/routing/route_registry.h"

#include "app/core/async.h"

namespace kovnel {

using namespace Qt::StringLiterals;

// Builds the whole table in one pass: the registry r collects patterns and builders, then hands
// back a sorted list. r is local and gone when the table is used, so the builders made here keep
// copies or a pointer to the container, not references to r. If two features register one pattern,
// add() keeps the earlier one.
std::vector<RouteDef> routeTable(ProviderContainer &container)
{
    RouteRegistry r(container, homePageFrames(container));

    // Each feature's pages and tab bodies: one line per feature.
    registerAuthRoutes(r);
    registerCaseRoutes(r);
    registerCaseDetailRoutes(r);
    registerClientRoutes(r);
    registerDocumentRoutes(r);
    registerAiRoutes(r);
    registerGazeteRoutes(r);
    registerUdfRoutes(r);
    registerCourtSyncRoutes(r);
    registerCourtEventRoutes(r);
    registerCalendarRoutes(r);
    registerWorkRoutes(r);
    registerDashboardRoutes(r);
    registerTeamRoutes(r);
    registerPlatformRoutes(r);
    registerOversightRoutes(r);
    registerNotificationRoutes(r);
    registerReportRoutes(r);
    registerSearchRoutes(r);
    // The callbacks run long after this function has returned and reach the container through this
    // pointer, so the container must outlive the routes.
    ProviderContainer *root = &container;
    registerAccountRoutes(r, {{[root] { startDetached(ogreticiyiAc(*root), u"Rehber açılamadı: "_s); },
                               [root]() -> QWidget * { return new YapayZekaIzniSatiri(*root); }},
                              [root](QWidget *from) {
                                  // The import tells the user its outcome itself.
                                  auto import = [](QWidget *context, ContainerLink link) -> QCoro::Task<> {
                                      co_await importCourtExport(context, link);
                                  };
                                  // import gets the widget and the container as parameters, not as
                                  // captures. Parameters are kept in the coroutine's frame, while
                                  // captures would live in the lambda object, which is gone when
                                  // this callback returns, even if the import is still suspended.
                                  startDetached(import(from, *root), u"Döküm yüklenemedi: "_s);
                              }});

    // The home shell, with the tab bodies the features gave.
    ProviderContainer *c = &container;
    // tabs is a copy of the map as it stands here, so this line has to follow every registration:
    // a tab body added later would be missing from the home page.
    r.add(u"/"_s, [c, tabs = r.tabs()](const RouteState &s) -> QWidget * {
        return OgreticiKendiliginden::sar(*c, new HomeScreen(*c, tabs, s.host));
    });
    return r.routes();
}

} // namespace kovnel

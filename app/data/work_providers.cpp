/*
 * Builds the work board's data from the repository and the filter, and drops it after a change.
 * The list controller is built on the filter, so a new filter makes a new controller that starts
 * over, while item details depend on the repository only. After a write, invalidateWorkData drops
 * the board's pages along with the dashboard, the calendar and the counts.
 */
#include "app/data/work_providers.h"

#include "app/data/session_scope.h"

#include "app/data/calendar_providers.h"
#include "app/data/case_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/data/team_providers.h"

namespace kovnel {

const Provider<std::shared_ptr<WorkRepository>> workRepositoryProvider{"workRepository", repositoryOver<WorkRepository>};

// Only the scope differs from the struct's defaults, so a session starts on open items sorted by
// due date, page 1.
const StateProvider<WorkFilter> workFilterProvider{"workFilter", sessionChoice([]() {
                                                       WorkFilter f;
                                                       f.scope = QStringLiteral("mine");
                                                       return f;
                                                   })};

namespace {

QCoro::Task<WorkItemDetail> fetchWorkDetail(Ref ref, qint64 id) { co_return co_await ref.watch(workRepositoryProvider)->get(id); }

QCoro::Task<Paged<WorkItem>> fetchWorkPage(Ref ref, WorkFilter filter)
{
    // The local copy keeps the repository alive until the page has arrived.
    auto repo = ref.read(workRepositoryProvider);
    co_return co_await repo->list(filter);
}

} // namespace

const FutureFamily<WorkItemDetail, qint64> workDetailProvider{"workDetail", fetchWorkDetail};
const ControllerProvider<WorkListController> workListProvider{
    "workList", [](Ref ref) {
        ref.watch(sessionScopeProvider); // it reads its repository on each page, so it says so here
        // the work board always asks for pages of 25
        auto c = std::make_shared<WorkListController>(ref, ref.watch(workFilterProvider), fetchWorkPage, 25);
        c->start();
        return c;
    },
    Freshness::fetched};

void invalidateWorkData(ProviderContainer &c, std::optional<qint64> caseId, std::optional<qint64> workItemId)
{
    c.invalidate(workListProvider);
    c.invalidate(dashboardProvider);
    c.invalidate(unreadNotificationCountProvider);
    c.invalidate(teamWorkloadProvider);
    // due dates and their "overdue" marks are on the calendar too
    c.invalidate(calendarViewProvider);
    // Only the named item's detail is dropped; with no id, details are left alone.
    if (workItemId)
        c.invalidate(workDetailProvider(*workItemId));
    if (caseId)
        c.invalidate(caseDetailProvider(*caseId));
}

} // namespace kovnel

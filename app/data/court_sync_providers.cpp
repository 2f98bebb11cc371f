/*
 * Exposes the court synchronisation data as providers and refreshes it together with the screens
 * it affects. Simple fetches watch the repository and return its answer, and the unseen count is
 * taken from the status another provider has loaded. Events are available in two ways: as a plain
 * list per filter, and through a paging controller built for the currently chosen filter. After a
 * change, invalidateCourtSyncData marks these results and the related home and case data as out of
 * date.
 */
#include "app/data/court_sync_providers.h"

#include "app/data/session_scope.h"

#include "app/data/calendar_providers.h"
#include "app/data/case_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"

namespace kovnel {

const Provider<std::shared_ptr<CourtSyncRepository>> courtSyncRepositoryProvider{"courtSyncRepository", repositoryOver<CourtSyncRepository>};

const StateProvider<CourtEventFilter> courtEventFilterProvider{"courtEventFilter", sessionChoice([]() { return CourtEventFilter{}; })};

namespace {

QCoro::Task<CourtSyncState> fetchCourtStatus(Ref ref) { co_return co_await ref.watch(courtSyncRepositoryProvider)->status(); }

// Waits for the status provider's result and picks one number from it, so the count needs no
// request of its own and agrees with the status shown.
QCoro::Task<qint64> fetchCourtUnseen(Ref ref)
{
    const CourtSyncState state = co_await ref.future(courtSyncStatusProvider);
    co_return state.unseenEventCount;
}

QCoro::Task<std::vector<CourtCaseLink>> fetchCourtLinks(Ref ref)
{
    co_return co_await ref.watch(courtSyncRepositoryProvider)->links();
}

QCoro::Task<std::vector<CourtSyncAccount>> fetchCourtAccounts(Ref ref)
{
    co_return co_await ref.watch(courtSyncRepositoryProvider)->accounts();
}

// The filter is the family's key, so two different filters have separate results. Only the items
// are kept; a caller that needs the total or further pages uses courtEventListProvider.
QCoro::Task<std::vector<CourtEvent>> fetchCourtEvents(Ref ref, CourtEventFilter filter)
{
    auto repo = ref.watch(courtSyncRepositoryProvider);
    const Paged<CourtEvent> page = co_await repo->listEvents(filter);
    co_return page.items;
}

// Returns the whole page because the controller needs the paging data as well as the items.
QCoro::Task<Paged<CourtEvent>> fetchCourtEventPage(Ref ref, CourtEventFilter filter)
{
    auto repo = ref.read(courtSyncRepositoryProvider);
    co_return co_await repo->listEvents(filter);
}

} // namespace

const FutureProvider<CourtSyncState> courtSyncStatusProvider{"courtSyncStatus", fetchCourtStatus};
const FutureProvider<qint64> courtUnseenCountProvider{"courtUnseenCount", fetchCourtUnseen};
const FutureProvider<std::vector<CourtCaseLink>> courtCaseLinksProvider{"courtCaseLinks", fetchCourtLinks};
const FutureProvider<std::vector<CourtSyncAccount>> courtSyncAccountsProvider{"courtSyncAccounts", fetchCourtAccounts};
const FutureFamily<std::vector<CourtEvent>, CourtEventFilter> courtEventsProvider{"courtEvents", fetchCourtEvents};
const ControllerProvider<CourtEventListController> courtEventListProvider{
    "courtEventList", [](Ref ref) {
        ref.watch(sessionScopeProvider); // it reads its repository on each page, so it says so here
        // Watched, so a new filter builds a new controller, and pages loaded under the old filter
        // are not mixed with new ones.
        const CourtEventFilter filter = ref.watch(courtEventFilterProvider);
        auto c = std::make_shared<CourtEventListController>(ref, filter, fetchCourtEventPage, int(filter.pageSize));
        c->start();
        return c;
    },
    Freshness::fetched};

// Call this after something has changed the court data. Hearings, the dashboard and the unread
// count are included because they live outside the court providers and would otherwise keep
// showing their old values.
void invalidateCourtSyncData(ProviderContainer &c, std::optional<qint64> caseId)
{
    c.invalidate(courtEventListProvider);
    c.invalidate(courtSyncStatusProvider);
    c.invalidate(courtCaseLinksProvider);
    // Named without a filter, this covers the family as a whole, whereas the case detail below is
    // one member picked by its id.
    c.invalidate(courtEventsProvider);
    c.invalidate(unreadNotificationCountProvider);
    c.invalidate(monthHearingsProvider);
    c.invalidate(dashboardProvider);
    // Without a case id the loaded case details are left as they are.
    if (caseId)
        c.invalidate(caseDetailProvider(*caseId));
}

} // namespace kovnel

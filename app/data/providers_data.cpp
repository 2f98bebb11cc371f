// The shared lists, details, counts, filters and selections of the record-keeping side.
#include "app/data/providers.h"

namespace kovnel {

namespace {

// Creation function shared by the repository providers below. It watches the client rather than
// reading it once, so when apiClientProvider is replaced each repository is rebuilt over the new
// client, and the fetches that watch a repository run again in turn.
template<typename Repo>
std::shared_ptr<Repo> over(Ref ref)
{
    return std::make_shared<Repo>(ref.watch(apiClientProvider));
}

// Midnight, local time, on the first day of the month that holds the given moment: 17 March 2024
// 14:30 gives 1 March 2024 00:00. The year and month are read in the argument's own time zone,
// while the result is labelled local time. An invalid date gives an invalid result.
QDateTime firstOfMonth(const QDateTime &shown)
{
    const QDate d = shown.date();
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0), Qt::LocalTime);
}

} // namespace

// Each provider passes its own instance of over as the creation function, so a new repository type
// needs only one line here, provided it can be constructed from what apiClientProvider holds.
const Provider<std::shared_ptr<CaseRepository>> caseRepositoryProvider{"caseRepository", over<CaseRepository>};
const Provider<std::shared_ptr<ClientRepository>> clientRepositoryProvider{"clientRepository", over<ClientRepository>};
const Provider<std::shared_ptr<HearingRepository>> hearingRepositoryProvider{"hearingRepository",
                                                                             over<HearingRepository>};
const Provider<std::shared_ptr<UserRepository>> userRepositoryProvider{"userRepository", over<UserRepository>};
const Provider<std::shared_ptr<WorkRepository>> workRepositoryProvider{"workRepository", over<WorkRepository>};
const Provider<std::shared_ptr<NotificationRepository>> notificationRepositoryProvider{
    "notificationRepository", over<NotificationRepository>};
const Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider{"dashboardRepository",
                                                                                 over<DashboardRepository>};
const Provider<std::shared_ptr<DocumentRepository>> documentRepositoryProvider{"documentRepository",
                                                                               over<DocumentRepository>};
const Provider<std::shared_ptr<CalendarRepository>> calendarRepositoryProvider{"calendarRepository",
                                                                               over<CalendarRepository>};
const Provider<std::shared_ptr<ReportRepository>> reportRepositoryProvider{"reportRepository", over<ReportRepository>};
const Provider<std::shared_ptr<SearchRepository>> searchRepositoryProvider{"searchRepository", over<SearchRepository>};
const Provider<std::shared_ptr<CourtSyncRepository>> courtSyncRepositoryProvider{"courtSyncRepository",
                                                                                 over<CourtSyncRepository>};
const Provider<std::shared_ptr<AiRepository>> aiRepositoryProvider{"aiRepository", over<AiRepository>};

// The chosen tab is held as its text, not as an index, so code that sets or compares it has to use
// exactly this spelling.
const StateProvider<QString> homeTabProvider{"homeTab", [](Ref) { return QStringLiteral("Ana Sayfa"); }};
const StateProvider<QString> caseSearchProvider{"caseSearch", [](Ref) { return QString(); }};
// An empty optional means that no status is chosen. The case list passes it on as it is; the
// counts ignore this filter because they ask for each status themselves.
const StateProvider<std::optional<CaseStatus>> caseStatusFilterProvider{
    "caseStatusFilter", [](Ref) { return std::optional<CaseStatus>(); }};
// Shared by the case list and the status counts, so choosing a lawyer refetches both and keeps the
// numbers in step with the rows.
const StateProvider<std::optional<qint64>> caseResponsibleFilterProvider{
    "caseResponsibleFilter", [](Ref) { return std::optional<qint64>(); }};
// The three watched values are not used; watching them is what ties this state to them. With page
// 4 open, choosing another status creates the state again with 1, so fetchCaseList does not ask
// for page 4 of a list that may now have a single page.
const StateProvider<int> casePageProvider{"casePage", [](Ref ref) {
                                              // a new search, status or lawyer starts again at page 1
                                              ref.watch(caseSearchProvider);
                                              ref.watch(caseStatusFilterProvider);
                                              ref.watch(caseResponsibleFilterProvider);
                                              return 1;
                                          }};
const StateProvider<std::optional<qint64>> caseLawyerFilterProvider{"caseLawyerFilter",
                                                                    [](Ref) { return std::optional<qint64>(); }};
const StateProvider<QString> clientSearchProvider{"clientSearch", [](Ref) { return QString(); }};
const StateProvider<std::optional<ClientType>> clientTypeFilterProvider{"clientTypeFilter",
                                                                        [](Ref) { return std::optional<ClientType>(); }};
const StateProvider<std::optional<qint64>> selectedClientIdProvider{"selectedClientId",
                                                                    [](Ref) { return std::optional<qint64>(); }};
// The board opens on the "mine" scope; the other fields keep the defaults of WorkFilter.
// workListProvider watches this state, so replacing the filter replaces the whole list controller.
const StateProvider<WorkFilter> workFilterProvider{"workFilter", [](Ref) {
                                                       WorkFilter f;
                                                       f.scope = QStringLiteral("mine");
                                                       return f;
                                                   }};
// The default filter also decides the page size of the document list, because documentListProvider
// takes it from filter.pageSize.
const StateProvider<DocumentFilter> documentFilterProvider{"documentFilter", [](Ref) { return DocumentFilter{}; }};
const StateProvider<CourtEventFilter> courtEventFilterProvider{"courtEventFilter", [](Ref) { return CourtEventFilter{}; }};
// The clock is read only when this state is created, not as time passes. The month hearings and
// the calendar view both follow this one value, so they move to another month together.
const StateProvider<QDateTime> calendarMonthProvider{
    "calendarMonth", [](Ref) { return firstOfMonth(QDateTime::currentDateTime()); }};
const StateProvider<std::optional<qint64>> calendarOwnerProvider{"calendarOwner",
                                                                 [](Ref) { return std::optional<qint64>(); }};
// Three sources are switched on at first. fetchCalendarView does not watch this state, so changing
// the choice sends no new request; it can only act on events already fetched.
const StateProvider<std::vector<CalendarEventSource>> calendarFilterProvider{
    "calendarFilter", [](Ref) {
        return std::vector<CalendarEventSource>{CalendarEventSource::durusma, CalendarEventSource::isTeslimi,
                                                CalendarEventSource::randevu};
    }};

// First and last second of the shown month, both meant as part of the range. Any moment in
// February 2024 gives 1 February 00:00:00 to 29 February 23:59:59.
std::pair<QDateTime, QDateTime> monthWindow(const QDateTime &shown)
{
    // Going back to the first day before adding a month matters: addMonths shortens a day that the
    // next month lacks, so 31 January would become 29 February 2024, while a first day always
    // lands on a first day.
    const QDateTime from = firstOfMonth(shown);
    return {from, from.addMonths(1).addSecs(-1)};
}

// The shown month with one more week on either side. March 2024 gives 23 February 00:00 to 8 April
// 00:00 when no clock change falls in the added weeks; a change inside one of them moves that edge
// off midnight by the size of the change. Unlike monthWindow, no second is taken off the end.
std::pair<QDateTime, QDateTime> calendarWindow(const QDateTime &shown)
{
    // A fixed span of seconds, not calendar days, on both sides.
    constexpr qint64 week = 7 * 24 * 3600;
    // Both edges are counted from the same first day, so the start reaches into the previous month
    // and the end into the next, whatever day was passed in.
    const QDateTime from = firstOfMonth(shown);
    return {from.addSecs(-week), from.addMonths(1).addSecs(week)};
}

// ---- fetched data --------------------------------------------------------------------------

namespace {

// Everything the query depends on is watched before the request starts, so a change to the search,
// status, lawyer or page runs this fetch again with the new values.
QCoro::Task<Paged<CaseListItem>> fetchCaseList(Ref ref)
{
    // The local shared_ptr is kept in the coroutine's frame, so the repository stays alive until
    // the answer arrives, even if the provider has been given a new one meanwhile.
    auto repo = ref.watch(caseRepositoryProvider);
    const QString search = ref.watch(caseSearchProvider);
    const auto status = ref.watch(caseStatusFilterProvider);
    const auto lawyer = ref.watch(caseResponsibleFilterProvider);
    const int page = ref.watch(casePageProvider);
    // Pages hold 25 cases. The page number comes from casePageProvider, which has already gone
    // back to 1 if one of the filters changed.
    co_return co_await repo->list(25, search, status, lawyer, page);
}

// Total number of cases for each status. It follows the lawyer filter but not the search text, the
// chosen status or the page, so typing a search or turning pages does not send these four requests
// again.
QCoro::Task<std::map<CaseStatus, qint64>> fetchCaseCounts(Ref ref)
{
    auto repo = ref.watch(caseRepositoryProvider);
    const auto lawyer = ref.watch(caseResponsibleFilterProvider);
    // The results are matched to statuses by position: requests[i] belongs to order[i]. A status
    // added here gets its own request and map entry; one left out has no key in the map at all.
    const CaseStatus order[] = {CaseStatus::aktif, CaseStatus::askida, CaseStatus::kapandi, CaseStatus::arsivlendi};
    // All four at once; the first failure in this order fails the whole map.
    std::vector<QCoro::Task<Paged<CaseListItem>>> requests;
    // Only the total is wanted, so each request asks for a single row of page 1 rather than a full
    // page.
    for (CaseStatus s : order)
        requests.push_back(repo->list(1, std::nullopt, s, lawyer, 1));
    // Filled only as answers are awaited. If one throws, the map is dropped with the coroutine, so
    // a caller sees either all four statuses or an error, never a partial map.
    std::map<CaseStatus, qint64> counts;
    for (size_t i = 0; i < requests.size(); ++i) {
        // Awaiting in turn does not make the requests run one after another, since they were all
        // started in the loop above. The task is moved because it can be used up only once.
        const Paged<CaseListItem> page = co_await std::move(requests[i]);
        // The entry is written even when the total is 0, so a status without cases is present with
        // 0 rather than missing.
        counts[order[i]] = page.totalCount;
    }
    co_return counts;
}

// Cases to choose from, asked for in one request of 200 rows. The search, status and lawyer of the
// case screen are not watched, so narrowing that list does not narrow these options. Only the rows
// are returned, without the total.
QCoro::Task<std::vector<CaseListItem>> fetchCaseOptions(Ref ref)
{
    auto repo = ref.watch(caseRepositoryProvider);
    const Paged<CaseListItem> page = co_await repo->list(200);
    co_return page.items;
}

// The id comes from the family key and the repository is the only thing watched, so a detail is
// refetched when it is invalidated or the client is replaced, not when a list filter changes.
QCoro::Task<CaseDetail> fetchCaseDetail(Ref ref, qint64 id)
{
    auto repo = ref.watch(caseRepositoryProvider);
    co_return co_await repo->get(id);
}

// Only the search text is watched and sent, so changing clientTypeFilterProvider does not cause a
// new request.
QCoro::Task<Paged<ClientListItem>> fetchClientList(Ref ref)
{
    auto repo = ref.watch(clientRepositoryProvider);
    const QString search = ref.watch(clientSearchProvider);
    co_return co_await repo->list(search);
}

// Calls list without a search text, so the options stay the same while someone searches the client
// screen. It returns the rows of that one answer.
QCoro::Task<std::vector<ClientListItem>> fetchClientOptions(Ref ref)
{
    auto repo = ref.watch(clientRepositoryProvider);
    const Paged<ClientListItem> page = co_await repo->list();
    co_return page.items;
}

QCoro::Task<ClientDetail> fetchClientDetail(Ref ref, qint64 id)
{
    auto repo = ref.watch(clientRepositoryProvider);
    co_return co_await repo->get(id);
}

// Uses the exact month of monthWindow, so hearings of neighbouring days are not asked for, while
// fetchCalendarView below asks for the wider window of the same month.
QCoro::Task<std::vector<Hearing>> fetchMonthHearings(Ref ref)
{
    auto repo = ref.watch(hearingRepositoryProvider);
    const auto [from, to] = monthWindow(ref.watch(calendarMonthProvider));
    co_return co_await repo->list(from, to);
}

// Changing either the month or the owner fetches the view again. An empty owner is passed on as it
// is, meaning that no single owner was chosen.
QCoro::Task<CalendarView> fetchCalendarView(Ref ref)
{
    auto repo = ref.watch(calendarRepositoryProvider);
    const auto owner = ref.watch(calendarOwnerProvider);
    const auto [from, to] = calendarWindow(ref.watch(calendarMonthProvider));
    co_return co_await repo->view(from, to, owner);
}

QCoro::Task<CalendarFeed> fetchCalendarFeed(Ref ref) { co_return co_await ref.watch(calendarRepositoryProvider)->feed(); }
QCoro::Task<CalendarSharing> fetchCalendarSharing(Ref ref)
{
    co_return co_await ref.watch(calendarRepositoryProvider)->sharing();
}
// The flag is the family key, so the list with inactive users and the list without them are
// fetched and kept as two separate entries.
QCoro::Task<std::vector<AppUser>> fetchUsers(Ref ref, bool includeInactive)
{
    co_return co_await ref.watch(userRepositoryProvider)->list(includeInactive);
}
QCoro::Task<std::vector<UserSummary>> fetchAssignable(Ref ref)
{
    co_return co_await ref.watch(userRepositoryProvider)->assignable();
}
QCoro::Task<std::vector<TeamWorkload>> fetchWorkload(Ref ref)
{
    co_return co_await ref.watch(userRepositoryProvider)->workload();
}
QCoro::Task<WorkItemDetail> fetchWorkDetail(Ref ref, qint64 id) { co_return co_await ref.watch(workRepositoryProvider)->get(id); }
QCoro::Task<std::vector<AppNotification>> fetchNotifications(Ref ref)
{
    co_return co_await ref.watch(notificationRepositoryProvider)->list();
}
// A request of its own, not the length of the fetched list, so the number can be refreshed without
// loading the notifications.
QCoro::Task<qint64> fetchUnreadCount(Ref ref) { co_return co_await ref.watch(notificationRepositoryProvider)->unreadCount(); }
QCoro::Task<Dashboard> fetchDashboard(Ref ref) { co_return co_await ref.watch(dashboardRepositoryProvider)->get(); }
QCoro::Task<std::vector<LawyerOverview>> fetchLawyers(Ref ref)
{
    co_return co_await ref.watch(dashboardRepositoryProvider)->lawyers();
}
QCoro::Task<DocumentDetail> fetchDocumentDetail(Ref ref, qint64 id)
{
    co_return co_await ref.watch(documentRepositoryProvider)->get(id);
}
// The filter is taken by value because a coroutine parameter must outlive the suspension; a
// reference could dangle by the time the request continues. Only the page that the filter
// describes is returned, without its total.
QCoro::Task<std::vector<DocumentItem>> fetchLinkedDocuments(Ref ref, DocumentFilter filter)
{
    auto repo = ref.watch(documentRepositoryProvider);
    const Paged<DocumentItem> page = co_await repo->list(filter);
    co_return page.items;
}
QCoro::Task<qint64> fetchInboxCount(Ref ref) { co_return co_await ref.watch(documentRepositoryProvider)->inboxCount(); }
QCoro::Task<DocumentLimits> fetchLimits(Ref ref) { co_return co_await ref.watch(documentRepositoryProvider)->limits(); }
QCoro::Task<std::vector<UserDocumentActivity>> fetchTeamActivity(Ref ref)
{
    co_return co_await ref.watch(documentRepositoryProvider)->teamActivity();
}
QCoro::Task<std::vector<ReportDefinition>> fetchReports(Ref ref) { co_return co_await ref.watch(reportRepositoryProvider)->list(); }

QCoro::Task<CourtSyncState> fetchCourtStatus(Ref ref) { co_return co_await ref.watch(courtSyncRepositoryProvider)->status(); }
// Sends no request of its own. It waits for the shared status fetch and takes one field from it,
// so the count and the status come from the same answer, and a failed status fails the count too.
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
QCoro::Task<std::vector<CourtEvent>> fetchCourtEvents(Ref ref, CourtEventFilter filter)
{
    auto repo = ref.watch(courtSyncRepositoryProvider);
    const Paged<CourtEvent> page = co_await repo->listEvents(filter);
    co_return page.items;
}
QCoro::Task<std::vector<AiConversationItem>> fetchAiConversations(Ref ref)
{
    co_return co_await ref.watch(aiRepositoryProvider)->conversations();
}
// An ApiException is turned into the disabled status, so a server that refuses or fails this call
// looks like one with the assistant switched off. Exceptions of other types still reach the
// provider as errors.
QCoro::Task<AiStatus> fetchAiStatus(Ref ref)
{
    auto repo = ref.watch(aiRepositoryProvider);
    try {
        co_return co_await repo->status();
    } catch (const ApiException &) {
    }
    co_return AiStatus::disabled();
}

// This and the two page fetches below are handed to list controllers, which call them for their
// pages. They read the repository and so add no dependency: a replaced client does not reset a
// list by itself, which is why forgetServerData has to name all three lists.
QCoro::Task<Paged<CourtEvent>> fetchCourtEventPage(Ref ref, CourtEventFilter filter)
{
    auto repo = ref.read(courtSyncRepositoryProvider);
    co_return co_await repo->listEvents(filter);
}

QCoro::Task<Paged<WorkItem>> fetchWorkPage(Ref ref, WorkFilter filter)
{
    auto repo = ref.read(workRepositoryProvider);
    co_return co_await repo->list(filter);
}

QCoro::Task<Paged<DocumentItem>> fetchDocumentPage(Ref ref, DocumentFilter filter)
{
    auto repo = ref.read(documentRepositoryProvider);
    co_return co_await repo->list(filter);
}

} // namespace

const FutureProvider<Paged<CaseListItem>> caseListProvider{"caseList", fetchCaseList};
const FutureProvider<std::map<CaseStatus, qint64>> caseCountsProvider{"caseCounts", fetchCaseCounts};
const FutureProvider<std::vector<CaseListItem>> caseOptionsProvider{"caseOptions", fetchCaseOptions};
// A family keeps one entry for each key. Invalidating caseDetailProvider(5) drops case 5 and
// leaves an open case 7 alone, whereas naming the family without a key is meant for all its
// entries.
const FutureFamily<CaseDetail, qint64> caseDetailProvider{"caseDetail", fetchCaseDetail};
const FutureProvider<Paged<ClientListItem>> clientListProvider{"clientList", fetchClientList};
const FutureProvider<std::vector<ClientListItem>> clientOptionsProvider{"clientOptions", fetchClientOptions};
const FutureFamily<ClientDetail, qint64> clientDetailProvider{"clientDetail", fetchClientDetail};
const FutureProvider<std::vector<Hearing>> monthHearingsProvider{"monthHearings", fetchMonthHearings};
const FutureProvider<CalendarView> calendarViewProvider{"calendarView", fetchCalendarView};
const FutureProvider<CalendarFeed> calendarFeedProvider{"calendarFeed", fetchCalendarFeed};
const FutureProvider<CalendarSharing> calendarSharingProvider{"calendarSharing", fetchCalendarSharing};
const FutureFamily<std::vector<AppUser>, bool> usersProvider{"users", fetchUsers};
const FutureProvider<std::vector<UserSummary>> assignableUsersProvider{"assignableUsers", fetchAssignable};
const FutureProvider<std::vector<TeamWorkload>> teamWorkloadProvider{"teamWorkload", fetchWorkload};
const FutureFamily<WorkItemDetail, qint64> workDetailProvider{"workDetail", fetchWorkDetail};
const FutureProvider<std::vector<AppNotification>> notificationsProvider{"notifications", fetchNotifications};
const FutureProvider<qint64> unreadNotificationCountProvider{"unreadNotificationCount", fetchUnreadCount};
const FutureProvider<Dashboard> dashboardProvider{"dashboard", fetchDashboard};
const FutureProvider<std::vector<LawyerOverview>> lawyerOverviewProvider{"lawyerOverview", fetchLawyers};
const FutureFamily<DocumentDetail, qint64> documentDetailProvider{"documentDetail", fetchDocumentDetail};
// Keyed by the whole filter, so each place that shows documents for a different case, client or
// search has its own entry.
const FutureFamily<std::vector<DocumentItem>, DocumentFilter> linkedDocumentsProvider{"linkedDocuments",
                                                                                     fetchLinkedDocuments};
const FutureProvider<qint64> documentInboxCountProvider{"documentInboxCount", fetchInboxCount};
const FutureProvider<DocumentLimits> documentLimitsProvider{"documentLimits", fetchLimits};
const FutureProvider<std::vector<UserDocumentActivity>> documentTeamActivityProvider{"documentTeamActivity",
                                                                                     fetchTeamActivity};
const FutureProvider<std::vector<ReportDefinition>> reportListProvider{"reportList", fetchReports};
const FutureProvider<CourtSyncState> courtSyncStatusProvider{"courtSyncStatus", fetchCourtStatus};
const FutureProvider<qint64> courtUnseenCountProvider{"courtUnseenCount", fetchCourtUnseen};
const FutureProvider<std::vector<CourtCaseLink>> courtCaseLinksProvider{"courtCaseLinks", fetchCourtLinks};
const FutureProvider<std::vector<CourtSyncAccount>> courtSyncAccountsProvider{"courtSyncAccounts", fetchCourtAccounts};
const FutureFamily<std::vector<CourtEvent>, CourtEventFilter> courtEventsProvider{"courtEvents", fetchCourtEvents};
const FutureProvider<std::vector<AiConversationItem>> aiConversationsProvider{"aiConversations", fetchAiConversations};
const StateProvider<std::optional<AiLaunch>> aiSelectionProvider{"aiSelection",
                                                                 [](Ref) { return std::optional<AiLaunch>(); }};
const FutureProvider<AiStatus> aiStatusProvider{"aiStatus", fetchAiStatus};

// Watching the filter means that a changed filter builds a new controller instead of altering the
// old one, so rows fetched under the previous filter are not mixed with new ones.
const ControllerProvider<WorkListController> workListProvider{
    "workList", [](Ref ref) {
        // the work board always asks for pages of 25
        auto c = std::make_shared<WorkListController>(ref, ref.watch(workFilterProvider), fetchWorkPage, 25);
        // Started before it is returned, so whoever reads the provider receives a controller that
        // is already under way and must not start it again.
        c->start();
        return c;
    }};

const ControllerProvider<DocumentListController> documentListProvider{
    "documentList", [](Ref ref) {
        // Read once into a local, so the controller's filter and its page size come from the same
        // value.
        const DocumentFilter filter = ref.watch(documentFilterProvider);
        auto c = std::make_shared<DocumentListController>(ref, filter, fetchDocumentPage, filter.pageSize);
        c->start();
        return c;
    }};

const ControllerProvider<CourtEventListController> courtEventListProvider{
    "courtEventList", [](Ref ref) {
        // Same pattern as the document list: the page size travels with the filter, here converted
        // to the int that the controller is given.
        const CourtEventFilter filter = ref.watch(courtEventFilterProvider);
        auto c = std::make_shared<CourtEventListController>(ref, filter, fetchCourtEventPage, int(filter.pageSize));
        c->start();
        return c;
    }};

// ---- invalidation ------------------------------------------------------------------------

void invalidateWorkData(ProviderContainer &c, std::optional<qint64> caseId, std::optional<qint64> workItemId)
{
    // A changed work item also shows in the dashboard, the unread count and the team workload, so
    // these are dropped on each call, whichever ids are given.
    c.invalidate(workListProvider);
    c.invalidate(dashboardProvider);
    c.invalidate(unreadNotificationCountProvider);
    c.invalidate(teamWorkloadProvider);
    // Without an id the open details are left as they are. A caller that knows which item or case
    // changed must pass it, or that detail page keeps its old data.
    if (workItemId)
        c.invalidate(workDetailProvider(*workItemId));
    if (caseId)
        c.invalidate(caseDetailProvider(*caseId));
}

// Call after a document is added, changed or linked. The list, the inbox count, the unread count
// and the linked lists are always dropped; a detail is dropped only for the ids given, so moving a
// document between two cases needs a second call, or a separate invalidation, for the other case.
void invalidateDocumentData(ProviderContainer &c, std::optional<qint64> caseId, std::optional<qint64> clientId,
                            std::optional<qint64> documentId, std::optional<qint64> workItemId)
{
    c.invalidate(documentListProvider);
    c.invalidate(documentInboxCountProvider);
    c.invalidate(unreadNotificationCountProvider);
    if (documentId)
        c.invalidate(documentDetailProvider(*documentId));
    // The whole family goes, because one document can appear under several filters and the caller
    // does not know which of them are open.
    c.invalidate(linkedDocumentsProvider);
    if (workItemId)
        c.invalidate(workDetailProvider(*workItemId));
    if (caseId)
        c.invalidate(caseDetailProvider(*caseId));
    if (clientId)
        c.invalidate(clientDetailProvider(*clientId));
}

// The dashboard is dropped along with both month views. The chosen month and owner are separate
// states and stay, so the user remains on the same month while it is fetched again.
void invalidateCalendar(ProviderContainer &c)
{
    c.invalidate(calendarViewProvider);
    c.invalidate(monthHearingsProvider);
    c.invalidate(dashboardProvider);
}

// A sync can bring new events, hearings and notifications, so the calendar month, the unread count
// and the dashboard are dropped as well as the court data itself.
void invalidateCourtSyncData(ProviderContainer &c, std::optional<qint64> caseId)
{
    c.invalidate(courtEventListProvider);
    // The unseen count is not named here because fetchCourtUnseen takes its number from this
    // status.
    c.invalidate(courtSyncStatusProvider);
    c.invalidate(courtCaseLinksProvider);
    c.invalidate(courtEventsProvider);
    c.invalidate(unreadNotificationCountProvider);
    c.invalidate(monthHearingsProvider);
    c.invalidate(dashboardProvider);
    if (caseId)
        c.invalidate(caseDetailProvider(*caseId));
}

// The count and the list come from separate requests, so both are dropped together; refreshing one
// alone could show a number that disagrees with the list.
void invalidateNotifications(ProviderContainer &c)
{
    c.invalidate(unreadNotificationCountProvider);
    c.invalidate(notificationsProvider);
}

// The client goes first, so that a list rebuilt because of the later calls reads a repository over
// the new client. The search, filter, month and selection states do not depend on the client and
// keep their values.
void forgetServerData(ProviderContainer &c)
{
    // The client and everything built on it; the paged lists read their repository rather than
    // watch it, so they are reset by name.
    c.invalidate(apiClientProvider);
    c.invalidate(workListProvider);
    c.invalidate(documentListProvider);
    c.invalidate(courtEventListProvider);
}

} // namespace kovnel

/*
 * Declares the providers through which the program reaches its services, filters and fetched data.
 * They build on each other: stores given by start-up, then the client and the repositories over
 * it, then the selections, fetches and paged lists that the screens use. The functions at the end
 * take a ProviderContainer and are called after a change on the server or at sign-out, so that
 * outdated results are not shown.
 */
#pragma once

#include "app/core/provider.h"
#include "app/data/api/api_client.h"
#include "app/data/offline/offline_store.h"
#include "app/data/offline_controller.h"
#include "app/data/api/session_store.h"
#include "app/data/auth_controller.h"
#include "app/data/auth_repository.h"
#include "app/data/ai/ai_launch.h"
#include "app/data/ai/ai_repository.h"
#include "app/data/calendar_repositories.h"
#include "app/data/courtsync/court_sync_repository.h"
#include "app/data/case_repositories.h"
#include "app/data/document_repository.h"
#include "app/data/notification_repositories.h"
#include "app/data/paged_list_controller.h"
#include "app/data/preference_controllers.h"
#include "app/data/work_repository.h"

#include <map>

class QObject;

#include <memory>

namespace kovnel {

// Given by start-up; without them every provider built on them fails with these messages.
extern const Provider<std::shared_ptr<SessionStore>> sessionStoreProvider;
// The client and the replay both watch this provider, so they work on the same outbox.
extern const Provider<std::shared_ptr<OfflineStore>> offlineStoreProvider;

// The shared server client, rebuilt (and the old one retired) when invalidated.
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;

// Rebuilt when the store or the client changes. m_busy belongs to one instance, so across a
// rebuild it is isSyncing in the controller that keeps two replays apart. The controller reads
// this provider anew for each sync.
extern const Provider<std::shared_ptr<OfflineSync>> offlineSyncProvider;
// Its builder watches nothing, so replacing the client leaves the connection state and the pending
// count in place.
extern const ControllerProvider<OfflineController> offlineProvider;

extern const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;
extern const ControllerProvider<AuthController> authControllerProvider;

// The desktop-notification helper, one for the run; given by start-up.
extern const Provider<std::shared_ptr<LocalNotifications>> localNotificationsProvider;
// The constructor reads the saved mode, so sessionStoreProvider must be supplied before this is
// first read.
extern const ControllerProvider<ThemeModeController> themeModeProvider;
// Needs the session store when built; its set() also reads localNotificationsProvider and
// apiClientProvider, so those must be available before the switch is used.
extern const ControllerProvider<PushEnabledController> pushEnabledProvider;


// ---- repositories: each over the current server client -------------------------------
extern const Provider<std::shared_ptr<CaseRepository>> caseRepositoryProvider;
extern const Provider<std::shared_ptr<ClientRepository>> clientRepositoryProvider;
extern const Provider<std::shared_ptr<HearingRepository>> hearingRepositoryProvider;
extern const Provider<std::shared_ptr<UserRepository>> userRepositoryProvider;
extern const Provider<std::shared_ptr<WorkRepository>> workRepositoryProvider;
extern const Provider<std::shared_ptr<NotificationRepository>> notificationRepositoryProvider;
extern const Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider;
extern const Provider<std::shared_ptr<DocumentRepository>> documentRepositoryProvider;
extern const Provider<std::shared_ptr<CalendarRepository>> calendarRepositoryProvider;
extern const Provider<std::shared_ptr<ReportRepository>> reportRepositoryProvider;
extern const Provider<std::shared_ptr<SearchRepository>> searchRepositoryProvider;

extern const Provider<std::shared_ptr<CourtSyncRepository>> courtSyncRepositoryProvider;
extern const Provider<std::shared_ptr<AiRepository>> aiRepositoryProvider;

// ---- filters and selections ----------------------------------------------------------
extern const StateProvider<QString> homeTabProvider;
extern const StateProvider<QString> caseSearchProvider;
// The optional gives "nothing chosen" a value of its own, so test it before using the status.
extern const StateProvider<std::optional<CaseStatus>> caseStatusFilterProvider;
extern const StateProvider<std::optional<qint64>> caseResponsibleFilterProvider;
// The page of the case list is a state of its own, whereas the work, document and court event
// filters carry a page inside their value.
extern const StateProvider<int> casePageProvider;
extern const StateProvider<std::optional<qint64>> caseLawyerFilterProvider;
extern const StateProvider<QString> clientSearchProvider;
extern const StateProvider<std::optional<ClientType>> clientTypeFilterProvider;
// Holds only the id, which is also the key type of clientDetailProvider; test for an empty value
// before looking the detail up.
extern const StateProvider<std::optional<qint64>> selectedClientIdProvider;
// PagedListController replaces the page in its filter for every fetch, so the page held in this
// value does not decide which page a growing list loads.
extern const StateProvider<WorkFilter> workFilterProvider;
extern const StateProvider<DocumentFilter> documentFilterProvider;
extern const StateProvider<CourtEventFilter> courtEventFilterProvider;
extern const StateProvider<QDateTime> calendarMonthProvider;
extern const StateProvider<std::optional<qint64>> calendarOwnerProvider;
extern const StateProvider<std::vector<CalendarEventSource>> calendarFilterProvider;

// ---- fetched data ----------------------------------------------------------------------
extern const FutureProvider<Paged<CaseListItem>> caseListProvider;
// Look a status up with find() or test for it first: at() throws when the map has no entry for it.
extern const FutureProvider<std::map<CaseStatus, qint64>> caseCountsProvider;
extern const FutureProvider<std::vector<CaseListItem>> caseOptionsProvider;
// The second type argument of a family is its key, so the details of different cases are separate
// results, each reached by its id.
extern const FutureFamily<CaseDetail, qint64> caseDetailProvider;
// One page as the server returned it, unlike the paged lists below, which append each page to the
// items already held.
extern const FutureProvider<Paged<ClientListItem>> clientListProvider;
extern const FutureProvider<std::vector<ClientListItem>> clientOptionsProvider;
extern const FutureFamily<ClientDetail, qint64> clientDetailProvider;
extern const FutureProvider<std::vector<Hearing>> monthHearingsProvider;
extern const FutureProvider<CalendarView> calendarViewProvider;
extern const FutureProvider<CalendarFeed> calendarFeedProvider;
extern const FutureProvider<CalendarSharing> calendarSharingProvider;
// With a bool as the key there are at most two results, one for each value.
extern const FutureFamily<std::vector<AppUser>, bool> usersProvider;
extern const FutureProvider<std::vector<UserSummary>> assignableUsersProvider;
extern const FutureProvider<std::vector<TeamWorkload>> teamWorkloadProvider;
extern const FutureFamily<WorkItemDetail, qint64> workDetailProvider;
extern const FutureProvider<std::vector<AppNotification>> notificationsProvider;
// Separate from notificationsProvider, so renewing one does not renew the other;
// invalidateNotifications() covers both.
extern const FutureProvider<qint64> unreadNotificationCountProvider;
// OfflineController::sync() invalidates this, the work list and the month's hearings once a replay
// has sent at least one entry. A replay with only refusals leaves all three alone.
extern const FutureProvider<Dashboard> dashboardProvider;
extern const FutureProvider<std::vector<LawyerOverview>> lawyerOverviewProvider;
extern const FutureFamily<DocumentDetail, qint64> documentDetailProvider;
// The whole filter is the key, so reaching the same result again takes an equal filter, not just
// the same linked id.
extern const FutureFamily<std::vector<DocumentItem>, DocumentFilter> linkedDocumentsProvider;
extern const FutureProvider<qint64> documentInboxCountProvider;
extern const FutureProvider<DocumentLimits> documentLimitsProvider;
extern const FutureProvider<std::vector<UserDocumentActivity>> documentTeamActivityProvider;
extern const FutureProvider<std::vector<ReportDefinition>> reportListProvider;
extern const FutureProvider<CourtSyncState> courtSyncStatusProvider;
extern const FutureProvider<qint64> courtUnseenCountProvider;
extern const FutureProvider<std::vector<CourtCaseLink>> courtCaseLinksProvider;
extern const FutureProvider<std::vector<CourtSyncAccount>> courtSyncAccountsProvider;
// Keyed by the whole filter and giving a plain vector, whereas courtEventListProvider grows page
// by page.
extern const FutureFamily<std::vector<CourtEvent>, CourtEventFilter> courtEventsProvider;
extern const FutureProvider<std::vector<AiConversationItem>> aiConversationsProvider;
// What the home shell's "AI" tab shows; none: the AI home.
extern const StateProvider<std::optional<AiLaunch>> aiSelectionProvider;
// Never an error: any server failure reads as the AI being off.
extern const FutureProvider<AiStatus> aiStatusProvider;

// ---- paged lists -------------------------------------------------------------------------
using WorkListController = PagedListController<WorkItem, WorkFilter>;
using DocumentListController = PagedListController<DocumentItem, DocumentFilter>;
using CourtEventListController = PagedListController<CourtEvent, CourtEventFilter>;
// loadMore() works out the next page from the number of items held: 40 items at a page size of 20
// give 40 / 20 + 1 = 3. The loadMorePageSize given to the controller must therefore match the page
// size its filter asks for; with 50 items per page and a value of 25, page 2 would be skipped.
extern const ControllerProvider<WorkListController> workListProvider;
// Invalidating drops the pages loaded so far along with the controller; refresh() also goes back
// to page 1 but keeps the controller.
extern const ControllerProvider<DocumentListController> documentListProvider;
// Call start() on these controllers only after make_shared has returned: it uses
// shared_from_this(), which throws inside a constructor.
extern const ControllerProvider<CourtEventListController> courtEventListProvider;

// The windows the calendar asks for, from the month it shows (local time).
std::pair<QDateTime, QDateTime> monthWindow(const QDateTime &shown);
std::pair<QDateTime, QDateTime> calendarWindow(const QDateTime &shown);

// ---- after a change on the server --------------------------------------------------------
void invalidateWorkData(ProviderContainer &c, std::optional<qint64> caseId, std::optional<qint64> workItemId = {});
// The four ids have the same type, so an id that is skipped needs {} in its place: (c, 7) names
// case 7, while (c, {}, 7) names client 7.
void invalidateDocumentData(ProviderContainer &c, std::optional<qint64> caseId = {}, std::optional<qint64> clientId = {},
                            std::optional<qint64> documentId = {}, std::optional<qint64> workItemId = {});
void invalidateCalendar(ProviderContainer &c);
// The case id may be left out here, whereas invalidateWorkData() makes the caller pass {} when
// there is none.
void invalidateCourtSyncData(ProviderContainer &c, std::optional<qint64> caseId = {});
// The unread count and the notification list (a poll showed something new).
void invalidateNotifications(ProviderContainer &c);
// Everything one user's session fetched: used at every transition to signed out, so that
// nothing of one user's data is shown to the next.
void forgetServerData(ProviderContainer &c);

} // namespace kovnel

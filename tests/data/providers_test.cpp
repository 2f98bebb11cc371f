/*
 * Runs the data providers in a container over the fake office server and judges them by the state
 * they end in and by the requests the server logged. Tests set a filter provider or call an
 * invalidation helper, wait until the answers are in, then read paths and raw queries from the
 * log. A fetch that must not happen gives nothing to wait for, so two of the tests let a short
 * fixed time pass and look at the log again. SetUp puts the server's address into
 * KOVNEL_SERVER_URL before any provider is read.
 */
#include "app/data/ai_providers.h"
#include "app/data/calendar_providers.h"
#include "app/data/case_providers.h"
#include "app/data/court_sync_providers.h"
#include "app/data/document_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/data/team_providers.h"
#include "app/data/work_providers.h"
#include "tests/data/api_fixture.h"

#include <QUrlQuery>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class ProvidersTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        qputenv("KOVNEL_SERVER_URL", server.baseUrl().c_str());
        signIn();
        // apiClientProvider cannot be read without this override and the next; the first test
        // shows the error for each.
        container.overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container.overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
    }
    // The variable belongs to the whole process and would otherwise stay set for the tests that
    // follow.
    void TearDown() override { qunsetenv("KOVNEL_SERVER_URL"); }
    // One entry per request in the order of the log, repeats included, so the size is also the
    // number of requests.
    std::vector<std::string> queriesTo(const std::string &path)
    {
        std::vector<std::string> out;
        for (const auto &r : server.requestsTo(path))
            out.push_back(r.rawQuery);
        return out;
    }
    // A member of the derived class, so it is destroyed before the session and the offline store
    // that the base class holds.
    ProviderContainer container;
};

// The session store is missed first, the offline store only once the session is there. The second
// read also shows that the first error is not kept: after the override the provider is built anew.
TEST_F(ProvidersTest, MissingStartUpValuesFailWithTheirMessages)
{
    ProviderContainer bare;
    try {
        bare.read(apiClientProvider);
        // Reached only if the read did not throw. FAIL() records the failure and returns from the
        // test; it is not an exception that the catch below could take.
        FAIL();
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), u"SessionStore main() içinde sağlanmalı.");
    }
    bare.overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
    try {
        bare.read(apiClientProvider);
        FAIL();
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), u"offlineStoreProvider main() içinde kurulmalı.");
    }
}

TEST_F(ProvidersTest, CaseListFollowsItsFiltersAndTheSearchResetsThePage)
{
    QObject screen;
    int updates = 0;
    container.watch(caseListProvider, &screen, [&updates](const AsyncValue<Paged<CaseListItem>> &) { ++updates; });
    ASSERT_TRUE(waitUntil([&] { return container.read(caseListProvider).isData(); }));
    EXPECT_EQ(container.read(caseListProvider).value().totalCount, 60);
    container.set(casePageProvider, 3);
    // Both conditions are needed: the count shows that the request for page 3 has reached the
    // server, isData() that the provider has an answer again.
    ASSERT_TRUE(waitUntil([&] { return queriesTo("/api/cases").size() == 2 && container.read(caseListProvider).isData(); }));
    container.set(caseSearchProvider, u"Alacak"_s);
    // Read right after the search was set, with no waiting in between: the page goes back to 1 at
    // once and not when an answer arrives.
    EXPECT_EQ(container.read(casePageProvider), 1);
    // At least three, since only the last request is looked at; it has to carry the search
    // together with page 1.
    ASSERT_TRUE(waitUntil([&] { return container.read(caseListProvider).isData() && queriesTo("/api/cases").size() >= 3; }));
    const auto q = queriesTo("/api/cases");
    EXPECT_NE(q[1].find("page=3"), std::string::npos);
    EXPECT_NE(q.back().find("search=Alacak"), std::string::npos);
    EXPECT_NE(q.back().find("page=1"), std::string::npos);
}

TEST_F(ProvidersTest, CaseCountsAskFourStatusesAtOnce)
{
    container.set(caseResponsibleFilterProvider, std::optional<qint64>(2));
    const auto counts = runTask(container.future(caseCountsProvider));
    const auto q = queriesTo("/api/cases");
    // One request per status, each with a page size of 1, so that hardly any rows travel.
    ASSERT_EQ(q.size(), 4u);
    for (const char *status : {"Aktif", "Askida", "Kapandi", "Arsivlendi"}) {
        SCOPED_TRACE(status);
        // The four are asked at once and may reach the server in any order, so each status is
        // looked for among all the queries, along with the lawyer filter set above.
        const bool found = std::any_of(q.begin(), q.end(), [status](const std::string &s) {
            return s.find(std::string("status=") + status) != std::string::npos && s.find("pageSize=1") != std::string::npos &&
                   s.find("lawyerId=2") != std::string::npos && s.find("page=1") != std::string::npos;
        });
        EXPECT_TRUE(found);
    }
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts.begin()->first, CaseStatus::aktif);
    qint64 total = 0;
    for (const auto &[status, n] : counts)
        total += n;
    EXPECT_GT(total, 0);
}

// The month window ends at the last second of the month. The calendar window reaches a week past
// the month on both sides: from 1 December back to 24 November, and from 1 January on to 8
// January, which also crosses the year.
TEST_F(ProvidersTest, CalendarWindows)
{
    const QDateTime shown(QDate(2025, 12, 1), QTime(0, 0), Qt::LocalTime);
    const auto [from, to] = monthWindow(shown);
    EXPECT_EQ(from, QDateTime(QDate(2025, 12, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(to, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59), Qt::LocalTime));
    const auto [vFrom, vTo] = calendarWindow(shown);
    EXPECT_EQ(vFrom, QDateTime(QDate(2025, 11, 24), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(vTo, QDateTime(QDate(2026, 1, 8), QTime(0, 0), Qt::LocalTime));
}

TEST_F(ProvidersTest, DetailMembersAreRefetchedOneByOne)
{
    // Loads each member once through its future; the watches below then find the answers there and
    // send nothing, as the final counts of 1 for the other two show.
    for (qint64 id : {1000, 1001, 1002})
        runTask(container.future(caseDetailProvider(id)));
    EXPECT_EQ(server.requestsTo("/api/cases/1001").size(), 1u);
    QObject screen;
    for (qint64 id : {1000, 1001, 1002})
        container.watch(caseDetailProvider(id), &screen, [](const AsyncValue<CaseDetail> &) {});
    container.invalidate(caseDetailProvider(1001));
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/cases/1001").size() == 2; }));
    // Time for a wrong refetch of the other two to reach the log; without it the checks could pass
    // too early.
    QTest::qWait(30);
    EXPECT_EQ(server.requestsTo("/api/cases/1000").size(), 1u);
    EXPECT_EQ(server.requestsTo("/api/cases/1002").size(), 1u);
}

TEST_F(ProvidersTest, WorkListPagesAppendAndALatePageNeverLands)
{
    container.set(workFilterProvider, container.read(workFilterProvider).copyWith({.scope = u"all"_s}));
    QObject screen;
    container.watch(workListProvider, &screen, [](const AsyncValue<ListState<WorkItem>> &) {});
    ASSERT_TRUE(waitUntil([&] { return container.read(workListProvider)->state().isData(); }));
    auto list = container.read(workListProvider);
    // A copy of the first page's state, which the later loadMore() does not change.
    const auto first = list->state().value();
    EXPECT_EQ(first.items.size(), 25u);
    ASSERT_TRUE(first.hasNextPage);
    runTask(list->loadMore());
    // The second page of 25 is appended to the first instead of replacing it.
    EXPECT_EQ(list->state().value().items.size(), 50u);
    EXPECT_NE(server.requestsTo("/api/work-items").back().rawQuery.find("page=2"), std::string::npos);

    // a page still on its way when the filter changes belongs to the old list
    server.setFault("GET", "/api/work-items", {.delayMs = 150, .times = 1});
    // Keeps the old controller alive after the filter change, so that its late page still has
    // somewhere to arrive.
    auto old = container.read(workListProvider);
    auto slow = old->loadMore();
    WorkFilter f = container.read(workFilterProvider);
    // The new filter makes the provider build another controller; the old one is not reused.
    container.set(workFilterProvider, f.copyWith({.search = u"dilekçe"_s}));
    auto fresh = container.read(workListProvider);
    EXPECT_NE(fresh, old);
    // The old page is waited for before the new list is checked, so that an item landing in the
    // wrong list would be seen below.
    runTask(std::move(slow));
    ASSERT_TRUE(waitUntil([&] { return fresh->state().isData(); }));
    for (const auto &item : fresh->state().value().items)
        EXPECT_TRUE(item.title.contains(u"ilekçe"_s, Qt::CaseInsensitive)) << item.title.toStdString();
}

TEST_F(ProvidersTest, LoadMoreFailureClearsTheLoadingMark)
{
    container.set(workFilterProvider, container.read(workFilterProvider).copyWith({.scope = u"all"_s}));
    auto list = container.read(workListProvider);
    ASSERT_TRUE(waitUntil([&] { return list->state().isData(); }));
    // The request itself succeeds with status 200, but the id is text where a number belongs, so
    // the failure comes from reading the answer.
    server.setFault("GET", "/api/work-items", {.status = 200, .body = R"({"items":[{"id":"bozuk"}]})", .times = 1});
    runTask(list->loadMore());
    EXPECT_TRUE(list->state().isError());
    // An error state may still carry the earlier items; if it does, their loading mark has to be
    // off, or the list would seem to load forever.
    EXPECT_FALSE(list->state().hasData() && list->state().value().loadingMore);
}

TEST_F(ProvidersTest, InvalidationHelpersTouchExactlyTheirLists)
{
    // Every provider the helpers name, built once; then count who fetched again.
    QObject screen;
    // Watches more than either helper should touch, so that a fetch too many shows up as well as a
    // missing one.
    auto watchAll = [&] {
        container.watch(workListProvider, &screen, [](const auto &) {});
        container.watch(dashboardProvider, &screen, [](const auto &) {});
        container.watch(unreadNotificationCountProvider, &screen, [](const auto &) {});
        container.watch(teamWorkloadProvider, &screen, [](const auto &) {});
        container.watch(caseDetailProvider(1000), &screen, [](const auto &) {});
        container.watch(documentInboxCountProvider, &screen, [](const auto &) {});
        container.watch(calendarViewProvider, &screen, [](const auto &) {});
        container.watch(monthHearingsProvider, &screen, [](const auto &) {});
    };
    watchAll();
    // all of them, so that no first fetch reaches the log after it is cleared
    ASSERT_TRUE(waitUntil([&] {
        return container.read(dashboardProvider).isData() && container.read(calendarViewProvider).isData() &&
               container.read(caseDetailProvider(1000)).isData() && container.read(workListProvider)->state().isData() &&
               container.read(unreadNotificationCountProvider).isData() && container.read(teamWorkloadProvider).isData() &&
               container.read(documentInboxCountProvider).isData() && container.read(monthHearingsProvider).isData();
    }));
    // A set, so it tells which paths were asked and not how often.
    const auto pathsSeen = [&] {
        std::set<std::string> paths;
        for (const auto &r : server.requests())
            paths.insert(r.path);
        return paths;
    };
    server.clearLog();
    // The case detail, the inbox count and the month's hearings are watched too, but must not
    // appear among the paths.
    invalidateWorkData(container, std::nullopt);
    // the calendar carries the work's due dates and their "late" marks
    const std::set<std::string> work = {"/api/work-items", "/api/dashboard", "/api/notifications/unread-count",
                                        "/api/users/workload", "/api/calendar"};
    // Waits for equality: a missing path and an extra one both keep the condition false until the
    // wait runs out.
    ASSERT_TRUE(waitUntil([&] { return pathsSeen() == work; }));
    QTest::qWait(100); // nothing else follows
    EXPECT_EQ(pathsSeen(), work);

    // Emptied again, because the calendar and the dashboard belong to both sets and would
    // otherwise already be there.
    server.clearLog();
    invalidateCalendar(container);
    const std::set<std::string> calendar = {"/api/calendar", "/api/hearings", "/api/dashboard"};
    ASSERT_TRUE(waitUntil([&] { return pathsSeen() == calendar; }));
    QTest::qWait(100);
    EXPECT_EQ(pathsSeen(), calendar);
}

TEST_F(ProvidersTest, AiStatusNeverFailsAndTheUnseenCountFollowsTheStatus)
{
    server.setFault("GET", "/api/ai/status", {.status = 403, .times = 1});
    // The 403 becomes the disabled status; the future gives a value instead of throwing.
    const AiStatus status = runTask(container.future(aiStatusProvider));
    EXPECT_EQ(status, AiStatus::disabled());
    EXPECT_EQ(status.provider, u"kapali");

    const CourtSyncState state = runTask(container.future(courtSyncStatusProvider));
    // Taken from the status just loaded, which is why the log below holds a single status call.
    EXPECT_EQ(runTask(container.future(courtUnseenCountProvider)), state.unseenEventCount);
    const auto statusCalls = server.requestsTo("/api/court-sync/status").size();
    EXPECT_EQ(statusCalls, 1u); // the count asks nothing of its own
}

TEST_F(ProvidersTest, CourtEventPagesKeepOnlyUnseenAndInvalidationRefetchesEveryMember)
{
    CourtEventFilter filter = container.read(courtEventFilterProvider);
    filter.onlyUnseen = true;
    // Small pages, so that the demo data fills more than one: two pages of 5 make the 10 items
    // checked below.
    filter.pageSize = 5;
    container.set(courtEventFilterProvider, filter);
    auto list = container.read(courtEventListProvider);
    ASSERT_TRUE(waitUntil([&] { return list->state().isData(); }));
    ASSERT_TRUE(list->state().value().hasNextPage);
    runTask(list->loadMore());
    const auto sent = server.requestsTo("/api/court-events");
    ASSERT_FALSE(sent.empty());
    // The second page has to carry the filter of the first, or events already seen would be mixed
    // into the list.
    EXPECT_NE(sent.back().rawQuery.find("onlyUnseen=true"), std::string::npos);
    EXPECT_NE(sent.back().rawQuery.find("page=2"), std::string::npos);
    EXPECT_EQ(list->state().value().items.size(), 10u);
    // A member of its own, keyed by this filter and separate from the paged list above.
    CourtEventFilter forCase;
    forCase.caseId = 1000;
    QObject screen;
    container.watch(courtEventsProvider(forCase), &screen, [](const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return container.read(courtEventsProvider(forCase)).isData(); }));
    // The first load of this member also had caseId=1000 in its query; with the log emptied only a
    // new fetch can satisfy the wait.
    server.clearLog();
    invalidateCourtSyncData(container);
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &r : server.requests())
            if (r.rawQuery.find("caseId=1000") != std::string::npos)
                return true;
        return false;
    }));
}

} // namespace

/*
 * Checks which watched providers go back to the server when invalidateForNotifications gets a
 * batch of new notifications. The fixture signs in, watches ten providers and waits until their
 * answers are in; the test then compares the names from sentBack() with an expected list. Single
 * values count as fetched again while they load, the three lists when the provider returns another
 * controller than the one settle() remembered. So settle() must succeed before each batch, or the
 * leftovers of one case would show up in the next.
 */
#include "app/data/calendar_providers.h"
#include "app/data/case_providers.h"
#include "app/data/court_sync_providers.h"
#include "app/data/document_providers.h"
#include "app/data/home_providers.h"
#include "app/data/notification_sync.h"
#include "app/data/work_providers.h"
#include "tests/data/program_fixture.h"

#include <QObject>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The lists a signed-in partner's screens watch, loaded once; afterwards the test tells which of
// them a batch of new notifications sent back to the server.
class NotificationInvalidationTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        signIn(1);
        // Generic, because each provider hands its own value type to the callback; the values
        // themselves are not looked at here.
        auto noop = [](const auto &) {};
        container->watch(documentInboxCountProvider, &watcher, noop);
        container->watch(documentListProvider, &watcher, noop);
        container->watch(documentDetailProvider(4000), &watcher, noop);
        container->watch(courtEventListProvider, &watcher, noop);
        container->watch(courtSyncStatusProvider, &watcher, noop);
        container->watch(workListProvider, &watcher, noop);
        container->watch(calendarViewProvider, &watcher, noop);
        container->watch(dashboardProvider, &watcher, noop);
        container->watch(lawyerOverviewProvider, &watcher, noop);
        container->watch(caseDetailProvider(1000), &watcher, noop);
        // A fatal failure in SetUp keeps the test body from running, so no case starts from a
        // half-loaded container.
        ASSERT_TRUE(waitUntil([&] { return settle(); }, std::chrono::seconds(20))) << sentBack().join(u", ").toStdString();
    }

    // What is being fetched again now: a provider loading, a list whose controller was built
    // anew since remember().
    QStringList sentBack() const
    {
        QStringList out;
        auto note = [&](const char *name, bool busy) {
            if (busy)
                out << QString::fromLatin1(name);
        };
        note("inbox", container->read(documentInboxCountProvider).isLoading());
        // Compares pointers, not contents: the same controller with a changed state does not count
        // as sent back.
        note("documents", container->read(documentListProvider) != documents);
        note("document", container->read(documentDetailProvider(4000)).isLoading());
        note("courtEvents", container->read(courtEventListProvider) != courtEvents);
        note("courtStatus", container->read(courtSyncStatusProvider).isLoading());
        note("work", container->read(workListProvider) != work);
        note("calendar", container->read(calendarViewProvider).isLoading());
        note("dashboard", container->read(dashboardProvider).isLoading());
        note("lawyers", container->read(lawyerOverviewProvider).isLoading());
        note("case", container->read(caseDetailProvider(1000)).isLoading());
        return out;
    }
    // Everything has its answer; the lists' controllers are remembered.
    bool settle()
    {
        // Loading is judged through the controllers' states here, because remembering them below
        // makes the three lists compare equal in sentBack(). That call then only tells whether one
        // of the seven single values is still loading.
        const bool listsLoaded = container->read(documentListProvider)->state().isData()
                                 && container->read(courtEventListProvider)->state().isData()
                                 && container->read(workListProvider)->state().isData();
        documents = container->read(documentListProvider);
        courtEvents = container->read(courtEventListProvider);
        work = container->read(workListProvider);
        return listsLoaded && sentBack().isEmpty();
    }

    // Points at no record until the test sets an id. All of them share the id 9001, even within
    // one batch.
    static AppNotification notification(NotificationType type)
    {
        AppNotification n;
        n.id = 9001;
        n.type = type;
        n.title = u"Yeni"_s;
        return n;
    }

    QObject watcher;
    // Holding the remembered controllers keeps them alive, so a newly built one can never get the
    // same address and pass for unchanged.
    std::shared_ptr<DocumentListController> documents;
    std::shared_ptr<CourtEventListController> courtEvents;
    std::shared_ptr<WorkListController> work;
};

} // namespace

TEST_F(NotificationInvalidationTest, EachKindSendsBackTheListsItConcerns)
{
    struct Case {
        const char *what;
        std::vector<AppNotification> fresh;
        QStringList expected;
    };
    // 4000 and, below, 1000 are the ids whose details SetUp watches; with another id "document" or
    // "case" would not be seen here.
    AppNotification shared = notification(NotificationType::belgePaylasildi);
    shared.documentId = 4000;
    AppNotification tebligat = notification(NotificationType::tebligat);
    tebligat.caseId = 1000;
    AppNotification assigned = notification(NotificationType::isAtandi);
    assigned.workItemId = 2001;
    // "document" and "case" are expected only where a notification carries the id. The last row is
    // the union of its three notifications, each name once although two of them concern documents.
    const Case cases[] = {
        {"a document sent to the user", {shared}, {u"inbox"_s, u"documents"_s, u"document"_s}},
        {"a court event of a case",
         {tebligat},
         {u"courtEvents"_s, u"courtStatus"_s, u"dashboard"_s, u"lawyers"_s, u"case"_s}},
        {"a judgement without a case", {notification(NotificationType::kararCikti)},
         {u"courtEvents"_s, u"courtStatus"_s, u"dashboard"_s, u"lawyers"_s}},
        {"a work item assigned", {assigned}, {u"work"_s, u"dashboard"_s, u"lawyers"_s}},
        {"a hearing moved", {notification(NotificationType::durusmaGuncellendi)},
         {u"calendar"_s, u"dashboard"_s, u"lawyers"_s}},
        {"the office closed", {notification(NotificationType::buroKapatildi)}, {}},
        {"several of one kind and another",
         {shared, notification(NotificationType::belgeEklendi), assigned},
         {u"inbox"_s, u"documents"_s, u"document"_s, u"work"_s, u"dashboard"_s, u"lawyers"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        invalidateForNotifications(*container, c.fresh);
        QStringList expected = c.expected;
        // Read straight after the invalidation, before the event loop runs again: once the answers
        // are in, the single values no longer load and would be missed.
        QStringList seen = sentBack();
        // Sorted on both sides, so the rows need not follow the order in which sentBack() asks.
        expected.sort();
        seen.sort();
        EXPECT_EQ(seen, expected);
        // Lets the fetches of this case finish and remembers the new controllers as the starting
        // point of the next.
        ASSERT_TRUE(waitUntil([&] { return settle(); }, std::chrono::seconds(20))) << sentBack().join(u", ").toStdString();
    }
}

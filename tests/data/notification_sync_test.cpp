/*
 * Runs single polls of NotificationSync::calistir against the fake office server and a fake
 * desktop notification service on a private D-Bus. The tests look at what reached the desktop, at
 * the query the server logged and at the last notification id kept in the session. That id links
 * the polls: a successful poll moves it to the newest notification, and the next one asks only for
 * later ones through afterId. The route test at the end needs neither server nor bus.
 */
#include "app/data/notification_sync.h"
#include "host/platform/dbus_local_notifications.h"
#include "tests/data/api_fixture.h"
#include "tests/support/private_bus.h"

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class NotificationSyncTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ASSERT_FALSE(bus.address().isEmpty());
        // Two connections to one private bus: this one offers the fake service, the one called
        // "program" below is the side that shows notifications.
        service = bus.connect(u"servis"_s);
        ASSERT_TRUE(registerFakeNotifications(service, &fake));
        notifications = std::make_shared<DbusLocalNotifications>(bus.connect(u"program"_s));
        signIn(1);
        // Eight unread notifications of user 1 with ids 11..18, pointing at different records.
        server.withOffice([](fake::DemoOffice &o) {
            // The demo office's own notifications go, so that the counts and ids in the tests are
            // exact.
            o.notifications.clear();
            for (int id = 11; id <= 18; ++id) {
                fake::OJson n;
                n["id"] = id;
                n["_userId"] = 1;
                n["type"] = "Yorum";
                n["title"] = "Bildirim " + std::to_string(id);
                n["body"] = "Gövde " + std::to_string(id);
                n["isRead"] = false;
                // The offset falls as the id rises (-11 for 11, -18 for 18), so an order taken
                // from the time would differ from the one by id.
                n["createdAt"] = fake::isoFromNow(-id);
                // Two targets on one notification, so that a click on it shows which of them wins.
                if (id == 18) {
                    n["workItemId"] = 3001;
                    n["documentId"] = 4001;
                }
                if (id == 17)
                    n["caseId"] = 1002;
                o.notifications.push_back(n);
            }
        });
    }
    // Runs one poll to its end and gives the number of notifications shown, not of those received.
    int poll() { return runTask(NotificationSync::calistir(session, notifications, {}, base())); }

    // Declared first and so destroyed last, after the connection and the objects that work over
    // it.
    PrivateBus bus;
    // QDBusConnection has no default constructor; SetUp replaces this placeholder with the real
    // connection.
    QDBusConnection service{QString()};
    FakeNotifications fake;
    std::shared_ptr<LocalNotifications> notifications;
};

// Of the ids 11 to 18 the five highest, 14 to 18, are shown in ascending order, and 18 is
// remembered.
TEST_F(NotificationSyncTest, ShowsTheFiveNewestLowestFirstAndRemembersTheLast)
{
    EXPECT_EQ(poll(), 5);
    ASSERT_EQ(fake.sent.size(), 5);
    QStringList titles;
    for (const auto &s : fake.sent)
        titles << s.summary;
    EXPECT_EQ(titles, (QStringList{u"Bildirim 14"_s, u"Bildirim 15"_s, u"Bildirim 16"_s, u"Bildirim 17"_s,
                                   u"Bildirim 18"_s}));
    EXPECT_EQ(session->lastNotificationId(), 18);
    // The whole query: as long as no id is remembered, there is no afterId in it.
    EXPECT_EQ(server.requestsTo("/api/notifications").back().rawQuery, "onlyUnread=true");

    // the clicked notification hands over its route: the document wins over the work item
    Q_EMIT fake.ActionInvoked(5, u"default"_s);
    // The signal crosses the bus and arrives only while the event loop runs, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return notifications->dokunulan().has_value(); }));
    EXPECT_EQ(notifications->dokunulan(), u"/documents/4001"_s);

    // the next poll asks after the last one and finds nothing new
    EXPECT_EQ(poll(), 0);
    EXPECT_NE(server.requestsTo("/api/notifications").back().rawQuery.find("afterId=18"), std::string::npos);
}

TEST_F(NotificationSyncTest, EveryNewNotificationIsHandedOnNotOnlyTheShownOnes)
{
    std::vector<std::vector<qint64>> heard;
    // Keeps one list per call, so the test sees both how often it was called and with what.
    NotificationSync::NewNotifications onNew = [&heard](const std::vector<AppNotification> &fresh) {
        std::vector<qint64> ids;
        for (const auto &n : fresh)
            ids.push_back(n.id);
        heard.push_back(ids);
    };
    EXPECT_EQ(runTask(NotificationSync::calistir(session, notifications, {}, base(), onNew)), 5);
    // One call for the whole batch: eight ids handed on, though only five were shown.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (std::vector<qint64>{11, 12, 13, 14, 15, 16, 17, 18}));
    // a poll that finds nothing new hands nothing on
    EXPECT_EQ(runTask(NotificationSync::calistir(session, notifications, {}, base(), onNew)), 0);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(NotificationSyncTest, SwitchedOffSignedOutOrUnreachableShowsNothing)
{
    runTask(session->setPushEnabled(false));
    EXPECT_EQ(poll(), 0);
    // Switched off means that the server is not even asked.
    EXPECT_TRUE(server.requestsTo("/api/notifications").empty());
    runTask(session->setPushEnabled(true));

    server.goOffline();
    EXPECT_EQ(poll(), 0);
    // A failed poll leaves the id where it was, so what it missed is still new to a later one.
    EXPECT_EQ(session->lastNotificationId(), 0);
    server.goOnline();

    // Without the stored sign-in the poll ends with nothing, although the server is back and still
    // holds eight unread notifications.
    secrets->items.clear();
    EXPECT_EQ(poll(), 0);
    EXPECT_TRUE(fake.sent.isEmpty());
}

// A Qt message handler is a plain function and cannot capture, so the list it fills is reached
// through this pointer; null means that nothing is kept.
QStringList *g_warnings = nullptr;

void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg && g_warnings)
        g_warnings->append(message);
}

TEST_F(NotificationSyncTest, WithoutADesktopServiceSaysSoOnceAndKeepsAskingTheServer)
{
    // The program's side of a bus on which nobody offers the notification service.
    PrivateBus bare;
    auto unserved = std::make_shared<DbusLocalNotifications>(bare.connect(u"program"_s));
    auto pollBare = [&] { return runTask(NotificationSync::calistir(session, unserved, {}, base())); };
    QStringList warnings;
    g_warnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);

    EXPECT_EQ(pollBare(), 0);
    // Nothing could be shown, yet the id moves on to 18; the loop below relies on it, asking after
    // 18 for 19 and after 19 for 20.
    EXPECT_EQ(session->lastNotificationId(), 18);
    for (int id = 19; id <= 20; ++id) {
        SCOPED_TRACE(id);
        server.withOffice([id](fake::DemoOffice &o) {
            fake::OJson n;
            n["id"] = id;
            n["_userId"] = 1;
            n["type"] = "Yorum";
            n["title"] = "Bildirim " + std::to_string(id);
            n["body"] = "Gövde";
            n["isRead"] = false;
            n["createdAt"] = fake::isoFromNow(0);
            o.notifications.push_back(n);
        });
        EXPECT_EQ(pollBare(), 0);
        EXPECT_NE(server.requestsTo("/api/notifications").back().rawQuery.find("afterId=" + std::to_string(id - 1)),
                  std::string::npos);
        EXPECT_EQ(session->lastNotificationId(), id);
    }
    // Handler and pointer are put back before the checks, while the local list they use still
    // exists.
    qInstallMessageHandler(previous);
    g_warnings = nullptr;
    // One warning for three polls; a missing desktop service must not be reported as a failed poll
    // either.
    EXPECT_EQ(warnings.filter(u"Masaüstü bildirimi gösterilemiyor"_s).size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.filter(u"Bildirim yoklaması başarısız"_s).isEmpty());
    // The first poll and the two of the loop.
    EXPECT_EQ(server.requestsTo("/api/notifications").size(), 3u);
}

// The ids are added one by one and never cleared, so each step shows the new one beating those
// before it: document over work item over case, and the general list when none is set.
TEST(NotificationRoute, FirstMatchWins)
{
    AppNotification n;
    EXPECT_EQ(NotificationSync::yolBul(n), u"/notifications");
    n.caseId = 3;
    EXPECT_EQ(NotificationSync::yolBul(n), u"/cases/3");
    n.workItemId = 7;
    EXPECT_EQ(NotificationSync::yolBul(n), u"/work/7");
    n.documentId = 9;
    EXPECT_EQ(NotificationSync::yolBul(n), u"/documents/9");
}

} // namespace

/*
 * Exercises the desktop notification adapter against a fake notification service on a private bus,
 * so no real desktop takes part. The fixture registers the fake on one connection and each test
 * gives the adapter another, so calls and signals cross the bus and clicks have to be waited for.
 * The second test takes the service name away, then the bus itself, to see each call fail at once.
 */
#include "app/core/app_error.h"
#include "host/platform/dbus_local_notifications.h"
#include "tests/support/private_bus.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class LocalNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        service = bus.connect(u"servis"_s);
        ASSERT_TRUE(registerFakeNotifications(service, &fake));
    }
    PrivateBus bus;
    // QDBusConnection has no default constructor, so the member needs some name until SetUp
    // assigns the real connection.
    QDBusConnection service{QString()};
    FakeNotifications fake;
};

TEST_F(LocalNotificationsTest, ShowsPreparesOnceAndHandsTheClickedRoute)
{
    DbusLocalNotifications n(bus.connect(u"program"_s));
    runTask(n.goster(41, u"Duruşma hatırlatması"_s, u"<b>Yarın</b> 09:30 & salon 3"_s, u"/cases/1001"_s));
    // goster has already prepared by now, so this call must find the work done and leave the count
    // at 1.
    runTask(n.hazirla());
    EXPECT_EQ(n.preparations(), 1);
    ASSERT_EQ(fake.sent.size(), 1);
    EXPECT_EQ(fake.sent[0].app, u"Kovnel");
    EXPECT_EQ(fake.sent[0].summary, u"Duruşma hatırlatması");
    EXPECT_EQ(fake.sent[0].body, u"&lt;b&gt;Yarın&lt;/b&gt; 09:30 &amp; salon 3");
    EXPECT_EQ(fake.sent[0].actions, (QStringList{u"default"_s, u"Aç"_s}));

    runTask(n.goster(42, u"Yorum"_s, u"Bir yorum"_s, QString()));
    // The fake numbers notifications from 1 in the order shown, so 2 stands for our 42 and 1 for
    // our 41.
    Q_EMIT fake.ActionInvoked(2, u"default"_s); // no route: nothing to open
    Q_EMIT fake.ActionInvoked(1, u"default"_s);
    ASSERT_TRUE(waitUntil([&] { return n.dokunulan().has_value(); }));
    EXPECT_EQ(n.dokunulan(), u"/cases/1001"_s);

    // the same server notification again replaces the shown one
    runTask(n.goster(41, u"Duruşma hatırlatması"_s, u"güncel"_s, u"/cases/1001"_s));
    EXPECT_EQ(fake.sent.back().replaces, 1u);

    EXPECT_TRUE(runTask(n.izinIste()));
    runTask(n.hepsiniKaldir());
    // Three were sent but the last one reused server id 1, so only two are left to close.
    EXPECT_EQ(fake.closed.size(), 2);
}

TEST_F(LocalNotificationsTest, NoServiceFailsFast)
{
    service.unregisterService(u"org.freedesktop.Notifications"_s);
    // With a call time-out far beyond runTask's own limit, only failing at once passes.
    DbusLocalNotifications n(bus.connect(u"program"_s), std::chrono::minutes(10));
    EXPECT_THROW(runTask(n.hazirla()), AppError);
    EXPECT_FALSE(runTask(n.izinIste()));
    EXPECT_THROW(runTask(n.goster(1, u"a"_s, u"b"_s, u"/"_s)), AppError);
    EXPECT_FALSE(n.isPrepared());

    DbusLocalNotifications noBus(QDBusConnection::connectToBus(u"unix:path=/nonexistent/kovnel"_s, u"yok"_s));
    EXPECT_THROW(runTask(noBus.hazirla()), AppError);
}

} // namespace

#include "app/core/ui/adaptive_color.h"
#include "app/data/session_providers.h"
#include "app/pelvoro_app.h"
#include "app/router_provider.h"
#include "host/platform/dbus_local_notifications.h"
#include "tests/data/api_fixture.h"
#include "tests/support/private_bus.h"

#include <QApplication>
#include <QCoroFuture>
#include <QPromise>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class PelvoroAppTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        qputenv("KOVNEL_SERVER_URL", server.baseUrl().c_str());
        ASSERT_FALSE(bus.address().isEmpty());
        service = bus.connect(u"servis"_s);
        ASSERT_TRUE(registerFakeNotifications(service, &fake));
        notifications = std::make_shared<DbusLocalNotifications>(bus.connect(u"program"_s));
        container.overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container.overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
        container.overrideWith(localNotificationsProvider, notifications);
        PelvoroApp::Options options;
        options.pollInterval = 60ms;
        options.poll = [this](std::shared_ptr<SessionStore>) { return countPoll(); };
        app = std::make_unique<PelvoroApp>(container, nullptr, options);
        container.read(routerProvider); // the router follows the sign-in state from the start
    }
    void TearDown() override
    {
        app.reset();
        qunsetenv("KOVNEL_SERVER_URL");
    }
    QCoro::Task<int> countPoll()
    {
        ++polls;
        if (holdPolls) {
            ++openPolls;
            co_await release->future();
            --openPolls;
        }
        co_return 0;
    }
    QString location() { return container.read(routerProvider)->location(); }

    PrivateBus bus;
    QDBusConnection service{QString()};
    FakeNotifications fake;
    std::shared_ptr<LocalNotifications> notifications;
    ProviderContainer container;
    std::unique_ptr<PelvoroApp> app;
    int polls = 0;
    // A poll held open until the test releases it, as a server that answers slowly keeps it.
    bool holdPolls = false;
    int openPolls = 0;
    std::shared_ptr<QPromise<void>> release = std::make_shared<QPromise<void>>();
};

TEST_F(PelvoroAppTest, RestoreAtStartThenThePollRunsOnlyWhileSignedInAndInFront)
{
    signIn(1);
    app->start();
    EXPECT_EQ(location(), u"/splash?next=%2F");
    ASSERT_TRUE(waitUntil([&] { return location() == u"/"; }));
    EXPECT_TRUE(app->pollTimerActive());
    ASSERT_TRUE(waitUntil([&] { return polls >= 3; })); // one at once, then the timer
    app->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(app->pollTimerActive());
    const int before = polls;
    // What must not happen is a poll while in the background: a timer of the poll's interval,
    // started now, ticks three times after a running poll timer would have ticked.
    int ticks = 0;
    QTimer witness;
    witness.setInterval(app->pollTimer().interval());
    QObject::connect(&witness, &QTimer::timeout, [&] { ++ticks; });
    witness.start();
    ASSERT_TRUE(waitUntil([&] { return ticks >= 3; }));
    EXPECT_EQ(polls, before);
    app->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(app->pollTimerActive());
    ASSERT_TRUE(waitUntil([&] { return polls > before; }));

    runTask(container.read(authControllerProvider)->signOut());
    EXPECT_FALSE(app->pollTimerActive());
    EXPECT_EQ(location(), u"/login");
}

TEST_F(PelvoroAppTest, APollStillOpenIsNotStartedAgain)
{
    holdPolls = true;
    release->start();
    signIn(1);
    app->start();
    ASSERT_TRUE(waitUntil([&] { return openPolls == 1; }));
    // What must not happen is a second poll while the first is open: the timer ticks on, and
    // each tick reaches the program before this count, so three ticks had every chance to.
    int ticks = 0;
    QObject counter;
    QObject::connect(&app->pollTimer(), &QTimer::timeout, &counter, [&] { ++ticks; });
    ASSERT_TRUE(waitUntil([&] { return ticks >= 3; }));
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(openPolls, 1);
    app->applicationStateChanged(Qt::ApplicationActive); // coming to the front polls too
    EXPECT_EQ(polls, 1);

    release->finish();
    ASSERT_TRUE(waitUntil([&] { return openPolls == 0; }));
    holdPolls = false;
    ASSERT_TRUE(waitUntil([&] { return polls >= 3; })); // the timer polls again once it closed
}

TEST_F(PelvoroAppTest, SignOutEmptiesTheOfflineStoreAndRemovesShownNotifications)
{
    signIn(1);
    app->start();
    ASSERT_TRUE(waitUntil([&] { return location() == u"/"; }));
    runTask(notifications->goster(5, u"Başlık"_s, u"Gövde"_s, u"/cases/1001"_s));
    runTask(offline->enqueue(u"{}"_s, u"Yorum: x"_s, u"POST"_s, u"/api/work-items/1/comments"_s));
    runTask(offline->saveResponse(u"k"_s, u"{}"_s));
    runTask(container.read(authControllerProvider)->signOut());
    ASSERT_TRUE(waitUntil([&] { return fake.closed.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return runTask(offline->pendingCount()) == 0; }));
    EXPECT_FALSE(runTask(offline->readResponse(u"k"_s)).has_value());
}

// A comment queued in an earlier run is sent once the program is back and signed in, without
// anyone tapping "Gönder" (nothing was sent in 95 s before).
TEST_F(PelvoroAppTest, WhatWaitsFromAnEarlierRunIsSentAtSignIn)
{
    runTask(offline->enqueue(u"{\"body\":\"Dilekçe taslağı hazır.\"}"_s, u"Yorum: Dilekçe taslağı hazır."_s, u"POST"_s,
                             u"/api/work-items/2000/comments"_s));
    signIn(1);
    app->start();
    ASSERT_TRUE(waitUntil([&] { return runTask(offline->pendingCount()) == 0; }))
        << server.requestsTo("/api/work-items/2000/comments").size() << " sent";
    EXPECT_EQ(server.requestsTo("/api/work-items/2000/comments").size(), 1u);
    EXPECT_EQ(container.read(offlineProvider)->state().pendingCount, 0);
}

TEST_F(PelvoroAppTest, AClickedNotificationOpensItsRouteOnlyWhenSignedIn)
{
    app->start();
    ASSERT_TRUE(waitUntil([&] { return location() == u"/login"; }));
    notifications->setDokunulan(u"/cases/1001"_s);
    EXPECT_FALSE(notifications->dokunulan().has_value()); // consumed, dropped
    EXPECT_EQ(location(), u"/login");

    runTask(container.read(authControllerProvider)->signIn(u"selin@kovnel.test"_s, u"Kovnel2026!"_s));
    ASSERT_TRUE(waitUntil([&] { return location() == u"/"; }));
    notifications->setDokunulan(u"/cases/1001"_s);
    EXPECT_EQ(location(), u"/cases/1001");
    EXPECT_FALSE(notifications->dokunulan().has_value());
}

// Where nothing is stored the restore ends at once; the start screen still gets its frame first.
TEST_F(PelvoroAppTest, TheStartScreenIsPaintedBeforeTheRestoreMovesOn)
{
    struct SplashPaints : QObject {
        std::function<QString()> where;
        QStringList seenAt;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && watched->objectName() == u"splashScreen")
                seenAt << where();
            return false;
        }
    } probe;
    probe.where = [this] { return location(); };
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    QWidget *view = container.read(routerProvider)->view();
    column->addWidget(view);
    const QString sheet = qApp->styleSheet();
    const auto restore = qScopeGuard([&] {
        qApp->removeEventFilter(&probe);
        view->setParent(nullptr); // the view belongs to the router
        app.reset();
        qApp->setStyleSheet(sheet);
    });
    qApp->installEventFilter(&probe);
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Showing the window paints the start screen once; only the frames after the start count.
    ASSERT_TRUE(waitUntil([&] { return !probe.seenAt.isEmpty(); }));
    probe.seenAt.clear();
    app = std::make_unique<PelvoroApp>(container, qApp, PelvoroApp::Options{});
    app->start();
    EXPECT_TRUE(probe.seenAt.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return location().startsWith(u"/login"); }));
    ASSERT_FALSE(probe.seenAt.isEmpty());
    EXPECT_TRUE(probe.seenAt.constFirst().startsWith(u"/splash")) << probe.seenAt.join(u", ").toStdString();
}

TEST_F(PelvoroAppTest, AppearanceFollowsTheModeAndTheSystem)
{
    app->start();
    EXPECT_FALSE(app->isDark());
    app->setSystemDark(true);
    EXPECT_TRUE(app->isDark());
    EXPECT_TRUE(AdaptiveColor::darkMode);
    runTask(container.read(themeModeProvider)->set(ThemeMode::light));
    EXPECT_FALSE(app->isDark());
    EXPECT_EQ(session->themeMode(), u"light");
    runTask(container.read(themeModeProvider)->set(ThemeMode::system));
    EXPECT_TRUE(app->isDark());
    app->setSystemDark(false);
    EXPECT_FALSE(AdaptiveColor::darkMode);
}

} // namespace

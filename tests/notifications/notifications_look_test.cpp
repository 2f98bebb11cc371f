// Not a test: writes what the notifications screen shows, for a person to look at. Runs only
// when KOVNEL_BILDIRIM_SHOTS names a folder (KOVNEL_BILDIRIM_DARK=1 for the dark theme).

#include "app/core/ui/app_theme.h"
#include "app/data/home_providers.h"
#include "app/features/notifications/notifications_screen.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/demo_office.h"

#include <QApplication>
#include <QDir>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class NotificationsLook : public ScreenFixture {
protected:
    // GTEST_SKIP returns from this method only, so with no folder named the base fixture's SetUp
    // is passed over, while TearDown still runs.
    void SetUp() override
    {
        folder = qEnvironmentVariable("KOVNEL_BILDIRIM_SHOTS");
        if (folder.isEmpty())
            GTEST_SKIP() << "KOVNEL_BILDIRIM_SHOTS is not set";
        dark = qEnvironmentVariable("KOVNEL_BILDIRIM_DARK") == u"1";
        AppTheme::applyMode(*qApp, dark);
        QDir().mkpath(folder);
        ScreenFixture::SetUp();
    }
    void TearDown() override
    {
        // The theme belongs to the application, which outlives this test, so light is put back for
        // whatever runs next in the process. A skipped run never changed it.
        if (!folder.isEmpty())
            AppTheme::applyMode(*qApp, false);
        ScreenFixture::TearDown();
    }
    void openAt(int width)
    {
        invalidateNotifications(*container);
        std::vector<RouteDef> pages{
            {u"/notifications"_s, [this](const RouteState &) { return new NotificationsScreen(*container); }}};
        start(1, [](const RouteState &) { return new QLabel(u"ana"_s); }, width, false, pages, 700);
        router->push(u"/notifications"_s);
        settle();
    }
    void shot(const QString &name)
    {
        QTest::qWait(250);
        // The theme is part of the name, so a light and a dark run can share a folder:
        // bildirimler_1280 is saved as bildirimler_1280_dark.png in the dark run.
        window->grab().save(folder + u'/' + name + (dark ? u"_dark"_s : u"_light"_s) + u".png"_s);
    }
    QString folder;
    bool dark = false;
};

TEST_F(NotificationsLook, FilledEmptyAndFailing)
{
    for (const int width : {1280, 700}) {
        const QString w = QString::number(width);
        openAt(width);
        ASSERT_TRUE(waitUntil([&] { return container->read(notificationsProvider).isData(); }));
        shot(u"bildirimler_"_s + w);
        window.reset();
        router.reset();
    }
    server.setFault("GET", "/api/notifications", fake::Fault{.status = 500, .body = R"({"title":"Sunucu hatası"})"});
    openAt(1280);
    ASSERT_TRUE(waitVisible(u"bildirimler.hata"_s));
    shot(u"bildirimler_hata"_s);
    window.reset();
    router.reset();
    // With the fault still set, the last opening would show the error view again and the wait for
    // the empty one would fail.
    server.clearFaults();
    // Only the notifications of user 1 go, the user openAt starts with; those of other users stay
    // in the office.
    server.withOffice([](fake::DemoOffice &o) { std::erase_if(o.notifications, [](const auto &n) { return n["_userId"] == 1; }); });
    openAt(700);
    ASSERT_TRUE(waitVisible(u"bildirimler.bos"_s));
    shot(u"bildirimler_bos"_s);
}

} // namespace

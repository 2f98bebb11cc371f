// Not a test: writes what the home page shows, for a person to look at. Runs only when
// KOVNEL_PANO_SHOTS names a folder (KOVNEL_PANO_DARK=1 for the dark theme).

#include "app/core/ui/app_theme.h"
#include "app/data/home_providers.h"
#include "app/features/dashboard/dashboard_screen.h"
#include "app/features/guncelleme/guncelleme.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/demo_office.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Opens the dashboard over the fake office for several users and widths and saves what the window
// shows as PNG files. SetUp reads the target folder and theme from the environment, openAt builds
// the page and lets it settle, and shot grabs it. A non-empty folder also marks that the theme was
// touched, which TearDown relies on.
class DashboardLook : public ScreenFixture {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("KOVNEL_PANO_SHOTS");
        // The skip leaves SetUp before the theme and the base fixture are touched, but TearDown
        // still runs, hence its own check of the folder.
        if (folder.isEmpty())
            GTEST_SKIP() << "KOVNEL_PANO_SHOTS is not set";
        dark = qEnvironmentVariable("KOVNEL_PANO_DARK") == u"1";
        AppTheme::applyMode(*qApp, dark);
        // Saving a pixmap does not create folders, so the path is made first.
        QDir().mkpath(folder);
        ScreenFixture::SetUp();
        container->overrideWith(guncellemeRozetiProvider, true);
    }
    void TearDown() override
    {
        if (!folder.isEmpty())
            AppTheme::applyMode(*qApp, false);
        ScreenFixture::TearDown();
    }
    // The window at `width`; from 1000 on a 272 px stand-in of the sidebar takes its place.
    void openAt(long long user, int width)
    {
        start(user, [this](const RouteState &) { return new DashboardScreen(*container); }, width, width >= 1000, {}, 860);
        // Waits for the end of loading, not for data, so the failure pictures get past it too. The
        // pause after it gives the rest of the page, such as the separately requested lawyers'
        // figures, time to arrive.
        waitUntil([&] { return !container->read(dashboardProvider).isLoading(); });
        QTest::qWait(600);
    }
    void shot(const QString &name)
    {
        window->grab().save(folder + u'/' + name + (dark ? u"_dark"_s : u"_light"_s) + u".png"_s);
        // and the rest of the page below
        if (auto *scroll = window->findChild<QScrollArea *>(u"pano.kaydirma"_s)) {
            // The scroll bar stops at its maximum, so on a short page the second picture overlaps
            // the first.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + 700);
            QTest::qWait(100);
            window->grab().save(folder + u'/' + name + u"_alt"_s + (dark ? u"_dark"_s : u"_light"_s) + u".png"_s);
        }
    }
    QString folder;
    bool dark = false;
};

TEST_F(DashboardLook, RolesWidthsAndFailure)
{
    // Matched as part of the picture's name: "pano_2" takes user 2 at all three widths, "1000"
    // every user at that width.
    const QString only = qEnvironmentVariable("KOVNEL_PANO_ONLY");
    for (const long long user : {1, 2, 3})
        for (const int width : {1280, 1000, 700}) {
            const QString name = u"pano_"_s + QString::number(user) + u"_"_s + QString::number(width);
            if (!only.isEmpty() && !name.contains(only))
                continue;
            openAt(user, width);
            shot(name);
            window.reset();
            router.reset();
            // Drops the loaded record so the next page asks the server again instead of starting
            // from this one.
            container->invalidate(dashboardProvider);
        }
    // Here the test is reversed: the filter must be part of "pano_hata", so "hata" gives all the
    // failure pictures and "1280" ends the test.
    if (!only.isEmpty() && !QStringLiteral("pano_hata").contains(only))
        return;
    // the lawyers' figures failing alone, then the whole record
    server.setFault("GET", "/api/dashboard/lawyers", fake::Fault{.status = 500, .body = R"({"title":"Sunucu hatası"})"});
    openAt(1, 1280);
    shot(u"pano_hata_avukatlar_1280"_s);
    window.reset();
    router.reset();
    server.setFault("GET", "/api/dashboard", fake::Fault{.status = 500, .body = R"({"title":"Sunucu hatası"})"});
    openAt(1, 1280);
    shot(u"pano_hata_1280"_s);
    window.reset();
    router.reset();
    openAt(1, 700);
    shot(u"pano_hata_700"_s);
}

} // namespace

// Not a test: writes what the court screens show, for a person to look at. Runs only when
// KOVNEL_COURT_SHOTS names a folder (KOVNEL_COURT_DARK=1 for the dark theme).

#include "app/core/ui/app_theme.h"
#include "app/core/ui/file_dialogs.h"
#include "app/features/courtsync/screens/court_import.h"
#include "app/features/home/page_frames.h"
#include "tests/courtsync_screens/court_screen_fixture.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Each test brings the screens into one state after another and saves a picture of each. Nothing
// compares the pictures; the assertions only make sure the wanted state is on screen before it is
// grabbed.
class CourtLook : public CourtScreenFixture {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("KOVNEL_COURT_SHOTS");
        // GTEST_SKIP leaves SetUp at once, so the base SetUp does not run and neither does the
        // test body.
        if (folder.isEmpty())
            GTEST_SKIP() << "KOVNEL_COURT_SHOTS is not set";
        dark = qEnvironmentVariable("KOVNEL_COURT_DARK") == u"1";
        // Set before the base SetUp and before a page is built, so that the widgets are created
        // under the chosen theme.
        AppTheme::applyMode(*qApp, dark);
        QDir().mkpath(folder);
        CourtScreenFixture::SetUp();
    }
    void TearDown() override
    {
        // gtest calls TearDown after a skipped SetUp too. The folder tells the cases apart: the
        // theme was touched only when one is set, and light is put back so that later tests in the
        // same process do not inherit the dark one.
        if (!folder.isEmpty())
            AppTheme::applyMode(*qApp, false);
        CourtScreenFixture::TearDown();
    }
    void shot(QWidget *w, const QString &name)
    {
        // Lets the event loop run, so that pending layouts and paints are done before the grab.
        QTest::qWait(120);
        // The theme goes into the file name, so a light and a dark run can share a folder:
        // "court_1280_top" becomes court_1280_top_dark.png.
        w->grab().save(folder + u'/' + name + (dark ? u"_dark"_s : u"_light"_s) + u".png"_s);
    }
    QString folder;
    bool dark = false;
};

TEST_F(CourtLook, CourtScreen)
{
    // One width on each side of the 1000 px at which openCourt() changes the flag it hands to
    // start().
    for (const int width : {1280, 700}) {
        const QString w = QString::number(width);
        demo([](fake::CourtSyncDemo &d) { return d.lastSyncAt = fake::isoFromNow(-125); });
        openCourt(1, width, 900);
        ASSERT_TRUE(listSettled());
        shot(window.get(), u"court_"_s + w + u"_top"_s);
        QScrollBar *bar = court()->scrollArea()->verticalScrollBar();
        for (int step = 1; step <= 4; ++step) {
            // The steps stand at 520, 1280, 2040 and 2800. The scroll bar cuts a value beyond its
            // maximum down to the maximum.
            bar->setValue(520 + (step - 1) * 760);
            shot(window.get(), u"court_"_s + w + u"_list"_s + QString::number(step));
        }
        bar->setValue(0);
        // The link sheet over an unmatched event.
        click(u"filter:unmatched"_s);
        ASSERT_TRUE(listSettled());
        // listSettled() accepts an empty list as well, so front() relies on the demo data holding
        // unmatched events.
        tap(tiles().front());
        if (QDialog *sheet = waitDialog(u"casePicker"_s)) {
            shot(window.get(), u"court_"_s + w + u"_unmatched"_s);
            shot(sheet, u"sheet_"_s + w);
            sheet->reject();
        }
        click(u"filter:all"_s);
        ASSERT_TRUE(listSettled());
        // The next width opens its own window and router; the container and the server data stay.
        window.reset();
        router.reset();
    }
    // Stale, empty and failing.
    demo([](fake::CourtSyncDemo &d) {
        // The offset is in minutes: 60 * 24 * 6 = 8640, which the card must show as "6 gün önce".
        // With the "Karar" events gone too, that filter has nothing to list.
        d.lastSyncAt = fake::isoFromNow(-60LL * 24 * 6);
        std::erase_if(d.events, [](const auto &e) { return e["type"] == "Karar"; });
        return 0;
    });
    openCourt(1, 1280, 900);
    // The container served the windows of the loop above, so what it loaded for them is dropped
    // before the changed demo data is looked at.
    invalidateCourtSyncData(*container);
    click(u"filter:karar"_s);
    ASSERT_TRUE(waitVisible(u"courtListEmpty"_s));
    ASSERT_TRUE(waitUntil([&] { return textOf(u"uyapCardAgo"_s) == u"6 gün önce"; }));
    shot(window.get(), u"court_1280_empty_stale"_s);
    server.setFault("GET", "/api/court-events", {.status = 503, .body = R"({"title":"Sunucuya ulaşılamıyor."})"});
    server.setFault("GET", "/api/court-sync/status", {.status = 503, .body = R"({"title":"Sunucuya ulaşılamıyor."})"});
    // Both endpoints fail by now, so this reload puts the error into the list and the card alike.
    // Only the list's error is waited for.
    invalidateCourtSyncData(*container);
    ASSERT_TRUE(waitVisible(u"courtListError"_s));
    shot(window.get(), u"court_1280_error"_s);
}

TEST_F(CourtLook, BridgesAndDialogs)
{
    for (const int width : {1280, 700}) {
        openBridges(1, width);
        // openBridges() waits just for the skeletons to go; the header shows that the runs are
        // there to be photographed.
        ASSERT_TRUE(waitVisible(u"bridgeRunsHeader"_s));
        shot(window.get(), u"bridges_"_s + QString::number(width));
        window.reset();
        router.reset();
    }
    openBridges(1, 1280);
    ASSERT_TRUE(waitVisible(u"bridgeRunsHeader"_s));
    click(u"bridgeAdd"_s);
    QDialog *sheet = waitDialog(u"bridgeSheet"_s);
    ASSERT_NE(sheet, nullptr);
    // Chooses the user the new bridge belongs to before the form is sent; the key dialog comes
    // only after the submit.
    sheet->findChild<Tappable *>(u"bridgeUser:2"_s)->tap();
    shot(sheet, u"bridge_form"_s);
    QTest::mouseClick(sheet->findChild<QPushButton *>(u"bridgeSubmit"_s), Qt::LeftButton);
    QDialog *key = waitDialog(u"bridgeToken"_s);
    ASSERT_NE(key, nullptr);
    shot(key, u"bridge_key"_s);
    key->accept();

    demo([](fake::CourtSyncDemo &d) { d.bridges.clear(); return 0; });
    // The page does not notice a change made on the server, so the accounts have to be loaded
    // again.
    container->invalidate(courtSyncAccountsProvider);
    ASSERT_TRUE(waitVisible(u"bridgeEmpty"_s));
    shot(window.get(), u"bridges_empty"_s);

    // Filled in by hand, so the dialog can be shown without an import.
    CourtSyncResult result{.filesSeen = 22, .eventsCreated = 9, .eventsUpdated = 3, .hearingsCreated = 2,
                           .unmatchedFiles = 4,
                           .warnings = {u"Eşleşmeyen dosya: Kartal 2. Asliye Hukuk Mahkemesi 2024/877 E."_s,
                                        u"Eşleşmeyen dosya: Antalya 1. İş Mahkemesi 2024/881 E."_s}};
    QDialog *dialog = makeCourtImportResultDialog(window.get(), result);
    dialog->show();
    shot(dialog, u"import_result"_s);
    delete dialog;
    CourtImportProgress progress(window.get(), u"uyap_dokum_aralik_2026_tum_dosyalar_ve_durusmalar.csv"_s);
    progress.show();
    progress.setFraction(0.42);
    shot(&progress, u"import_progress"_s);
}

// The two pages inside the home shell's own frames, with the real sidebar.
TEST_F(CourtLook, FramedPages)
{
    for (const int width : {1280, 700}) {
        const QString w = QString::number(width);
        // Calls start() directly because openCourt() would show the bare screen, without the
        // frame.
        start(1, [this](const RouteState &) {
            return homePageFrames(*container).secondary(u"UYAP"_s, u"UYAP ve e-Tebligat"_s, new CourtSyncScreen(*container));
        }, width, false, courtPages(), 860);
        // The current page is the frame here, not a CourtSyncScreen, so court() and tiles() would
        // find nothing; the tiles are looked up among its descendants.
        ASSERT_TRUE(waitUntil([&] { return !router->currentPage()->findChildren<CourtEventTile *>().isEmpty(); }));
        shot(window.get(), u"framed_uyap_"_s + w);
        window.reset();
        router.reset();
        start(1, [this](const RouteState &) {
            return homePageFrames(*container).card(QString(), 900, new BridgeListScreen(*container));
        }, width, false, courtPages(), 860);
        ASSERT_TRUE(waitUntil([&] { return !router->currentPage()->findChildren<QWidget *>(u"run"_s).isEmpty(); }));
        shot(window.get(), u"framed_bridges_"_s + w);
        window.reset();
        router.reset();
    }
}

} // namespace

// Pictures of the Gazette screens for a person to look at: KOVNEL_GAZETE_EKRAN=<folder> under a
// display (QT_QPA_PLATFORM=xcb, e.g. Xvfb); skipped otherwise.

#include "app/core/ui/app_theme.h"
#include "app/features/gazete/resmi_gazete.h"
#include "app/widgets/kit_rows.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/routes.h"

#include <QApplication>
#include <QScreen>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Walks the gazette page through its states with a running fake server and saves a picture of
// each, once per theme and window width. The test makes no assertions: the helpers tap and wait,
// and the files are the result. Each picture starts from the state the previous steps left, so the
// order of taps, route changes and snaps matters.
class GazetteScreenShots : public ScreenFixture {
protected:
    void snap(const QString &out, const QString &what, bool dark, int width)
    {
        // At least 400 ms of event handling, so that pending layout and painting reach the display
        // before the grab.
        for (int i = 0; i < 40; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
        // The grab takes the screen, not the widget, so anything lying over the window ends up in
        // the picture. Light theme at 1280 gives "bugun-acik-1280.png".
        QGuiApplication::primaryScreen()
            ->grabWindow(0)
            .copy(0, 0, width, 900)
            .save(u"%1/%2-%3-%4.png"_s.arg(out, what, dark ? u"koyu"_s : u"acik"_s).arg(width));
    }
    void openRow(const QString &subtitle)
    {
        // Rows are numbered from 0 without gaps; the first missing number ends the search, and
        // nothing is opened.
        for (int i = 0;; ++i) {
            auto *row = find<AppRow>(u"gazeteKalem:"_s + QString::number(i));
            if (!row)
                return;
            if (row->subtitleText() && row->subtitleText()->text() == subtitle) {
                row->tap();
                waitUntil([&] { return visible(u"gazeteMetin"_s) || visible(u"gazeteTarama"_s); });
                return;
            }
        }
    }
    void tapTool(const QString &name)
    {
        if (auto *b = find<Tappable>(name))
            b->tap();
        // The old cover may still be visible right after the tap and would satisfy the wait below
        // at once.
        settle();
        waitUntil([&] { return visible(u"gazeteKapak"_s) || visible(u"gazeteHata"_s); });
    }
};

TEST_F(GazetteScreenShots, Goruntuler)
{
    const QString out = qEnvironmentVariable("KOVNEL_GAZETE_EKRAN");
    if (out.isEmpty())
        GTEST_SKIP() << "KOVNEL_GAZETE_EKRAN not set";
    dialogs.reset();
    for (bool dark : {false, true}) {
        AppTheme::applyMode(*qApp, dark);
        for (int width : {1280, 700}) {
            const bool wide = width >= 1000;
            start(1, [this](const RouteState &) { return new ResmiGazeteScreen(*container); }, width, wide,
                  {{u"/resmi-gazete/metin"_s, [this](const RouteState &s) -> QWidget * {
                        const auto *k = s.extraAs<ResmiGazeteKalem>();
                        return new ResmiGazeteMetinScreen(*container, k ? *k : ResmiGazeteKalem{});
                    }}},
                  760);
            // snap() cuts its picture from the top left corner of the screen.
            window->move(0, 0);
            waitUntil([&] { return visible(u"gazeteKapak"_s); });
            snap(out, u"bugun"_s, dark, width);
            openRow(u"Yönetmelik"_s);
            snap(out, u"metin"_s, dark, width);
            router->go(u"/"_s);
            waitUntil([&] { return visible(u"gazeteKapak"_s); });
            tapTool(u"gazeteOnceki"_s);
            snap(out, u"dun"_s, dark, width);
            openRow(u"Anayasa mahkemesi kararı"_s);
            if (!visible(u"gazeteTarama"_s)) { // scanned on every other day
                router->go(u"/"_s);
                waitUntil([&] { return visible(u"gazeteKapak"_s); });
                tapTool(u"gazeteOnceki"_s);
                openRow(u"Anayasa mahkemesi kararı"_s);
            }
            snap(out, u"tarama"_s, dark, width);
            router->go(u"/"_s);
            waitUntil([&] { return visible(u"gazeteKapak"_s); });
            for (int i = 0; i < 5; ++i)
                tapTool(u"gazeteOnceki"_s);
            snap(out, u"bos"_s, dark, width);
            // Set before the tap, because the tap sends the request that has to fail.
            fake::gazeteArizasi(1);
            tapTool(u"gazeteOnceki"_s);
            snap(out, u"hata"_s, dark, width);
            window.reset();
            router.reset();
        }
    }
    // The theme belongs to the application and the loop ends on dark, which later tests in this
    // process would inherit.
    AppTheme::applyMode(*qApp, false);
}

} // namespace

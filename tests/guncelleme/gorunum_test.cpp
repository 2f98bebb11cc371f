/*
 * Takes a user through a required update, an optional one and one that cannot be installed, and
 * measures the widgets at each stop. One test repeats the whole walk for four pairs of width and
 * colour mode. The store, server, platform and sign-in are shared by all rounds, so each part has
 * to undo or reset what the part before it left. At each stop of the layer denetle measures and
 * has kaydet save the picture; the version row is only saved.
 */
#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/dialogs.h"
#include "app/features/guncelleme/guncelleme_ekrani.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_rows.h"
#include "tests/guncelleme/update_fixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The update page, the snackbar and the version row in the states a user meets, at a wide and a
// narrow window, light and dark: the page's column stays centred and at most 340 px wide, nothing
// is wider than the window, and buttons are not cut. With KOVNEL_GORUNTU set to a folder, every
// view is also saved there as a PNG to be looked at.
class ViewTest : public UpdateFixture {
protected:
    void TearDown() override
    {
        // The flag is static and the theme belongs to the application, so both would outlast this
        // test and colour the next one.
        AdaptiveColor::darkMode = false;
        AppTheme::applyMode(*qApp, false);
        container.reset();
        UpdateFixture::TearDown();
    }

    void kaydet(QWidget *w, const QString &ad)
    {
        const QString klasor = qEnvironmentVariable("KOVNEL_GORUNTU");
        if (klasor.isEmpty())
            return;
        QDir().mkpath(klasor);
        w->grab().save(klasor + u'/' + ad + u".png"_s);
    }

    void denetle(GuncellemeKatmani &katman, const QString &ad)
    {
        SCOPED_TRACE(ad.toStdString());
        // Qt delivers layout changes as posted events; measured before they run, the buttons could
        // still have their old sizes.
        flushQueued();
        kaydet(&katman, ad);
        if (GuncellemeEkrani *ekran = katman.ekran()) {
            for (QPushButton *b : ekran->findChildren<QPushButton *>()) {
                if (!b->isVisibleTo(ekran))
                    continue;
                // A button's own position is relative to its parent, so it is mapped to the layer
                // before it is compared with the layer's rectangle.
                const QRect r(b->mapTo(&katman, QPoint(0, 0)), b->size());
                EXPECT_TRUE(katman.rect().contains(r)) << b->objectName().toStdString();
                EXPECT_LE(b->width(), 340);
                // The text's width is a lower limit: a narrower button is sure to cut its label.
                EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();
                const int merkez = r.center().x();
                // The margin is 12 px to either side: in a window 700 px wide the middle is 350,
                // so centres from 338 to 362 pass.
                EXPECT_NEAR(merkez, katman.width() / 2, 12) << b->objectName().toStdString();
            }
        }
        if (QWidget *d = katman.duyuru(); d && d->isVisible()) {
            // geometry() is in the parent's coordinates, so this holds only while the snackbar's
            // parent shares the layer's origin.
            EXPECT_TRUE(katman.rect().contains(d->geometry()));
        }
    }
};

TEST_F(ViewTest, UpdateViewsAtBothWidthsLightAndDark)
{
    const std::vector<std::pair<int, bool>> bicimler{{1280, false}, {700, false}, {1280, true}, {700, true}};
    for (const auto &[genislik, koyu] : bicimler) {
        // Ends each picture's name, as in duyuru-700-koyu.png, so the rounds do not overwrite each
        // other.
        const QString ek = u"-"_s + QString::number(genislik) + (koyu ? u"-koyu"_s : u"-acik"_s);
        // Set before the layer is built, so its widgets are created in the round's colours.
        AdaptiveColor::darkMode = koyu;
        AppTheme::applyMode(*qApp, koyu);
        ScriptedDialogs dialogs;
        container->invalidate(guncellemeProvider);
        container->invalidate(acilisKapisiProvider);
        runTask(depo().temizle());
        server.clearFaults();
        platform->kurmaHatasi.reset();

        auto *sayfa = new QLabel(u"Ana Sayfa"_s);
        sayfa->setAlignment(Qt::AlignCenter);
        GuncellemeKatmani katman(*container, sayfa);
        katman.resize(genislik, 800);
        katman.show();

        // A required update downloading, after the user asked.
        yayinla(42, 42);
        fake::Fault yavas;
        // Keeps the package on its way while the views before and after the click are taken.
        yavas.delayMs = 2500;
        server.setFault("GET", "/guncelleme/paket/linux/kovnel-1.2.0.tar.gz", yavas);
        girisYap();
        ASSERT_TRUE(waitUntil([&] { return katman.gorunum() == LayerView::guncelleme; }));
        denetle(katman, u"zorunlu-hazir-degil"_s + ek);
        QTest::mouseClick(katman.findChild<QPushButton *>(u"guncelleme.guncelle"_s), Qt::LeftButton);
        denetle(katman, u"zorunlu-indiriliyor"_s + ek);
        // Failed, required: no way around.
        platform->kurmaHatasi = u"Uygulamanın klasörüne yazılamıyor."_s;
        // The click has already asked for the installation, so it begins when the download ends
        // and meets the error set above. The limit is longer here because the 2.5 seconds of delay
        // have to pass first.
        ASSERT_TRUE(waitUntil([&] { return guncelleme()->state().is<GuncellemeHatasi>(); }, std::chrono::seconds(10)));
        denetle(katman, u"zorunlu-hata"_s + ek);
        runTask(container->read(authControllerProvider)->signOut());

        // Optional: ready and failed, then the snackbar over the page.
        runTask(depo().temizle());
        server.clearFaults();
        // With 0 in place of 42 the same release is optional.
        yayinla(42, 0);
        container->invalidate(guncellemeProvider);
        girisYap();
        ASSERT_TRUE(waitUntil([&] { return guncelleme()->state().is<GuncellemeHazir>(); }));
        ASSERT_TRUE(waitUntil([&] { return katman.gorunum() == LayerView::guncelleme; }));
        denetle(katman, u"istege-bagli-hazir"_s + ek);
        // kurmaHatasi is still set from the required part, so this installation fails as well.
        QTest::mouseClick(katman.findChild<QPushButton *>(u"guncelleme.guncelle"_s), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return guncelleme()->state().is<GuncellemeHatasi>(); }));
        denetle(katman, u"istege-bagli-hata"_s + ek);
        EXPECT_TRUE(katman.findChild<QPushButton *>(u"guncelleme.devam"_s)->isVisible());
        QTest::mouseClick(katman.findChild<QPushButton *>(u"guncelleme.devam"_s), Qt::LeftButton);
        EXPECT_EQ(katman.gorunum(), LayerView::sayfa);
        platform->kurmaHatasi.reset();
        // The gate is open since "devam", so the update that is ready again is announced by the
        // snackbar and the page stays.
        runTask(guncelleme()->denetle());
        ASSERT_NE(katman.duyuru(), nullptr);
        denetle(katman, u"duyuru"_s + ek);

        // The version row, in a row group on the canvas.
        QWidget tuval;
        tuval.setObjectName(u"tuval"_s);
        // The selector names this one widget, so the background does not spread to the row inside
        // it.
        tuval.setStyleSheet(u"#tuval { background: %1; }"_s.arg(cssColor(AppColors::canvas.resolved())));
        auto *kolon = new QVBoxLayout(&tuval);
        kolon->addWidget(new AppRowGroup({new GuncellemeSatiri(*container)}));
        kolon->addStretch();
        // The canvas follows the round: 520 px for the 1280 window, 360 px for the 700 one.
        tuval.resize(genislik == 1280 ? 520 : 360, 140);
        tuval.show();
        flushQueued();
        kaydet(&tuval, u"satir-hazir"_s + ek);
        runTask(container->read(authControllerProvider)->signOut());

        // An update this copy cannot install: the long message that says what to do instead.
        runTask(depo().temizle());
        container->invalidate(guncellemeProvider);
        container->invalidate(acilisKapisiProvider);
        // Set before sign-in, so the check that sign-in starts already meets it.
        platform->kurulamaz = u"Uygulamanın klasörüne yazılamıyor. Yeni sürümü kurmak için Kovnel'i yazabildiğiniz bir "
                              "klasöre taşıyın ya da bilgisayarın yöneticisinden güncellemesini isteyin."_s;
        girisYap();
        ASSERT_TRUE(waitUntil([&] { return katman.gorunum() == LayerView::guncelleme; }));
        denetle(katman, u"kurulamaz"_s + ek);
        // The start of a round resets kurmaHatasi but not this one; left set, it would spoil the
        // required part of the next round.
        platform->kurulamaz.reset();
        runTask(container->read(authControllerProvider)->signOut());
    }
}

} // namespace

/*
 * Checks what a user sees for each update state: the layer on top, the page's action, the snackbar
 * and the version row. Two table tests call the decision functions directly. The fixture tests
 * drive the providers through sign-in, checks and clicks against the test server, with a fake
 * platform that says which build runs and counts closings. The work is asynchronous, so a test
 * waits with runTask or waitUntil before it reads a result. A check that reads straight after a
 * call states that the change happens within that call.
 */
#include "app/core/ui/dialogs.h"
#include "app/features/guncelleme/guncelleme_ekrani.h"
#include "app/widgets/kit_base.h"
#include "tests/guncelleme/update_fixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The flag defaults to an optional update, so only rows about required ones name it.
GuncellemeDurumu ekranHali(GuncellemeDurumu::State h, bool zorunlu = false) { return GuncellemeDurumu{std::move(h), zorunlu}; }

// The rows fix an order of precedence. Signed out gives the page even for a required update;
// signed in, a required update wins over whatever the gate says; only then does the gate decide.
// The gate alone is not enough for the update page: with A::guncelleme an optional ready update
// gives K::guncelleme, but Guncel gives K::sayfa.
TEST(GuncellemeKararlari, TheLayerShows)
{
    using K = LayerView;
    using A = AcilisKapisi;
    struct Case {
        bool girisli;
        GuncellemeDurumu durum;
        A kapi;
        K expected;
    };
    const std::vector<Case> cases{
        {false, ekranHali(GuncellemeHazir{u"2"_s}, true), A::guncelleme, K::sayfa},
        {true, ekranHali(GuncellemeIndiriliyor{u"2"_s, 0.3}, true), A::acik, K::guncelleme},
        {true, ekranHali(GuncellemeHatasi{u"x"_s}, true), A::denetleniyor, K::guncelleme},
        {true, ekranHali(Guncel{}), A::denetleniyor, K::acilis},
        {true, ekranHali(GuncellemeHazir{u"2"_s}), A::denetleniyor, K::acilis},
        {true, ekranHali(GuncellemeHazir{u"2"_s}), A::guncelleme, K::guncelleme},
        {true, ekranHali(Guncel{}), A::guncelleme, K::sayfa},
        {true, ekranHali(GuncellemeHazir{u"2"_s}), A::acik, K::sayfa},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The rows have no names, so a failure is found by its index, counted from zero: trace 3
        // is the first row with Guncel.
        SCOPED_TRACE(i);
        EXPECT_EQ(katmanKarari(cases[i].girisli, cases[i].durum, cases[i].kapi), cases[i].expected);
    }
}

TEST(GuncellemeKararlari, TheReadySnackbarAndThePageAction)
{
    using A = AcilisKapisi;
    const auto hazir = ekranHali(GuncellemeHazir{u"1.2.0"_s, true});
    // The second argument is the version announced last. Nothing announced yet and an older
    // version both let 1.2.0 through; the same version does not.
    EXPECT_TRUE(hazirDuyurulmali(hazir, std::nullopt, true, A::acik));
    EXPECT_TRUE(hazirDuyurulmali(hazir, u"1.1.0"_s, true, A::acik));
    EXPECT_FALSE(hazirDuyurulmali(hazir, u"1.2.0"_s, true, A::acik)) << "once per version";
    EXPECT_FALSE(hazirDuyurulmali(ekranHali(GuncellemeHazir{u"1.2.0"_s}, true), std::nullopt, true, A::acik)) << "required";
    EXPECT_FALSE(hazirDuyurulmali(hazir, std::nullopt, false, A::acik)) << "signed out";
    // Only an open gate lets the snackbar appear; the opening layer and the update page both keep
    // it back.
    EXPECT_FALSE(hazirDuyurulmali(hazir, std::nullopt, true, A::denetleniyor));
    EXPECT_FALSE(hazirDuyurulmali(hazir, std::nullopt, true, A::guncelleme));
    // A progress of 1 is still a download: the state has to be GuncellemeHazir, however full the
    // bar is.
    EXPECT_FALSE(hazirDuyurulmali(ekranHali(GuncellemeIndiriliyor{u"1.2.0"_s, 1}), std::nullopt, true, A::acik));

    using E = ScreenAction;
    struct Case {
        GuncellemeDurumu durum;
        bool istendi;
        E expected;
    };
    // The flag says whether the user has asked for the update. The same download at 0.5 shows the
    // button before that and the progress after it, and a ready update turns from the button to
    // bekleme. Installing is shown even when nobody asked.
    const std::vector<Case> cases{
        {ekranHali(GuncellemeKuruluyor{u"2"_s}), false, E::kuruluyor},
        {ekranHali(GuncellemeIndiriliyor{u"2"_s, 0.5}), true, E::ilerleme},
        {ekranHali(GuncellemeIndiriliyor{u"2"_s, 0.5}), false, E::guncelleDugmesi},
        {ekranHali(GuncellemeHazir{u"2"_s}), false, E::guncelleDugmesi},
        {ekranHali(GuncellemeHazir{u"2"_s}), true, E::bekleme},
        {ekranHali(GuncellemeHatasi{u"x"_s}), true, E::hata},
        {ekranHali(Guncel{}), false, E::bekleme},
        {ekranHali(GuncellemeDenetleniyor{}), true, E::bekleme},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ekranEylemi(cases[i].durum, cases[i].istendi), cases[i].expected);
    }
}

class GateTest : public UpdateFixture {
protected:
    // Reads through the container on every call instead of keeping a pointer, because the test
    // below invalidates the provider between cases.
    AcilisKapisi kapi() { return container->read(acilisKapisiProvider)->state(); }
};

TEST_F(GateTest, OpensOrSendsToTheUpdatePage)
{
    // The gate's limit is beyond reach where the check must decide, and short where it may not:
    // which of the two opened it does not depend on how fast the machine is.
    constexpr auto never = std::chrono::minutes(10);
    struct Case {
        const char *name;
        std::function<void()> setUp;
        AcilisKapisi expected;
        std::chrono::milliseconds limit;
    };
    const std::vector<Case> cases{
        {"nothing newer: opens when the check ends", [&] { platform->calisan = 42; }, AcilisKapisi::acik, never},
        {"a failing automatic check: opens",
         [&] { server.setFault("GET", "/api/uygulama/guncelleme", {500}); }, AcilisKapisi::acik, never},
        {"a newer release: the page, without waiting for the download",
         [&] { server.setFault("GET", "/guncelleme/paket/linux/kovnel-1.2.0.tar.gz", {.hang = true}); },
         AcilisKapisi::guncelleme, never},
        {"a server that does not answer in time: opens",
         [&] { server.setFault("GET", "/api/uygulama/guncelleme", {.hang = true}); }, AcilisKapisi::acik, 400ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same point: no faults, build 41 running, a cleared store, and
        // both providers invalidated. The limit is set before the gate is invalidated, so the gate
        // built next finds the limit of its own case.
        server.clearFaults();
        platform->calisan = 41;
        platform->kapiSiniri = c.limit;
        runTask(depo().temizle());
        container->invalidate(guncellemeProvider);
        container->invalidate(acilisKapisiProvider);
        // Proves that the reset took hold. If the gate still held the last case's answer, the wait
        // after sign-in would end at once with that old answer.
        EXPECT_EQ(kapi(), AcilisKapisi::denetleniyor);
        // Has to come after the reset, which clears the faults and sets the build to 41: set
        // earlier, the 42 of the first case would be lost.
        c.setUp();
        // Started before sign-in, so the time measured covers the gate's whole wait.
        QElapsedTimer sinceSignIn;
        sinceSignIn.start();
        girisYap();
        ASSERT_TRUE(waitUntil([&] { return kapi() != AcilisKapisi::denetleniyor; }));
        EXPECT_EQ(kapi(), c.expected);
        // the wait is never cut short: a coarse timer may end it up to 5 % early
        if (c.name == std::string_view("a server that does not answer in time: opens")) {
            // The case is picked out by its name, so the text compared here and the one in the
            // table have to stay the same.
            EXPECT_GE(sinceSignIn.elapsed(), platform->kapiSiniri.count());
        }
        // Signing out takes the gate back to undecided, whichever way it had gone.
        runTask(container->read(authControllerProvider)->signOut());
        EXPECT_EQ(kapi(), AcilisKapisi::denetleniyor);
        server.clearFaults();
    }
}

TEST_F(GateTest, ContinuingDuringTheWaitIsKeptAndAReadyUpdateSendsStraightToThePage)
{
    fake::Fault yavas;
    // The late answer leaves room for devamEt to arrive while the gate is still waiting.
    yavas.delayMs = 300;
    server.setFault("GET", "/api/uygulama/guncelleme", yavas);
    platform->calisan = 41;
    (void)kapi();
    girisYap();
    container->read(acilisKapisiProvider)->devamEt();
    // Read without a wait: devamEt opens the gate within the call.
    EXPECT_EQ(kapi(), AcilisKapisi::acik);
    // Joins the start check: it ends with the update ready, and the gate stays open.
    runTask(guncelleme()->denetle());
    ASSERT_TRUE(guncelleme()->state().is<GuncellemeHazir>());
    // The same release sends a waiting gate to the update page, as the test above shows; a gate
    // the user has already passed stays where it is.
    EXPECT_EQ(kapi(), AcilisKapisi::acik);

    // Signing out and in while an update is ready: the page at once.
    server.clearFaults();
    platform->calisan = 41;
    runTask(guncelleme()->denetle());
    ASSERT_TRUE(guncelleme()->state().is<GuncellemeHazir>());
    runTask(container->read(authControllerProvider)->signOut());
    girisYap();
    // The update was ready before sign-in, so this time the gate has no download or slow answer to
    // wait for.
    ASSERT_TRUE(waitUntil([&] { return kapi() != AcilisKapisi::denetleniyor; }));
    EXPECT_EQ(kapi(), AcilisKapisi::guncelleme);
}

class LayerTest : public UpdateFixture {
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        dialogs = std::make_unique<ScriptedDialogs>();
        sayfa = new QLabel(u"sayfa"_s);
        sayfa->setObjectName(u"sarilanSayfa"_s);
        // The fixture hands the label to the layer and never deletes it; it keeps a plain pointer
        // only for the checks.
        katman = std::make_unique<GuncellemeKatmani>(*container, sayfa);
        katman->resize(1000, 700);
        // QWidget::isVisible is true only when every ancestor is shown too, so the checks on the
        // page and the snackbar need the layer on show.
        katman->show();
    }
    void TearDown() override
    {
        // The layer was built on the container, so it goes first, and the container goes before
        // the base fixture takes down the rest.
        katman.reset();
        container.reset();
        UpdateFixture::TearDown();
    }
    // Gives null when no button has that object name, so a click through it needs the page or
    // snackbar to exist already.
    QPushButton *dugme(const QString &name) { return katman->findChild<QPushButton *>(name); }
    // Asks about visibility relative to the layer. A widget that was never created counts as not
    // visible, so a false result does not tell the two apart.
    bool gorunur(const QString &name)
    {
        auto *w = katman->findChild<QWidget *>(name);
        return w && w->isVisibleTo(katman.get());
    }

    std::unique_ptr<ScriptedDialogs> dialogs;
    QLabel *sayfa;
    std::unique_ptr<GuncellemeKatmani> katman;
};

TEST_F(LayerTest, SignedOutShowsThePageAndSignedInWaitsForTheGate)
{
    EXPECT_EQ(katman->gorunum(), LayerView::sayfa);
    // Build 42 is the one on offer, so the check finds nothing newer and the gate opens to the
    // page.
    platform->calisan = 42;
    girisYap();
    EXPECT_EQ(katman->gorunum(), LayerView::acilis);
    ASSERT_TRUE(waitUntil([&] { return katman->gorunum() == LayerView::sayfa; }));
    EXPECT_TRUE(sayfa->isVisible());
    EXPECT_EQ(katman->duyuru(), nullptr);
}

TEST_F(LayerTest, ARequiredUpdateTakesOverAndOffersNoWayAround)
{
    // With 42 as the second argument build 41 may no longer be used, which makes the update
    // required.
    yayinla(42, 42);
    girisYap();
    ASSERT_TRUE(waitUntil([&] { return katman->gorunum() == LayerView::guncelleme; }));
    GuncellemeEkrani *ekran = katman->ekran();
    ASSERT_NE(ekran, nullptr);
    // The page comes up without waiting for the download, so readiness needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return guncelleme()->state().is<GuncellemeHazir>(); }));
    EXPECT_EQ(ekran->baslik(), u"Güncelleme gerekli"_s);
    EXPECT_EQ(ekran->surumSatiri(), u"Kovnel 1.2.0 · Bu sürüm artık kullanılamıyor."_s);
    EXPECT_EQ(katman->duyuru(), nullptr) << "no snackbar for a required update";
    container->read(acilisKapisiProvider)->devamEt();
    EXPECT_EQ(katman->gorunum(), LayerView::guncelleme) << "whatever the gate says";

    // A failed installation: the message and a retry, but no "continue for now".
    platform->kurmaHatasi = u"Uygulamanın klasörüne yazılamıyor."_s;
    QTest::mouseClick(dugme(u"guncelleme.guncelle"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return guncelleme()->state().is<GuncellemeHatasi>(); }));
    EXPECT_EQ(ekran->eylem(), ScreenAction::hata);
    EXPECT_TRUE(gorunur(u"guncelleme.hata"_s));
    EXPECT_EQ(dugme(u"guncelleme.guncelle"_s)->text(), u"Tekrar dene"_s);
    EXPECT_FALSE(gorunur(u"guncelleme.devam"_s));
    // The retry checks again and installs by itself.
    platform->kurmaHatasi.reset();
    // The retry is the same button under another text, which is why it is found by the same object
    // name.
    QTest::mouseClick(dugme(u"guncelleme.guncelle"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return platform->kapatmalar == 1; }));
    EXPECT_EQ(ekran->eylem(), ScreenAction::kuruluyor);
}

TEST_F(LayerTest, AnOptionalUpdateInstallsOnceItsDownloadEnds)
{
    // Held, not slowed: the click must come while the download is under way, however slow the
    // machine is to get there.
    server.setFault("GET", "/guncelleme/paket/linux/kovnel-1.2.0.tar.gz", {.held = true});
    girisYap();
    ASSERT_TRUE(waitUntil([&] { return katman->gorunum() == LayerView::guncelleme; }));
    // Once the server holds the package request, the download has begun and cannot end before
    // releaseHeld.
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() > 0; }));
    GuncellemeEkrani *ekran = katman->ekran();
    EXPECT_EQ(ekran->baslik(), u"Yeni sürüm var"_s);
    EXPECT_EQ(ekran->surumSatiri(), u"Kovnel 1.2.0"_s);
    EXPECT_EQ(ekran->eylem(), ScreenAction::guncelleDugmesi);
    EXPECT_EQ(dugme(u"guncelleme.guncelle"_s)->text(), u"Uygulamayı güncelle"_s);
    // The download is under way: from here on only an install opens the store, and a second
    // install would reach the installer as the first did.
    const int opened = platform->depoAcilislari;
    QTest::mouseClick(dugme(u"guncelleme.guncelle"_s), Qt::LeftButton);
    EXPECT_EQ(ekran->eylem(), ScreenAction::ilerleme);
    server.releaseHeld();
    // Waits for at least one closing, not exactly one, so that a second closing would fail the
    // exact checks below and not run into the time limit here.
    ASSERT_TRUE(waitUntil([&] { return platform->kapatmalar >= 1; }));
    const int begun = platform->depoAcilislari - opened;
    // Waits for as many arrivals as there were store openings since the click. Had two installs
    // begun, begun would be 2 and the wait would last for the slower one, so the count of arrivals
    // could not pass too early.
    ASSERT_TRUE(waitUntil([&] { return platform->kurulanlar.size() >= size_t(begun); }))
        << begun << " installs begun, " << platform->kurulanlar.size() << " reached the installer";
    EXPECT_EQ(begun, 1) << "exactly once";
    EXPECT_EQ(platform->kurulanlar.size(), 1u) << "exactly once";
    EXPECT_EQ(platform->kapatmalar, 1);
}

TEST_F(LayerTest, AReadyUpdateIsAnnouncedOncePerVersion)
{
    // Signing in as build 42 opens the gate with no update. Going back to 41 afterwards makes the
    // same release newer while the user is already on the page, the situation the snackbar is for.
    platform->calisan = 42;
    girisYap();
    ASSERT_TRUE(waitUntil([&] { return katman->gorunum() == LayerView::sayfa; }));
    platform->calisan = 41;
    runTask(guncelleme()->denetle());
    ASSERT_NE(katman->duyuru(), nullptr);
    EXPECT_TRUE(katman->duyuru()->isVisible());
    EXPECT_EQ(katman->duyuruMetni(), u"Yeni sürüm (1.2.0) uygulamayı kapattığınızda kurulur."_s);
    QTest::mouseClick(dugme(u"guncellemeDuyurusu.kapat"_s), Qt::LeftButton);
    EXPECT_FALSE(katman->duyuru()->isVisible());
    runTask(guncelleme()->denetle()); // ready again, same version
    EXPECT_FALSE(katman->duyuru()->isVisible());

    // A newer version is announced, without the at-quit wording when it was not staged.
    bytes += "v2";
    server.updates().publish("linux", {"1.3.0", 43, "kovnel-1.3.0.tar.gz", bytes});
    // With preparation failing, the update still becomes ready, but the message may not promise an
    // installation at quit.
    platform->hazirlamaHatasi = u"x"_s;
    runTask(guncelleme()->denetle());
    EXPECT_TRUE(katman->duyuru()->isVisible());
    EXPECT_EQ(katman->duyuruMetni(), u"Yeni sürüm hazır (1.3.0)"_s);
    QTest::mouseClick(dugme(u"guncellemeDuyurusu.yenidenBaslat"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return platform->kapatmalar == 1; }));
}

// "Yeniden başlat" beside a message that the update cannot be installed did nothing: once the
// update is no longer ready, its snackbar goes.
TEST_F(LayerTest, TheReadySnackbarGoesWhenTheUpdateCanNoLongerBeInstalled)
{
    platform->calisan = 42;
    girisYap();
    ASSERT_TRUE(waitUntil([&] { return katman->gorunum() == LayerView::sayfa; }));
    platform->calisan = 41;
    runTask(guncelleme()->denetle());
    ASSERT_NE(katman->duyuru(), nullptr);
    EXPECT_TRUE(katman->duyuru()->isVisible());
    // Now the check itself ends in an error, so the state leaves GuncellemeHazir and takes the
    // snackbar with it.
    platform->kurulamaz = u"Uygulamanın klasörüne yazılamıyor."_s;
    runTask(guncelleme()->denetle());
    EXPECT_TRUE(guncelleme()->state().is<GuncellemeHatasi>());
    EXPECT_FALSE(katman->duyuru()->isVisible());
}

TEST_F(LayerTest, TheVersionRowFollowsTheState)
{
    GuncellemeSatiri satir(*container);
    satir.resize(420, 64);
    satir.show();
    platform->calisan = 42;
    girisYap();
    // The running version is loaded asynchronously, and the row follows a little later; hence the
    // wait after this one.
    runTask(container->future(uygulamaSurumuProvider));
    EXPECT_TRUE(waitUntil([&] { return satir.sonTakip() == u"0.1.0"_s; })) << satir.sonTakip().toStdString();
    EXPECT_EQ(satir.baslik(), u"Sürüm"_s);
    EXPECT_EQ(satir.sonTakip(), u"0.1.0"_s);
    // The check that signing in schedules must be over first: a tap while it runs joins it, and
    // a joined check keeps the automatic one's flag, which shows no error when it fails.
    ASSERT_TRUE(waitUntil([&] { return !guncelleme()->birazSonraBekliyor(); }));
    runTask(guncelleme()->denetle());
    ASSERT_EQ(durum(), ekranHali(Guncel{}));

    // A tap while the server cannot be reached turns it into the error row; a tap there retries.
    server.goOffline();
    // Has no effect while the server is away. Once it is back, the retry finds 1.2.0 newer than 41
    // and goes from check to installation on that one tap.
    platform->calisan = 41;
    QTest::mouseClick(satir.findChild<QWidget *>(u"guncellemeSatiri.satir"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return satir.baslik() == u"Güncelleme"_s; }));
    EXPECT_EQ(satir.altBaslik(), u"Güncelleme denetlenemedi."_s);
    server.goOnline();
    QTest::mouseClick(satir.findChild<QWidget *>(u"guncellemeSatiri.satir"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return platform->kapatmalar == 1; }));
    EXPECT_EQ(satir.baslik(), u"Güncelleniyor"_s);
    EXPECT_EQ(satir.altBaslik(), u"1.2.0"_s);
}

} // namespace

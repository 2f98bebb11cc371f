#include "app/data/ai_providers.h"
#include "app/data/home_providers.h"
#include "app/features/ogretici/ogretici_katmani.h"
#include "app/features/ses/okuma/sesli_oku_dugmesi.h"
#include "app/features/ses/okuma/sesli_okuma.h"
#include "app/features/ses/speech/ses_modeli.h"
#include "app/ogretici_baslat.h"
#include "app/widgets/ogretici_hedefi.h"
#include "tests/shell/shell_fixture.h"

#include <QElapsedTimer>
#include <QKeyEvent>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The program's shell over the fake office server; the users named in `yeni` have not seen
// the tour yet.
class TourStartTest : public ShellFixture {
protected:
    void gormedi(qint64 id) { prefs->values.remove(SessionStore::kOgreticiPrefix + QString::number(id)); }
    // The running tour, not one fading out after its close.
    OgreticiKatmani *tur() const
    {
        if (!window)
            return nullptr;
        for (auto *k : window->findChildren<OgreticiKatmani *>())
            if (!k->kapandi())
                return k;
        return nullptr;
    }
    bool kartta(int adim)
    {
        return waitUntil([&] { return tur() && tur()->gosteriliyor() && tur()->adim() == adim && tur()->kart(); });
    }
    void tus(int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(tur()->kart()->ileriDugmesi(), &e);
    }
    bool goruldu(qint64 id) const { return session->ogreticiGoruldu(id); }
};

} // namespace

TEST_F(TourStartTest, OpensByItselfOnceAndCountsAsSeenWhenSkipped)
{
    gormedi(2);
    signIn(2);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_TRUE(kartta(0));
    // a lawyer sees every step but the partner's filter by responsible lawyer
    EXPECT_EQ(tur()->kart()->sayac(), u"1 / 29");
    // a Linux computer is not called a Mac anywhere in the tour
    for (const auto &a : tur()->adimlar())
        EXPECT_FALSE(a.metin.contains(u"Mac"_s)) << a.id.toStdString();
    EXPECT_TRUE(tur()->adimlar().front().metin.startsWith(u"Bu rehber, bilgisayarınızda uygulamanın"_s));
    // over the shell, which stays the router's only page
    EXPECT_EQ(router->depth(), 1);
    EXPECT_EQ(tur()->parentWidget(), window.get());
    EXPECT_TRUE(OgreticiKendiliginden::acilanlar(*container).count(2));
    EXPECT_FALSE(goruldu(2));

    QPointer<OgreticiKatmani> k = tur();
    k->kart()->atlaDugmesi()->click();
    EXPECT_TRUE(waitUntil([&] { return goruldu(2); }));
    EXPECT_TRUE(waitUntil([&] { return k.isNull(); }));
}

// Connecting to speech-dispatcher lists every voice it has (thousands, most of a second of CPU):
// signing in and seeing the tour's read-aloud button must not do it, the first reading does.
TEST_F(TourStartTest, TheSpeechServiceIsConnectedOnlyWhenAReadingStarts)
{
    int starts = 0;
    container->overrideWith(speechServiceProvider, SpeechServiceStarter([&starts]() -> QCoro::Task<std::shared_ptr<SpeechService>> {
                                ++starts;
                                throw SesMotoruHatasi(u"speech-dispatcher kurulu değil"_s);
                                co_return std::shared_ptr<SpeechService>();
                            }));
    // No voice model: the desktop's speech service is what would read.
    container->overrideWith(sesModeliProvider,
                            std::make_shared<SesModeli>(SesModeli::Places{
                                [](const QString &) -> QByteArray { throw std::runtime_error("yok"); }, {}, {}}));
    gormedi(2);
    signIn(2);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_TRUE(kartta(0));
    ASSERT_TRUE(waitUntil([&] { return tur()->kart()->okuDugmesi() && tur()->kart()->okuDugmesi()->isVisible(); }));
    // the home screen's requests answered and the card shown: let what they started run out
    for (int i = 0; i < 5; ++i)
        flushEvents();
    EXPECT_EQ(starts, 0) << "the home screen and the tour's card connected to the speech service";

    tur()->kart()->okuDugmesi()->tap();
    EXPECT_TRUE(waitUntil([&] { return starts > 0; }));
    const auto failed = [&] { return container->read(sesliOkumaProvider)->state().tur == SesliOkumaDurumu::Kind::hata; };
    EXPECT_TRUE(waitUntil(failed));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(container->read(sesliOkumaProvider)->state().mesaj, u"Sesli okuma başlatılamadı.");
}

TEST_F(TourStartTest, APageOpenedDuringTheTourEndsIt)
{
    gormedi(2);
    signIn(2);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_TRUE(kartta(0));
    QPointer<OgreticiKatmani> k = tur();
    router->push(u"/notifications"_s);
    EXPECT_TRUE(k->kapandi());
    EXPECT_TRUE(waitUntil([&] { return goruldu(2) && k.isNull(); }));
    EXPECT_EQ(router->location(), u"/notifications");
}

TEST_F(TourStartTest, ASeenUserGetsNoTourAnotherUserDoes)
{
    gormedi(3);
    signIn(1); // has seen it
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    // nothing to wait for but the time in which it would have opened
    QTest::qWait(1300);
    EXPECT_EQ(tur(), nullptr);
    EXPECT_FALSE(OgreticiKendiliginden::acilanlar(*container).count(1));

    runTask(container->read(authControllerProvider)->signOut());
    ASSERT_TRUE(waitFor(u"/login"_s));
    runTask(container->read(authControllerProvider)->signIn(u"zeynep@kovnel.test"_s, u"Kovnel2026!"_s));
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_TRUE(kartta(0));
    tus(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return goruldu(3); }));
}

TEST_F(TourStartTest, APageOpenedWithinTheWaitPreventsItUntilTheNextHomePage)
{
    gormedi(3);
    signIn(3);
    // The wait is the program's own 900 ms from the page's first showing, which the clock
    // below starts no later than: a page opened after it (a loaded machine may take that long
    // to get here) tells nothing of what this is about.
    struct FirstShow : QObject {
        QElapsedTimer clock;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Show && !clock.isValid())
                clock.start();
            return false;
        }
    } firstShow;
    qApp->installEventFilter(&firstShow);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_TRUE(waitUntil([this] { return OgreticiKendiliginden::acilanlar(*container).count(3) == 1; }));
    router->push(u"/notifications"_s);
    const qint64 sinceShown = firstShow.clock.elapsed();
    qApp->removeEventFilter(&firstShow);
    if (sinceShown >= 900)
        GTEST_SKIP() << "the page was opened only after the wait";
    // the wait ends with the home page covered: given up, and the user may get it later
    ASSERT_TRUE(waitUntil([this] { return OgreticiKendiliginden::acilanlar(*container).count(3) == 0; }));
    EXPECT_EQ(tur(), nullptr);
    EXPECT_FALSE(goruldu(3));

    // a new home page checks again
    router->go(u"/"_s);
    ASSERT_TRUE(kartta(0));
    tus(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return goruldu(3); }));
}

TEST_F(TourStartTest, FromTheAccountPageTheShellGoesHomeFirst)
{
    struct Case {
        int width;
        const char16_t *sayac;
    };
    signIn(1);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    for (const Case &c : {Case{1200, u"1 / 30"}, Case{900, u"1 / 27"}}) {
        SCOPED_TRACE(c.width);
        resize(c.width);
        container->set(homeTabProvider, u"Dosyalar"_s);
        router->push(u"/hesap"_s);
        ASSERT_TRUE(waitFor(u"/hesap"_s));
        click(u"hesap.ogretici"_s);
        ASSERT_TRUE(kartta(0));
        EXPECT_EQ(router->locations(), QStringList{u"/"_s});
        EXPECT_EQ(container->read(homeTabProvider), u"Ana Sayfa");
        EXPECT_EQ(tur()->kart()->sayac(), QString::fromUtf16(c.sayac));
        // a tour opened by hand runs whatever the flag says, and closing sets it again
        gormedi(1);
        tus(Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return goruldu(1); }));
        ASSERT_TRUE(waitUntil([&] { return window->findChildren<OgreticiKatmani *>().isEmpty(); }));
    }
}

TEST_F(TourStartTest, WalksTheRealShellOverTheTargetsItHas)
{
    // an intern: no court portal, so no "UYAP" tab, and none of the steps that need rights an
    // intern lacks, nor numbers for them; the home page, the case and client lists and the AI
    // home carry the others
    gormedi(3);
    signIn(3);
    start(1280); // the client panel needs a content area of 900 beside the sidebar
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_TRUE(kartta(0));
    container->set(aiSelectionProvider, std::optional<AiLaunch>(AiLaunch{}));

    QStringList gezilen;
    QPointer<OgreticiKatmani> k = tur();
    while (k && !k->kapandi()) {
        const int once = k->adim();
        const auto &a = k->adimlar()[size_t(once)];
        gezilen << k->kart()->sayac() + u" "_s + a.id + u" "_s + container->read(homeTabProvider);
        if (a.hedef) {
            // the hole is where the registry says the target is
            EXPECT_EQ(k->hedef(), OgreticiHedefleri::konum(*a.hedef, window->size())) << a.id.toStdString();
            EXPECT_FALSE(k->kartKonumu()->intersects(*k->delik())) << a.id.toStdString();
        }
        tus(Qt::Key_Right);
        ASSERT_TRUE(waitUntil([&] { return !k || k->kapandi() || k->adim() != once; }, std::chrono::seconds(30)));
    }
    EXPECT_EQ(gezilen, (QStringList{
                           u"1 / 25 karsilama Ana Sayfa"_s,
                           u"2 / 25 ana-sayfa Ana Sayfa"_s,
                           u"3 / 25 arama Ana Sayfa"_s,
                           u"4 / 25 ai-kutusu Ana Sayfa"_s,
                           u"5 / 25 isler Ana Sayfa"_s, // the work board's heading
                           u"6 / 25 bildirimler Ana Sayfa"_s,
                           u"7 / 25 hesap Ana Sayfa"_s,
                           u"8 / 25 calisma Ana Sayfa"_s,
                           u"9 / 25 dosyalar Dosyalar"_s,
                           u"10 / 25 dosya-ara Dosyalar"_s,
                           u"11 / 25 dosya-durumu Dosyalar"_s,
                           u"12 / 25 dosya-ayrintisi Dosyalar"_s,
                           u"13 / 25 asistan AI"_s,
                           u"14 / 25 gecmis AI"_s,
                           u"15 / 25 ai-arastirma AI"_s,
                           u"16 / 25 ai-dilekce AI"_s,
                           u"17 / 25 ai-dosya AI"_s,
                           u"18 / 25 ai-yazi AI"_s,
                           u"19 / 25 ofis AI"_s,
                           u"20 / 25 muvekkiller Müvekkiller"_s,
                           u"21 / 25 muvekkil-ara Müvekkiller"_s,
                           u"22 / 25 muvekkil-turu Müvekkiller"_s,
                           u"23 / 25 muvekkil-ayrintisi Müvekkiller"_s,
                           u"24 / 25 muvekkil-paneli Müvekkiller"_s,
                           u"25 / 25 kapanis Ana Sayfa"_s,
                       }));
    // the AI tab was opened on its home, and the tour ended on "Ana Sayfa"
    EXPECT_EQ(container->read(aiSelectionProvider), std::nullopt);
    EXPECT_EQ(container->read(homeTabProvider), u"Ana Sayfa");
    EXPECT_TRUE(waitUntil([&] { return goruldu(3); }));
}

// Whatever the user's rights, the tour holds just the steps whose control that user's screens
// show: none is passed over for a missing control, the numbers run 1..N without a gap and the
// first card already says N; no card speaks of a button the user lacks.
class OgreticiRolleri : public TourStartTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(OgreticiRolleri, CountsAndDescribesOnlyTheStepsShown)
{
    const auto [kullanici, genislik] = GetParam();
    gormedi(kullanici);
    signIn(kullanici);
    start(genislik);
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_TRUE(kartta(0));

    // the buttons the user lacks, by the words a card would use for them
    const AuthState yetki = container->read(authControllerProvider)->state();
    QStringList olmayan;
    for (const auto &[ifade, gereken] : {std::pair{u"Yeni iş ata"_s, u"work.create"_s},
                                         std::pair{u"iş atamak"_s, u"work.create"_s},
                                         std::pair{u"belge yüklemek"_s, u"documents.write"_s},
                                         std::pair{u"Düzenle düğmesi"_s, u"clients.write"_s},
                                         std::pair{u"Yeni dosya düğmesi"_s, u"cases.write"_s},
                                         std::pair{u"yeni dosyayı"_s, u"cases.write"_s}})
        if (!yetki.has(gereken))
            olmayan << ifade;

    QPointer<OgreticiKatmani> k = tur();
    const int toplam = int(k->adimlar().size());
    ASSERT_GT(toplam, 15);
    QStringList sayaclar, eksik, yanlis;
    while (k && !k->kapandi()) {
        const int once = k->adim();
        const auto &a = k->adimlar()[size_t(once)];
        sayaclar << k->kart()->sayac();
        if (a.hedef && (!k->hedef() || k->hedef()->isEmpty()))
            eksik << a.id;
        for (const QString &ifade : olmayan)
            if (a.metin.contains(ifade))
                yanlis << a.id + u": "_s + ifade;
        tus(Qt::Key_Right);
        ASSERT_TRUE(waitUntil([&] { return !k || k->kapandi() || k->adim() != once; }, std::chrono::seconds(30)));
    }
    QStringList beklenen;
    for (int i = 1; i <= toplam; ++i)
        beklenen << QString::number(i) + u" / "_s + QString::number(toplam);
    EXPECT_EQ(sayaclar, beklenen);
    EXPECT_TRUE(eksik.isEmpty()) << eksik.join(u", "_s).toStdString();
    EXPECT_TRUE(yanlis.isEmpty()) << yanlis.join(u"; "_s).toStdString();
    EXPECT_TRUE(waitUntil([&] { return goruldu(kullanici); }));
}

// partner, lawyer, intern and assistant; wide enough for every wide control, the client panel
// included (a content area of 900 beside the sidebar), and narrow
INSTANTIATE_TEST_SUITE_P(KullaniciVeGenislik, OgreticiRolleri,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4), ::testing::Values(1280, 700)),
                         [](const auto &p) {
                             return "kullanici" + std::to_string(std::get<0>(p.param)) + "_" +
                                    std::to_string(std::get<1>(p.param));
                         });

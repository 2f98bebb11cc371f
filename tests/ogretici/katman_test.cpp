#include "app/core/ui/dialogs.h"
#include "app/features/ogretici/ogretici_geometri.h"
#include "app/features/ogretici/ogretici_katmani.h"
#include "app/features/ses/okuma/sesli_oku_dugmesi.h"
#include "app/widgets/ogretici_hedefi.h"
#include "tests/support/no_desktop_speech.h"
#include "tests/support/printers.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A stand-in for the home shell: a 272 px navigation column with the tabs on offer and the
// sidebar's sections, and a stack of tab pages, each a scroll area holding the targets of its
// tab's steps. Targets named in `eksik` are left out.
class LayerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        container = std::make_unique<ProviderContainer>();
        withoutDesktopSpeech(*container);
    }
    void TearDown() override
    {
        delete katman.data();
        window.reset();
    }

    void kur(const std::vector<OgreticiAdimi> &adimlar_, std::set<QString> eksik = {},
             QStringList sekmeler = {u"Ana Sayfa"_s, u"Dosyalar"_s, u"AI"_s, u"Müvekkiller"_s}, QSize boyut = {1200, 800})
    {
        adimlar = adimlar_;
        window = std::make_unique<QWidget>();
        auto *row = new QHBoxLayout(window.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *nav = new QWidget;
        nav->setFixedWidth(272);
        auto *navColumn = new QVBoxLayout(nav);
        row->addWidget(nav);
        tabs = new QStackedWidget;
        row->addWidget(tabs, 1);
        for (const QString &sekme : sekmeler) {
            navColumn->addWidget(hedef(u"nav."_s + sekme, eksik));
            auto *scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            scroll->setWidget(content);
            scrolls[sekme] = scroll;
            columns[sekme] = column;
            pages[sekme] = scroll;
            tabs->addWidget(scroll);
        }
        for (const auto &a : adimlar) {
            if (!a.hedef || a.hedef->startsWith(u"nav."_s))
                continue;
            if (a.hedef->startsWith(u"menu."_s))
                navColumn->addWidget(hedef(*a.hedef, eksik));
            else if (columns.count(a.sekme))
                columns[a.sekme]->addWidget(hedef(*a.hedef, eksik));
        }
        navColumn->addStretch();
        for (auto &[sekme, column] : columns)
            column->addStretch();
        window->resize(boyut);
        window->show();
    }
    QWidget *hedef(const QString &anahtar, const std::set<QString> &eksik)
    {
        auto *w = new QLabel(anahtar);
        w->setFixedHeight(40);
        if (!eksik.count(anahtar))
            OgreticiHedefi::isaretle(w, anahtar);
        return w;
    }
    void ac(OgreticiKatmani::Timings z = hizli())
    {
        katman = new OgreticiKatmani(
            *container, adimlar, [this] { ++kapanma; },
            [this](const QString &sekme) {
                istenen << sekme;
                if (pages.count(sekme))
                    tabs->setCurrentWidget(pages[sekme]);
            },
            window.get(), z);
    }
    static OgreticiKatmani::Timings hizli()
    {
        OgreticiKatmani::Timings z;
        z.sekmeBekleme = 10ms;
        z.denemeAraligi = 5ms;
        z.kaydirma = 40ms;
        z.geriAlma = 40ms;
        z.belirme = 10ms;
        z.kaybolma = 10ms;
        z.gecis = 10ms;
        return z;
    }
    // Waits until the card of step `i` (0-based) is up.
    bool gosterildi(int i)
    {
        return waitUntil([&] { return katman && katman->gosteriliyor() && katman->adim() == i && katman->kart(); });
    }
    QString sayac() const { return katman && katman->kart() ? katman->kart()->sayac() : QString(); }
    void tus(int key, bool tekrar = false)
    {
        QWidget *hedefi = katman->kart() ? static_cast<QWidget *>(katman->kart()->ileriDugmesi()) : katman.data();
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(), tekrar);
        QApplication::sendEvent(hedefi, &e);
    }

    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<QWidget> window;
    QStackedWidget *tabs = nullptr;
    std::map<QString, QWidget *> pages;
    std::map<QString, QScrollArea *> scrolls;
    std::map<QString, QVBoxLayout *> columns;
    std::vector<OgreticiAdimi> adimlar;
    QPointer<OgreticiKatmani> katman;
    int kapanma = 0;
    QStringList istenen;
};

OgreticiAdimi adim(const QString &id, std::optional<QString> hedef, const QString &sekme = u"Ana Sayfa"_s)
{
    return {id, id.toUpper(), u"Metin "_s + id, std::move(hedef), sekme};
}

} // namespace

TEST_F(LayerTest, WalksTheWideListSkippingMissingTabsAndTargets)
{
    // no "UYAP" tab for this user, and the dashboard's search button is not there
    kur(ogreticiAdimlari(OgreticiPlatformu::mac, true), {u"ana.ara"_s});
    ac();

    // the welcome: centred card, curtain without hole, no "Geri"
    ASSERT_TRUE(gosterildi(0));
    EXPECT_EQ(sayac(), u"1 / 30");
    EXPECT_EQ(katman->delik(), std::nullopt);
    EXPECT_NEAR(katman->kart()->geometry().center().x(), 600, 1);
    EXPECT_NEAR(katman->kart()->geometry().center().y(), 400, 1);
    EXPECT_EQ(katman->kart()->width(), 380);
    EXPECT_EQ(katman->kart()->geriDugmesi(), nullptr);
    ASSERT_NE(katman->kart()->atlaDugmesi(), nullptr);
    EXPECT_EQ(katman->kart()->ileriDugmesi()->text(), u"İleri");
    EXPECT_EQ(istenen, QStringList{u"Ana Sayfa"_s});

    // the first target: the hole is its rectangle grown by 6; the card stands beside the sidebar
    tus(Qt::Key_Right);
    ASSERT_TRUE(gosterildi(1));
    const auto nav = OgreticiHedefleri::konum(u"nav.Ana Sayfa"_s);
    ASSERT_TRUE(nav.has_value());
    EXPECT_EQ(katman->hedef(), nav);
    EXPECT_EQ(katman->delik(), QRectF(*nav).adjusted(-6, -6, 6, 6));
    EXPECT_EQ(katman->kart()->x(), qRound(katman->delik()->right() + 48));
    EXPECT_NE(katman->kart()->geriDugmesi(), nullptr);

    // "arama" has no target: skipped, and left out of the count
    tus(Qt::Key_Return);
    ASSERT_TRUE(gosterildi(2));
    EXPECT_EQ(katman->adimlar()[2].id, u"ai-kutusu");
    EXPECT_EQ(sayac(), u"3 / 29");

    // on to "ofis", which keeps the "AI" tab
    while (katman && katman->adim() < 20) {
        const int once = katman->adim();
        tus(Qt::Key_Enter);
        ASSERT_TRUE(waitUntil([&] { return katman->adim() > once; })) << once;
    }
    ASSERT_TRUE(gosterildi(20));
    EXPECT_EQ(katman->adimlar()[20].id, u"ofis");
    EXPECT_EQ(sayac(), u"21 / 29");
    EXPECT_EQ(istenen, (QStringList{u"Ana Sayfa"_s, u"Dosyalar"_s, u"AI"_s}));

    // the "UYAP" tab is not offered: its step goes, and the numbers close up both ways
    tus(Qt::Key_Right);
    ASSERT_TRUE(gosterildi(21));
    EXPECT_EQ(katman->adimlar()[21].id, u"muvekkiller");
    EXPECT_EQ(sayac(), u"22 / 28");
    EXPECT_EQ(istenen.back(), u"Müvekkiller");
    tus(Qt::Key_Left);
    ASSERT_TRUE(gosterildi(20));
    EXPECT_EQ(sayac(), u"21 / 28");

    // a held key does not step on
    tus(Qt::Key_Right, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(katman->adim(), 20);
    EXPECT_EQ(kapanma, 0);
}

TEST_F(LayerTest, EveryWayOfClosingClosesOnce)
{
    struct Case {
        const char *name;
        int adim; // the step on which the tour is closed
        std::function<void(LayerTest &)> kapat;
    };
    const Case cases[] = {
        {"Escape on the first card", 0, [](LayerTest &k) { k.tus(Qt::Key_Escape); }},
        {"Atla on the first card", 0, [](LayerTest &k) { k.katman->kart()->atlaDugmesi()->click(); }},
        {"Enter on the last card", 2, [](LayerTest &k) { k.tus(Qt::Key_Return); }},
        {"Bitir on the last card", 2, [](LayerTest &k) { k.katman->kart()->ileriDugmesi()->click(); }},
        {"Atla on a card in another tab", 1, [](LayerTest &k) { k.katman->kart()->atlaDugmesi()->click(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        kapanma = 0;
        istenen.clear();
        kur({adim(u"a"_s, std::nullopt), adim(u"b"_s, u"dosyalar.ara"_s, u"Dosyalar"_s), adim(u"c"_s, std::nullopt)});
        ac();
        ASSERT_TRUE(gosterildi(0));
        for (int i = 0; i < c.adim; ++i) {
            tus(Qt::Key_Right);
            ASSERT_TRUE(gosterildi(i + 1));
        }
        if (c.adim == 2) {
            // the last card: "Bitir", no "Atla"
            EXPECT_EQ(katman->kart()->atlaDugmesi(), nullptr);
            EXPECT_EQ(katman->kart()->ileriDugmesi()->text(), u"Bitir");
        }
        QPointer<OgreticiKatmani> k = katman;
        c.kapat(*this);
        EXPECT_EQ(kapanma, 1);
        EXPECT_TRUE(k->kapandi());
        // a second request of any kind changes nothing
        k->kapat();
        k->ileri();
        EXPECT_EQ(kapanma, 1);
        // back on "Ana Sayfa" when the tour had left it
        EXPECT_EQ(istenen.back(), u"Ana Sayfa");
        EXPECT_EQ(istenen.count(u"Ana Sayfa"_s), c.adim == 0 ? 1 : 2);
        ASSERT_TRUE(waitUntil([&] { return k.isNull(); }));
        window.reset();
    }
}

TEST_F(LayerTest, SkippingPastEitherEnd)
{
    // a missing first step is neither shown nor counted
    kur({adim(u"a"_s, u"yok.a"_s), adim(u"b"_s, u"var.b"_s), adim(u"c"_s, u"var.c"_s), adim(u"d"_s, u"yok.d"_s)},
        {u"yok.a"_s, u"yok.d"_s});
    ac();
    ASSERT_TRUE(gosterildi(0));
    EXPECT_EQ(katman->adimlar()[0].id, u"b");
    EXPECT_EQ(sayac(), u"1 / 3");
    EXPECT_EQ(katman->kart()->geriDugmesi(), nullptr);
    tus(Qt::Key_Right);
    ASSERT_TRUE(gosterildi(1));
    EXPECT_EQ(sayac(), u"2 / 3");

    // backward past the first step, whose control has gone meanwhile, shows the current step
    // again, numbered as the first
    for (auto *w : window->findChildren<QLabel *>())
        if (w->text() == u"var.b")
            delete w;
    QSignalSpy shown(katman.data(), &OgreticiKatmani::adimGosterildi);
    tus(Qt::Key_Left);
    ASSERT_TRUE(waitUntil([&] { return shown.count() == 1; }));
    EXPECT_EQ(shown.at(0).at(0).toInt(), 0);
    EXPECT_EQ(katman->adimlar()[0].id, u"c");
    EXPECT_EQ(sayac(), u"1 / 2");
    EXPECT_EQ(kapanma, 0);

    // forward past the last one closes the tour
    tus(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return kapanma == 1; }));
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(LayerTest, PressingOnDuringASkipDoesNotHoldTheTourBack)
{
    // Four steps whose targets never come: each is looked for several times before it is passed.
    kur({adim(u"a"_s, std::nullopt), adim(u"b"_s, u"yok.b"_s), adim(u"c"_s, u"yok.c"_s), adim(u"d"_s, u"yok.d"_s),
         adim(u"e"_s, u"yok.e"_s), adim(u"f"_s, u"var.f"_s), adim(u"g"_s, u"var.g"_s)},
        {u"yok.b"_s, u"yok.c"_s, u"yok.d"_s, u"yok.e"_s});
    auto z = hizli();
    z.denemeAraligi = 20ms;
    ac(z);
    ASSERT_TRUE(gosterildi(0));
    // A keyboard user keeps pressing while the skip runs: about 4 x 8 x 20 ms of looking. Were
    // each press to start the looking again, the tour would never get past the missing targets.
    tus(Qt::Key_Right);
    int basma = 1;
    QElapsedTimer t;
    t.start();
    // the missing steps leave the list: "f" comes second
    const auto bekliyor = [&] { return katman && katman->adim() < 1; };
    while (bekliyor() && t.elapsed() < 10000) {
        QTest::qWait(10);
        if (bekliyor()) {
            tus(Qt::Key_Right);
            ++basma;
        }
    }
    ASSERT_TRUE(katman);
    ASSERT_GE(katman->adim(), 1) << basma << " presses";
    EXPECT_EQ(katman->adimlar().size(), 3u);
    EXPECT_EQ(katman->adimlar()[size_t(katman->adim())].id, katman->adim() == 1 ? u"f" : u"g");
}

TEST_F(LayerTest, CurtainTakesClicksAndWheelEvents)
{
    kur({adim(u"a"_s, std::nullopt), adim(u"b"_s, u"dosyalar.yeni"_s, u"Ana Sayfa"_s)});
    auto *button = new QPushButton(u"Yeni dosya ekle"_s);
    OgreticiHedefi::isaretle(button, u"dugme"_s);
    columns[u"Ana Sayfa"_s]->insertWidget(0, button);
    adimlar[1].hedef = u"dugme"_s;
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
    QSignalSpy clicked(button, &QPushButton::clicked);
    const QPoint centre = button->mapTo(window.get(), button->rect().center());
    // without the tour the click reaches the button
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre);
    ASSERT_EQ(clicked.count(), 1);

    ac();
    ASSERT_TRUE(gosterildi(0));
    tus(Qt::Key_Right);
    ASSERT_TRUE(gosterildi(1));
    ASSERT_TRUE(katman->delik()->contains(centre));
    // the highlighted control itself, seen through the hole, takes no click
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicked.count(), 1);
    // and the scroll area below does not scroll: the overlay is what is under the pointer
    QScrollArea *scroll = scrolls[u"Ana Sayfa"_s];
    QWidget *under = window->childAt(centre);
    EXPECT_TRUE(under == katman || katman->isAncestorOf(under));
    const int before = scroll->verticalScrollBar()->value();
    QWheelEvent wheel(QPointF(under->mapFrom(window.get(), centre)), QPointF(window->mapToGlobal(centre)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(under, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), before);

    // nor can the keyboard get there: the click left the focus on the curtain, and Tab goes
    // round the buttons of this (last) card
    QStringList focused;
    for (int i = 0; i < 6; ++i) {
        QWidget *f = window->focusWidget();
        ASSERT_TRUE(f && (f == katman || katman->isAncestorOf(f))) << i;
        focused << f->objectName();
        QTest::keyClick(f, Qt::Key_Tab);
    }
    EXPECT_EQ(focused, (QStringList{u"ogreticiKatmani"_s, u"sesliOku"_s, u"ogretici.geri"_s, u"ogretici.ileri"_s,
                                    u"sesliOku"_s, u"ogretici.geri"_s}));
}

TEST_F(LayerTest, ScrollsTheTargetIntoViewAndPutsTheOffsetBack)
{
    kur({adim(u"a"_s, std::nullopt), adim(u"b"_s, u"uzak"_s), adim(u"c"_s, std::nullopt)});
    auto *spacer = new QWidget;
    spacer->setFixedHeight(2400);
    auto *column = columns[u"Ana Sayfa"_s];
    column->insertWidget(0, spacer);
    auto *far = new QLabel(u"uzak"_s);
    far->setFixedHeight(40);
    OgreticiHedefi::isaretle(far, u"uzak"_s);
    column->insertWidget(1, far);
    auto *below = new QWidget;
    below->setFixedHeight(2400);
    column->insertWidget(2, below);
    QScrollBar *bar = scrolls[u"Ana Sayfa"_s]->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return far->isVisible() && bar->maximum() > 2000; }));
    bar->setValue(100);

    ac();
    ASSERT_TRUE(gosterildi(0));
    tus(Qt::Key_Right);
    ASSERT_TRUE(gosterildi(1));
    // the target came to rest a fifth of the way down the visible area and is shown there
    QWidget *viewport = scrolls[u"Ana Sayfa"_s]->viewport();
    const int top = far->mapTo(viewport, QPoint(0, 0)).y();
    EXPECT_NEAR(top, 0.2 * viewport->height(), 2);
    EXPECT_EQ(katman->hedef(), OgreticiHedefleri::konum(u"uzak"_s));

    // a step without target scrolls back to where the user had it
    tus(Qt::Key_Right);
    ASSERT_TRUE(gosterildi(2));
    EXPECT_TRUE(waitUntil([&] { return bar->value() == 100; }));
}

TEST_F(LayerTest, ResizingMovesTheHoleAndTheCard)
{
    kur({adim(u"a"_s, std::nullopt), adim(u"b"_s, u"sag"_s)});
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *right = new QLabel(u"sağ"_s);
    right->setFixedSize(120, 40);
    OgreticiHedefi::isaretle(right, u"sag"_s);
    row->addWidget(right);
    columns[u"Ana Sayfa"_s]->insertLayout(0, row);
    ac();
    ASSERT_TRUE(gosterildi(0));
    tus(Qt::Key_Right);
    ASSERT_TRUE(gosterildi(1));
    const QRect before = *katman->hedef();

    window->resize(1000, 700);
    ASSERT_TRUE(waitUntil([&] { return katman->hedef() && katman->hedef()->x() != before.x(); }));
    EXPECT_EQ(katman->hedef(), OgreticiHedefleri::konum(u"sag"_s));
    EXPECT_EQ(katman->geometry(), QRect(0, 0, 1000, 700));
    const QRectF kart = *katman->kartKonumu();
    EXPECT_EQ(kart.toRect(), kartYerlesimi(QSizeF(1000, 700), kart.size(), katman->delik(), kKenarCubugu).toRect());
    EXPECT_FALSE(kart.intersects(*katman->delik()));
}

TEST_F(LayerTest, NarrowWindowCardAndReadAloudButton)
{
    dialogs = std::make_unique<ScriptedDialogs>();
    kur({adim(u"karsilama"_s, std::nullopt), adim(u"b"_s, std::nullopt)}, {}, {u"Ana Sayfa"_s}, {360, 640});
    ac();
    ASSERT_TRUE(gosterildi(0));
    EXPECT_EQ(katman->kart()->width(), 360 - 32);
    SesliOkuDugmesi *oku = katman->kart()->okuDugmesi();
    EXPECT_EQ(oku->kimlik(), u"ogretici-karsilama");
    // neither the voice model nor the desktop's speech service: the button says so instead of
    // pretending to read
    oku->tap();
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messages.isEmpty(); }));
    EXPECT_EQ(dialogs->messages.front(), (ScriptedDialogs::Message{u"Sesli okuma başlatılamadı."_s, true}));
    EXPECT_EQ(oku->etiket(), u"Dinle");
}

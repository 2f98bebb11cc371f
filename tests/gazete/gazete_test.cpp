#include "app/core/fmt.h"
#include "app/core/json.h"
#include "app/data/ai_providers.h"
#include "app/features/gazete/resmi_gazete.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/routes.h"
#include "tests/support/page_fit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

ResmiGazeteKalem kalemOf(QString bolum, QString tur, QString baslik, QString adres = u"https://x.gov.tr/a.htm"_s,
                         bool mukerrer = false)
{
    ResmiGazeteKalem k;
    k.bolum = std::move(bolum);
    k.tur = std::move(tur);
    k.baslik = std::move(baslik);
    k.adres = std::move(adres);
    k.mukerrer = mukerrer;
    return k;
}

TEST(GazeteTexts, CaseSectionsSubtitlesAndCover)
{
    const struct {
        QString in;
        bool words;
        QString out;
    } cases[] = {
        {u"YÜRÜTME VE İDARE"_s, true, u"Yürütme ve İdare"_s},
        {u"YÖNETMELİK"_s, false, u"Yönetmelik"_s},
        {u"CUMHURBAŞKANI KARARI"_s, false, u"Cumhurbaşkanı kararı"_s},
        {u"ANAYASA MAHKEMESİ KARARI"_s, true, u"Anayasa Mahkemesi Kararı"_s},
        {u"ILAN  İÇİN"_s, true, u"Ilan  İçin"_s}, // dotless I stays dotless; a double blank stays
        {QString(), true, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(gazeteDuzYazi(c.in, c.words), c.out);
    }
    EXPECT_EQ(gazeteBolumAdi(u"YÜRÜTME VE İDARE BÖLÜMÜ"_s), u"Yürütme ve İdare"_s);
    EXPECT_EQ(gazeteBolumAdi(u"İLAN BÖLÜMÜ"_s), u"İlan"_s);

    // Sections in the order each first occurs, notices last, items keeping their order.
    const std::vector<ResmiGazeteKalem> items{
        kalemOf(u"YASAMA BÖLÜMÜ"_s, u"KANUN"_s, u"a"_s),
        kalemOf(u"İLAN BÖLÜMÜ"_s, QString(), u"b"_s),
        kalemOf(u"YÜRÜTME VE İDARE BÖLÜMÜ"_s, u"YÖNETMELİK"_s, u"c"_s),
        kalemOf(u"YASAMA BÖLÜMÜ"_s, u"KANUN"_s, u"d"_s),
        kalemOf(u"YÜRÜTME VE İDARE BÖLÜMÜ"_s, QString(), u"e"_s, u"https://x/e.pdf"_s, true),
    };
    const auto groups = gazeteBolumleri(items);
    ASSERT_EQ(groups.size(), 3u);
    QStringList labels, titles;
    for (const auto &[bolum, kalemler] : groups) {
        labels << gazeteBolumAdi(bolum);
        for (const auto &k : kalemler)
            titles << k.baslik;
    }
    EXPECT_EQ(labels, (QStringList{u"Yasama"_s, u"Yürütme ve İdare"_s, u"İlan"_s}));
    EXPECT_EQ(titles, (QStringList{u"a"_s, u"d"_s, u"c"_s, u"e"_s, u"b"_s}));

    const struct {
        ResmiGazeteKalem k;
        std::optional<QString> subtitle;
        bool pdf;
    } rows[] = {
        {kalemOf(u"X"_s, QString(), u"t"_s, u"https://x/A.PDF"_s, true), u"Mükerrer sayı"_s, true},
        {kalemOf(u"X"_s, QString(), u"t"_s, u"https://x/a.htm"_s), std::nullopt, false},
        {kalemOf(u"X"_s, u"TEBLİĞ"_s, u"t"_s, u"https://x/a.pdf?x"_s, true), u"Tebliğ · Mükerrer sayı"_s, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.k.adres.toStdString());
        EXPECT_EQ(gazeteKalemAltYazisi(r.k), r.subtitle);
        EXPECT_EQ(gazetePdfMi(r.k), r.pdf);
    }

    ResmiGazete g;
    g.tarih = QDateTime(QDate(2026, 12, 16), QTime(0, 0));
    EXPECT_EQ(gazeteKapakAltYazisi(g), u"Çarşamba"_s);
    g.sayi = 33117;
    g.bulundu = true;
    g.kalemler = items;
    // The notices do not count as regulations.
    EXPECT_EQ(gazeteKapakAltYazisi(g), u"Çarşamba · Sayı 33117 · 4 düzenleme"_s);
}

class FixedGazetteClock final : public Clock {
public:
    QDateTime at = QDateTime::currentDateTime();
    QDateTime now() const override { return at; }
};

class GazetteTest : public ScreenFixture {
protected:
    void TearDown() override
    {
        fake::gazeteArizasi(0);
        ScreenFixture::TearDown();
    }
    void open(int width = 1300)
    {
        start(
            1, [this](const RouteState &) { return new ResmiGazeteScreen(*container, &clock); }, width, true,
            {{u"/resmi-gazete/metin"_s, [this](const RouteState &s) -> QWidget * {
                  const auto *k = s.extraAs<ResmiGazeteKalem>();
                  return new ResmiGazeteMetinScreen(*container, k ? *k : ResmiGazeteKalem{});
              }},
             {u"/ai/sohbet"_s, [](const RouteState &s) -> QWidget * {
                  auto *p = new QLabel(s.uri.toString());
                  p->setObjectName(u"page:/ai/sohbet"_s);
                  return p;
              }}});
        ASSERT_TRUE(waitLoaded());
    }
    bool waitLoaded()
    {
        return waitUntil([&] { return visible(u"gazeteKapak"_s) || visible(u"gazeteHata"_s); });
    }
    // The "tarih" of every issue request so far ("-" for none).
    QStringList days() const
    {
        QStringList out;
        for (const auto &q : queriesTo("/api/resmi-gazete"))
            out << (q.hasQueryItem(u"tarih"_s) ? value(q, u"tarih"_s) : u"-"_s);
        return out;
    }
    // The issue of the day the page shows has arrived (the page asks for it afresh each time).
    bool issueSettled() const
    {
        QWidget *page = router->currentPage();
        auto *screen = qobject_cast<ResmiGazeteScreen *>(page);
        if (!screen && page)
            screen = page->findChild<ResmiGazeteScreen *>();
        return screen && !container->read(resmiGazeteProvider(screen->chosenDay())).isLoading();
    }
    // Whether a request since the last tap asked for `day` ("-" for none). Requests are logged
    // as they end, so one started before the tap may land after: the newest is no proof.
    bool askedSinceTap(const QString &day) const
    {
        return waitUntil([&] { return days().mid(m_tapMark).contains(day); });
    }
    void tapTool(const QString &name)
    {
        auto *b = find<Tappable>(name);
        ASSERT_TRUE(b) << name.toStdString();
        ASSERT_TRUE(b->isEnabled()) << name.toStdString();
        m_tapMark = days().size();
        b->tap();
        settle(); // a day picked in the dialog reaches the page on a later turn
        ASSERT_TRUE(waitUntil([&] {
            return issueSettled() && !visible(u"gazeteYukleniyor"_s) && (visible(u"gazeteKapak"_s) || visible(u"gazeteHata"_s));
        }));
        settle();
    }
    bool enabled(const QString &name) const
    {
        auto *w = find(name);
        return w && w->isEnabled();
    }
    QStringList sectionLabels() const
    {
        QStringList out;
        for (auto *l : router->currentPage()->findChildren<SectionLabel *>(u"gazeteBolum"_s))
            out << l->label()->text();
        return out;
    }

    FixedGazetteClock clock;
    qsizetype m_tapMark = 0;
};

// The issue keeps its own scroll area (a centred column rebuilt with each answer) under the
// kit's rule for the padding below the last card.
TEST_F(GazetteTest, AnIssueThatFitsDoesNotScrollByItsPadding)
{
    open(1280);
    auto *scroll = find<QScrollArea>(u"gazeteKaydirma"_s);
    ASSERT_TRUE(scroll);
    expectScrollsOnlyToShowWhatIsHidden(window.get(), scroll);
}

TEST_F(GazetteTest, CurrentIssueBySectionAndDayStepping)
{
    open();
    EXPECT_EQ(days(), QStringList{u"-"_s});
    EXPECT_EQ(textOf(u"gazeteKapakEtiketi"_s), u"RESMÎ GAZETE · BUGÜN"_s);
    EXPECT_FALSE(enabled(u"gazeteSonraki"_s));
    EXPECT_TRUE(textOf(u"gazeteKapakBilgi"_s).contains(u" · Sayı "_s)) << textOf(u"gazeteKapakBilgi"_s).toStdString();
    const QStringList labels = sectionLabels();
    ASSERT_FALSE(labels.isEmpty());
    // The kit's section label writes the names in capitals.
    EXPECT_EQ(labels.last(), u"İLAN"_s);
    EXPECT_TRUE(labels.contains(u"YÜRÜTME VE İDARE"_s)) << labels.join(u", "_s).toStdString();
    EXPECT_TRUE(find(u"gazetePdf"_s)) << "the decree is a PDF";

    const QDate today = QDate::currentDate();
    tapTool(u"gazeteOnceki"_s);
    EXPECT_TRUE(askedSinceTap(today.addDays(-1).toString(Qt::ISODate)));
    EXPECT_EQ(textOf(u"gazeteKapakEtiketi"_s), u"RESMÎ GAZETE"_s);
    EXPECT_TRUE(enabled(u"gazeteSonraki"_s));
    tapTool(u"gazeteSonraki"_s);
    // Forward to today asks for the current issue, without a date.
    EXPECT_TRUE(askedSinceTap(u"-"_s));
    EXPECT_FALSE(enabled(u"gazeteSonraki"_s));

    // A day without an issue is no error, and its day buttons still work.
    for (int i = 0; i < 5; ++i)
        tapTool(u"gazeteOnceki"_s);
    EXPECT_TRUE(askedSinceTap(today.addDays(-5).toString(Qt::ISODate)));
    EXPECT_TRUE(visible(u"gazeteBos"_s));
    EXPECT_FALSE(visible(u"gazeteOzetle"_s));
    EXPECT_EQ(textOf(u"gazeteKapakBilgi"_s), Fmt::dayName(QDateTime(today.addDays(-5), QTime(0, 0))));
    tapTool(u"gazeteOnceki"_s);
    EXPECT_TRUE(visible(u"gazeteKapak"_s));
    EXPECT_FALSE(visible(u"gazeteBos"_s));
}

// Calendar days, not 24 hours: around the spring clock change in Istanbul (29 March 2015) a day
// of 23 hours would land on the wrong date.
TEST_F(GazetteTest, DatePickerAndStepsFollowCalendarDays)
{
    clock.at = QDateTime(QDate(2015, 4, 1), QTime(12, 0));
    open();
    const struct {
        QDate picked;
        const char *button;
        QString expected;
    } cases[] = {
        {QDate(2015, 3, 30), "gazeteOnceki", u"2015-03-29"_s},
        {QDate(2015, 3, 28), "gazeteSonraki", u"2015-03-29"_s},
        {QDate(2015, 3, 29), "gazeteSonraki", u"2015-03-30"_s},
        {QDate(2015, 3, 31), "gazeteSonraki", u"-"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picked.toString(Qt::ISODate).toStdString());
        dialogs->answer(QVariant(c.picked));
        tapTool(u"gazeteTarihSec"_s);
        ASSERT_TRUE(askedSinceTap(c.picked.toString(Qt::ISODate)));
        ASSERT_TRUE(waitLoaded());
        settle();
        EXPECT_EQ(textOf(u"gazeteTarih"_s), Fmt::dayMonth(QDateTime(c.picked, QTime(0, 0))) + u" 2015"_s);
        tapTool(QString::fromLatin1(c.button));
        EXPECT_TRUE(askedSinceTap(c.expected)) << days().join(u' ').toStdString();
    }
    const DialogRequest &req = dialogs->requests.front();
    EXPECT_EQ(req.message, u"Hangi günün Resmî Gazete'si?"_s);
    EXPECT_EQ(req.confirmLabel, u"Aç"_s);
    EXPECT_EQ(req.firstDate, QDate(2000, 1, 1));
    EXPECT_EQ(req.lastDate, QDate(2015, 4, 1));

    // Today picked, and a cancelled picker.
    dialogs->answer(QVariant(QDate(2015, 4, 1)));
    const auto before = days().size();
    tapTool(u"gazeteTarihSec"_s);
    ASSERT_TRUE(waitUntil([&] { return days().size() > before; }));
    EXPECT_TRUE(askedSinceTap(u"-"_s));
    ASSERT_TRUE(waitLoaded());
    const auto after = days().size();
    tapTool(u"gazeteTarihSec"_s); // no answer scripted: dismissed
    settle();
    EXPECT_EQ(days().size(), after);
}

// An issue whose date comes with a time in UTC: the cover, "BUGÜN", the picker and the day
// steps all go by the one day the record keeps, not one of them by the local day.
TEST_F(GazetteTest, ADateWithATimeIsOneDayEverywhere)
{
    clock.at = QDateTime(QDate(2025, 3, 2), QTime(10, 0));
    Json issue = Json::object();
    issue["tarih"] = "2025-03-01T21:00:00Z"; // midnight of 2 March in Istanbul
    issue["sayi"] = 32828;
    issue["bulundu"] = false;
    issue["kalemler"] = Json::array();
    server.setFault("GET", "/api/resmi-gazete", {.status = 200, .body = issue.dump(), .times = 1});
    open();
    EXPECT_EQ(textOf(u"gazeteTarih"_s), u"1 Mart 2025"_s);
    EXPECT_TRUE(textOf(u"gazeteKapakBilgi"_s).startsWith(u"Cumartesi"_s)) << textOf(u"gazeteKapakBilgi"_s).toStdString();
    EXPECT_EQ(textOf(u"gazeteKapakEtiketi"_s), u"RESMÎ GAZETE"_s);
    EXPECT_TRUE(enabled(u"gazeteSonraki"_s));
    dialogs->dismiss();
    tapTool(u"gazeteTarihSec"_s);
    ASSERT_FALSE(dialogs->requests.isEmpty());
    EXPECT_EQ(dialogs->requests.last().initialDate, QDate(2025, 3, 1));
    tapTool(u"gazeteOnceki"_s);
    EXPECT_TRUE(askedSinceTap(u"2025-02-28"_s));
}

TEST_F(GazetteTest, AnswersAreNeverReused)
{
    open();
    const QDate yesterday = QDate::currentDate().addDays(-1);
    tapTool(u"gazeteOnceki"_s);
    tapTool(u"gazeteSonraki"_s);
    tapTool(u"gazeteOnceki"_s);
    // a day shown before keeps its issue on screen while it is fetched again: wait for the fetch
    ASSERT_TRUE(waitUntil([&] { return days().size() >= 4; }));
    EXPECT_EQ(days(), (QStringList{u"-"_s, yesterday.toString(Qt::ISODate), u"-"_s, yesterday.toString(Qt::ISODate)}));

    // An item opened twice is read twice.
    auto *row = find<AppRow>(u"gazeteKalem:0"_s);
    ASSERT_TRUE(row);
    for (int i = 0; i < 2; ++i) {
        row = find<AppRow>(u"gazeteKalem:0"_s);
        ASSERT_TRUE(row);
        row->tap();
        ASSERT_TRUE(waitUntil([&] { return visible(u"gazeteMetin"_s) || visible(u"gazeteTarama"_s); }));
        router->pop();
        ASSERT_TRUE(waitLoaded());
    }
    EXPECT_EQ(queriesTo("/api/resmi-gazete/metin").size(), 2u);
}

TEST_F(GazetteTest, FailureShowsTheServersTextAndRetries)
{
    open();
    fake::gazeteArizasi(1);
    tapTool(u"gazeteOnceki"_s);
    ASSERT_TRUE(visible(u"gazeteHata"_s));
    auto *error = find<ErrorView>(u"gazeteHata"_s);
    ASSERT_TRUE(error);
    bool shown = false;
    for (auto *t : error->findChildren<QWidget *>()) {
        if (auto *k = qobject_cast<KitText *>(t))
            shown = shown || k->text().contains(u"Resmî Gazete şu an okunamıyor"_s);
        if (auto *l = qobject_cast<QLabel *>(t))
            shown = shown || l->text().contains(u"Resmî Gazete şu an okunamıyor"_s);
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(messages().isEmpty()) << "no snackbar for a server error";
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return visible(u"gazeteKapak"_s); }));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    EXPECT_EQ(days(), (QStringList{u"-"_s, yesterday, yesterday}));
}

TEST_F(GazetteTest, ItemTextScannedNoticeAndSummaries)
{
    open();
    // The issue's summary goes to the AI tab as a search, sent at once.
    click(u"gazeteOzetle"_s);
    const auto issueLaunch = container->read(aiSelectionProvider);
    ASSERT_TRUE(issueLaunch.has_value());
    EXPECT_EQ(issueLaunch->kind, AiConversationKind::arama);
    EXPECT_EQ(issueLaunch->message, gazeteOzetIstegi(QDate::currentDate()));
    EXPECT_TRUE(issueLaunch->send);
    router->go(u"/"_s);
    ASSERT_TRUE(waitLoaded());

    // Find a readable regulation and the scanned court decision among today's or yesterday's.
    const auto openItem = [&](const QString &tur) -> bool {
        for (int i = 0;; ++i) {
            auto *row = find<AppRow>(u"gazeteKalem:"_s + QString::number(i));
            if (!row)
                return false;
            if (row->subtitleText() && row->subtitleText()->text() == tur) {
                row->tap();
                return waitUntil([&] { return visible(u"gazeteMetin"_s) || visible(u"gazeteTarama"_s); });
            }
        }
    };
    ASSERT_TRUE(openItem(u"Yönetmelik"_s));
    EXPECT_EQ(textOf(u"gazeteMetinBaslik"_s), u"Yönetmelik"_s);
    EXPECT_TRUE(textOf(u"gazeteMetin"_s).contains(u"MADDE 1"_s));
    const QString adres = find<ResmiGazeteMetinScreen>(u"resmiGazeteMetinScreen"_s)->kalem().adres;
    click(u"gazeteKopyala"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), adres);
    EXPECT_EQ(messages().last(), u"Bağlantı kopyalandı."_s);
    router->pop();
    ASSERT_TRUE(waitLoaded());

    // The decree of the constitutional court is scanned on every other day.
    if (!openItem(u"Anayasa mahkemesi kararı"_s) || !visible(u"gazeteTarama"_s)) {
        router->go(u"/"_s);
        ASSERT_TRUE(waitLoaded());
        tapTool(u"gazeteOnceki"_s);
        if (visible(u"gazeteBos"_s))
            tapTool(u"gazeteOnceki"_s);
        ASSERT_TRUE(openItem(u"Anayasa mahkemesi kararı"_s));
    }
    ASSERT_TRUE(visible(u"gazeteTarama"_s));
    EXPECT_FALSE(visible(u"gazeteMetin"_s));
    EXPECT_TRUE(visible(u"gazeteTaramaSitedeAc"_s));
    const ResmiGazeteKalem kalem = find<ResmiGazeteMetinScreen>(u"resmiGazeteMetinScreen"_s)->kalem();
    click(u"gazeteKalemOzetle"_s);
    const auto itemLaunch = container->read(aiSelectionProvider);
    ASSERT_TRUE(itemLaunch.has_value());
    EXPECT_FALSE(itemLaunch->kind.has_value());
    EXPECT_TRUE(itemLaunch->send);
    EXPECT_EQ(itemLaunch->message,
              u"Resmî Gazete'deki şu düzenlemeyi oku ve özetle; neyi değiştirdiğini, kimleri etkilediğini ve yürürlük tarihini yaz: \""_s
                  + kalem.baslik + u"\" "_s + kalem.adres);
}

// An item's text is shown whole up to the length of a long regulation; megabytes from the
// server are cut before they are laid out (a 10 MB label holds the window for minutes).
TEST_F(GazetteTest, ALongTextIsShownWholeAndMegabytesAreCut)
{
    const struct {
        const char *name;
        qsizetype size;
        bool whole;
    } cases[] = {{"a long regulation", 90000, true}, {"megabytes", 2 * 1024 * 1024, false}};
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        while (qsizetype(text.size()) < c.size)
            text += "Madde 1 - Bu Yönetmeliğin amacı, kiracının temerrüdü hâlinde izlenecek usulü belirlemektir. ";
        const Json answer{{"adres", "https://x.gov.tr/a.htm"}, {"metin", text}, {"okunabilir", true}};
        server.setFault("GET", "/api/resmi-gazete/metin", {.status = 200, .body = answer.dump(), .times = 1});
        router->push(u"/resmi-gazete/metin"_s, kalemOf(u"YÜRÜTME VE İDARE BÖLÜMÜ"_s, u"YÖNETMELİK"_s, u"Uzun"_s));
        // Megabytes to read and decode take a while in an unoptimised build.
        ASSERT_TRUE(waitUntil([&] { return visible(u"gazeteMetin"_s); }, std::chrono::minutes(2)));
        const QString shown = find<QLabel>(u"gazeteMetin"_s)->text();
        if (c.whole) {
            EXPECT_EQ(shown, QString::fromStdString(text));
        } else {
            EXPECT_LE(shown.size(), 100000);
            EXPECT_TRUE(shown.startsWith(u"Madde 1 - Bu Yönetmeliğin amacı"_s));
            EXPECT_TRUE(shown.endsWith(u"…"_s));
        }
        router->pop();
        ASSERT_TRUE(waitLoaded());
    }
}

// Only web addresses leave the program; anything else the server hands over is refused.
TEST_F(GazetteTest, SiteOpensOnlyWebAddresses)
{
    open();
    const QString refused[] = {u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"smb://sunucu/pay"_s,
                               u"https:///yol-yok"_s, QString()};
    for (const QString &adres : refused) {
        SCOPED_TRACE(adres.toStdString());
        dialogs->messages.clear();
        router->push(u"/resmi-gazete/metin"_s, kalemOf(u"YARGI BÖLÜMÜ"_s, QString(), u"Karar"_s, adres));
        ASSERT_TRUE(waitUntil([&] { return visible(u"gazeteMetinHata"_s); }));
        EXPECT_EQ(textOf(u"gazeteMetinBaslik"_s), u"Resmî Gazete"_s);
        click(u"gazeteSitedeAc"_s);
        ASSERT_EQ(dialogs->messages.size(), 1);
        EXPECT_EQ(dialogs->messages.front().text, u"Bağlantı açılamadı."_s);
        EXPECT_TRUE(dialogs->messages.front().isError);
        router->pop();
        settle();
    }
}

} // namespace

/*
 * Drives the platform operator's console, its main page and its page for one watched chat, against
 * the fixture's test server. Tests open a page by route, act on widgets found by object name, then
 * compare the labels, the requests the server logged and the dialogs that were asked for. Requests
 * and page updates arrive later than the click that causes them, so results are waited for before
 * they are checked.
 */
#include "app/core/fmt.h"
#include "app/core/json.h"
#include "app/features/platform/platform_ekrani.h"
#include "app/features/platform/platform_sohbet_ekrani.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "tests/cases/screen_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QApplication>
#include <QPushButton>
#include <string_view>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Adds the console's two routes to the shared screen fixture. The page builders read container
// when a page is made, so a test may replace the container and call open again.
class Console : public ScreenFixture {
protected:
    void open(long long user, const QString &location)
    {
        std::vector<RouteDef> pages{
            {u"/platform"_s, [this](const RouteState &) { return new PlatformEkrani(*container); }},
            {u"/platform/sohbet/:id"_s,
             [this](const RouteState &s) { return new PlatformSohbetEkrani(*container, s.pathId()); }},
        };
        // The home page is a plain label; the tested page is pushed on top of it, which gives a
        // later pop somewhere to return to.
        start(user, [](const RouteState &) { return new QLabel(u"ana"_s); }, 1300, true, pages);
        router->push(location);
        settle();
    }
    // Waits until a limit dialog is on screen and returns it, or null when the wait runs out, so
    // callers assert on the result. Hidden dialogs are skipped, which keeps one that was closed
    // earlier from being taken for the new one.
    SinirPenceresi *limitDialog()
    {
        SinirPenceresi *found = nullptr;
        waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<SinirPenceresi *>(w); d && d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    // A missing row and a row without a subtitle both give an empty string, so the suffix checks
    // fail with a message instead of crashing.
    QString subtitle(const QString &row) const
    {
        auto *r = find<AppRow>(row);
        return r && r->subtitleText() ? r->subtitleText()->text() : QString();
    }
};

TEST_F(Console, MonthPickerStopsAtTheCurrentMonth)
{
    open(1, u"/platform"_s);
    ASSERT_TRUE(waitVisible(u"platform.toplam"_s));
    const QDate today = QDate::currentDate();
    const QDate month(today.year(), today.month(), 1);
    EXPECT_EQ(textOf(u"platform.ayMetni"_s), Fmt::monthYear(QDateTime(month, QTime(0, 0))));
    EXPECT_FALSE(find(u"platform.sonrakiAy"_s)->isEnabled());
    // Gives the month in the latest logged request. It is good only while a single request is
    // under way; once steps overlap, askedSince is used.
    auto asked = [&] { return value(queriesTo("/api/platform/ai-kullanim").back(), u"ay"_s); };
    EXPECT_EQ(asked(), platformMonthText(month));
    // Requests are logged as they end, and quick steps overlap: the month asked for since the
    // `from`th request, whichever ended last.
    auto askedSince = [&](size_t from, const QString &ay) {
        const auto all = queriesTo("/api/platform/ai-kullanim");
        // The start is held to the size of the log, so the iterator cannot pass the end.
        return std::any_of(all.begin() + qsizetype(std::min(from, all.size())), all.end(),
                           [&](const QUrlQuery &q) { return value(q, u"ay"_s) == ay; });
    };
    // back as far as January and one more: December of the year before
    const size_t first = queriesTo("/api/platform/ai-kullanim").size();
    // In March month.month() is 3, and three clicks lead to February, January and then December.
    for (int i = 0; i < month.month(); ++i)
        click(u"platform.oncekiAy"_s);
    ASSERT_TRUE(waitUntil([&] {
        return queriesTo("/api/platform/ai-kullanim").size() >= first + size_t(month.month()) &&
               askedSince(first, u"%1-12"_s.arg(month.year() - 1));
    }));
    EXPECT_TRUE(find(u"platform.sonrakiAy"_s)->isEnabled());
    // Counted only after all the backward requests are logged. One of them may have asked for
    // January too, and if it came in later it would pass for the answer to the forward click.
    const size_t before = queriesTo("/api/platform/ai-kullanim").size();
    click(u"platform.sonrakiAy"_s);
    ASSERT_TRUE(waitUntil([&] { return askedSince(before, u"%1-01"_s.arg(month.year())); }));
}

// Office 3 has a limit of its own and office 1 lives on the default, so between them they show
// both row texts and both ways the dialog opens.
TEST_F(Console, UsageLimitsAndTheLimitDialog)
{
    open(1, u"/platform"_s);
    ASSERT_TRUE(waitVisible(u"platform.ofis:3"_s));
    EXPECT_EQ(textOf(u"platform.sinirlar.gunluk"_s), u"Kullanıcı başına günlük sınır: 2,50 $");
    EXPECT_EQ(textOf(u"platform.sinirlar.varsayilan"_s), u"Büro varsayılanı: 40,00 $ / ay");
    EXPECT_TRUE(subtitle(u"platform.ofis:3"_s).endsWith(u" · sınır 12,50 $ / ay (büroya özel)"));
    EXPECT_TRUE(subtitle(u"platform.ofis:1"_s).endsWith(u" · sınır 40,00 $ / ay"));
    // a person who spent nothing today has no "bugün" part
    EXPECT_FALSE(subtitle(u"platform.kisi:1:1"_s).contains(u"bugün"));

    // own limit 12.5 opens as 13; an empty field is not saved
    click(u"platform.ofis:3"_s);
    SinirPenceresi *d = limitDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->field()->text(), u"13");
    d->field()->clear();
    QTest::keyClicks(d->field(), u"12a,5"_s);
    EXPECT_EQ(d->field()->text(), u"12,5"); // letters are filtered out
    // a paste keeps its figures rather than being refused whole
    for (const auto &[pasted, kept] : {std::pair{u"12 $"_s, u"12"_s}, std::pair{u"$ 1.250,75 / ay"_s, u"1.250,75"_s}}) {
        SCOPED_TRACE(pasted.toStdString());
        d->field()->clear();
        QGuiApplication::clipboard()->setText(pasted);
        // A paste arrives as one piece, so the filter has to pick through it: "$ 1.250,75 / ay"
        // loses the sign, blanks, slash and letters and leaves 1.250,75.
        d->field()->paste();
        EXPECT_EQ(d->field()->text(), kept);
    }
    d->field()->clear();
    QTest::mouseClick(d->findChild<QPushButton *>(u"sinir.kaydet"_s), Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    QTest::keyClicks(d->field(), u"12,5"_s);
    QTest::mouseClick(d->findChild<QPushButton *>(u"sinir.kaydet"_s), Qt::LeftButton);
    const auto own = sentLog.next("/api/platform/ofisler/3/ai-sinir", "PUT");
    ASSERT_TRUE(own);
    // The typed decimal comma has to become a JSON number with a point; the body is compared as
    // exact text.
    EXPECT_EQ(own->body, R"({"aylikUsd":12.5})");
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messages.isEmpty(); }));
    EXPECT_EQ(dialogs->messages.last().text, u"Sınır kaydedildi.");

    // an office on the default opens empty; "Varsayılana dön" sends null
    ASSERT_TRUE(waitVisible(u"platform.ofis:1"_s));
    click(u"platform.ofis:1"_s);
    // The pointer is fetched again because the earlier one belongs to the dialog that saving
    // closed.
    d = limitDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->field()->text(), QString());
    QTest::mouseClick(d->findChild<QPushButton *>(u"sinir.varsayilan"_s), Qt::LeftButton);
    const auto reset = sentLog.next("/api/platform/ofisler/1/ai-sinir", "PUT");
    ASSERT_TRUE(reset);
    // The key is sent with an explicit null and not left out: that is how the office's own limit
    // is taken away.
    EXPECT_EQ(reset->body, R"({"aylikUsd":null})");
}

// The limit dialog is a panel over the console's own window, like every other dialog: no window
// of its own with a title bar, and Escape or a click beside the panel closes it unsaved.
TEST_F(Console, TheLimitDialogOpensInsideTheWindow)
{
    open(1, u"/platform"_s);
    ASSERT_TRUE(waitVisible(u"platform.ofis:3"_s));
    QWidget *main = find(u"platform.ofis:3"_s)->window();
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    // Lists the windows shown since the snapshot above. Hidden ones do not count, so a closed
    // dialog is gone from the list even if its object still exists.
    const auto newWindows = [&] {
        QList<QWidget *> shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w))
                shown << w;
        return shown;
    };
    for (const char *closeBy : {"Escape", "a click beside the panel"}) {
        SCOPED_TRACE(closeBy);
        click(u"platform.ofis:3"_s);
        SinirPenceresi *d = limitDialog();
        ASSERT_NE(d, nullptr);
        const QList<QWidget *> shown = newWindows();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first(), d);
        EXPECT_TRUE(d->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(d->windowModality(), Qt::WindowModal);
        EXPECT_EQ(d->parentWidget(), main);
        // it lies over the window, its panel inside it
        EXPECT_EQ(d->geometry(), main->geometry());
        QWidget *panel = d->findChild<QWidget *>(u"sheet-panel"_s);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(d->rect().contains(panel->geometry()));
        EXPECT_LT(panel->width(), main->width());
        // The comparison goes through string_view because == on two char pointers would compare
        // addresses. The click at 4,4 lands in the dialog's top left corner, which belongs to the
        // dialog but lies outside its panel.
        if (std::string_view(closeBy) == "Escape")
            QTest::keyClick(d->field(), Qt::Key_Escape);
        else
            QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_TRUE(waitUntil([&] { return newWindows().isEmpty(); }));
    }
    // Gives a request that was wrongly sent by either way of closing time to reach the server
    // before the log is checked.
    settle();
    EXPECT_TRUE(server.requestsTo("/api/platform/ofisler/3/ai-sinir").empty());
}

// Closing 71 is still waiting and 70 is already done. The test clicks the done one, then refuses
// and finally accepts the question for 71, checking after each step what was asked or sent.
TEST_F(Console, ClosingsAskBeforeBeingMarkedDeleted)
{
    open(1, u"/platform"_s);
    ASSERT_TRUE(waitVisible(u"platform.kapatma:71"_s));
    EXPECT_EQ(find<AppTag>(u"platform.kapatma.etiket:71"_s)->shownText(), u"BEKLİYOR");
    EXPECT_EQ(find<AppTag>(u"platform.kapatma.etiket:70"_s)->shownText(), u"SİLİNDİ");
    EXPECT_TRUE(subtitle(u"platform.kapatma:71"_s).endsWith(u" tarihine dek silinmeli"));
    EXPECT_TRUE(subtitle(u"platform.kapatma:70"_s).endsWith(u" tarihinde silindi"));
    // a done closing does not react
    click(u"platform.kapatma:70"_s);
    EXPECT_TRUE(dialogs->requests.isEmpty());
    // The answer is set before the click, since the question is answered as soon as it is asked.
    dialogs->answer(false);
    click(u"platform.kapatma:71"_s);
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests.first().title, u"Yıldırım Hukuk Bürosu");
    EXPECT_FALSE(dialogs->requests.first().destructive);
    EXPECT_EQ(dialogs->requests.first().confirmLabel, u"Silindi");
    // A refusal must send nothing; the one request counted at the end therefore belongs to the
    // accepted question.
    EXPECT_TRUE(server.requestsTo("/api/platform/buro-kapatma/71/tamamlandi").empty());
    dialogs->answer(true);
    click(u"platform.kapatma:71"_s);
    ASSERT_TRUE(waitUntil([&] {
        // The tag is looked up afresh on each try, because the list may be rebuilt when the new
        // state arrives and an old pointer would dangle.
        auto *tag = find<AppTag>(u"platform.kapatma.etiket:71"_s);
        return tag && tag->shownText() == u"SİLİNDİ";
    }));
    EXPECT_EQ(server.requestsTo("/api/platform/buro-kapatma/71/tamamlandi").size(), 1u);
}

TEST_F(Console, ChatsListAndAnOperatorOnlyServer)
{
    open(1, u"/platform"_s);
    ASSERT_TRUE(waitVisible(u"platform.sohbet:903"_s));
    EXPECT_EQ(find<AppRow>(u"platform.sohbet:903"_s)->titleText()->text(), u"(başlıksız)");
    EXPECT_NE(find(u"platform.sohbet.silindi:903"_s), nullptr);
    EXPECT_TRUE(subtitle(u"platform.sohbet:903"_s).endsWith(u" · 2 mesaj · Genel Sohbet"));
    click(u"platform.sohbet:903"_s);
    EXPECT_EQ(router->location(), u"/platform/sohbet/903");
    router->pop();
    // The pages were built on *container, so the window and the router go before the container is
    // replaced below.
    window.reset();
    router.reset();

    // someone who does not run the platform: errors with a retry, and no closings section
    container = std::make_unique<ProviderContainer>();
    // A new container has none of the fixture's overrides, so the test session and offline store
    // have to be put in again. The casts give the base type the providers hold.
    container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
    container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
    open(2, u"/platform"_s);
    ASSERT_TRUE(waitVisible(u"platform.kullanimHata"_s));
    ASSERT_TRUE(waitVisible(u"platform.sohbetHata"_s));
    // Looked for only after both errors are showing, so the section is not missing merely because
    // the page had yet to load.
    EXPECT_EQ(find(u"platform.kapatmalar"_s), nullptr);
}

// Everything in a watched conversation is outside input: shown exactly as it came, as text.
TEST_F(Console, WatchedChatShowsHostileContentAsText)
{
    open(1, u"/platform/sohbet/902"_s);
    ASSERT_TRUE(waitVisible(u"sohbet.hesap"_s));
    auto *title = find<KitText>(u"sohbet.baslik"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"<b>Kalın başlık</b><script>alert('x')</script>");
    const auto labels = router->currentPage()->findChildren<QLabel *>();
    // Without a label the loop below would check nothing and still pass.
    ASSERT_FALSE(labels.isEmpty());
    // A QLabel guesses its format by default and would render text that looks like HTML, so each
    // label has to be set to plain text.
    for (QLabel *l : labels)
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
    // Names carry the message's index from 0: a card's text ends in .metin, while a note or a tool
    // step is one label without that ending.
    EXPECT_EQ(find<QLabel>(u"sohbet.mesaj:0.metin"_s)->text(),
              u"<img src=x onerror=alert(1)> <a href=\"javascript:alert(2)\">tıkla</a>");
    // a system note: the role's label; an unknown role: an assistant card
    EXPECT_TRUE(find<QLabel>(u"sohbet.mesaj:1"_s)->text().startsWith(u"Sistem · <i>Sistem notu</i>"));
    EXPECT_NE(find<QLabel>(u"sohbet.mesaj:3.metin"_s), nullptr);
    // a very long line stays within the page
    EXPECT_LE(find<QLabel>(u"sohbet.mesaj:2.metin"_s)->width(), 800);
}

// A server that sends megabytes in a conversation: every label gets the beginning, cut before it
// is laid out (a 10 MB label holds the window for minutes).
TEST_F(Console, MegabyteTextsInAChatAreCut)
{
    // Two megabytes each: the network layer refuses a compressed answer that unpacks to more
    // than ten with the ratio of a repeated sentence.
    std::string huge;
    // The size is in UTF-8 bytes and whole sentences are appended, so the text ends slightly above
    // two megabytes.
    while (huge.size() < 2u * 1024 * 1024)
        huge += "Çok uzun bir ileti metni, kiracının temerrüdü nedeniyle tahliye; ";
    // The tool may be null, and it is tested first because a JSON string cannot be built from a
    // null pointer.
    auto message = [&](const char *role, const char *tool) {
        return Json{{"rol", role}, {"icerik", huge}, {"arac", tool ? Json(tool) : Json()},
                    {"createdAt", "2025-03-01T09:30:00Z"}};
    };
    // Makes the short message that comes last in the chat; once its label is visible, the huge
    // ones before it have been laid out as well.
    auto short_ = [](const char *role) {
        return Json{{"rol", role}, {"icerik", "Kısa bir yanıt."}, {"arac", nullptr}, {"createdAt", "2025-03-01T09:31:00Z"}};
    };
    const Json chat{{"baslik", "Uzun iletiler"}, {"hesap", huge}, {"silindi", false},
                    {"mesajlar", Json::array({message("Kullanici", nullptr), message("Arac", "belge_oku"), short_("Asistan")})}};
    // The fault hook serves as a canned answer here: status 200 with the large chat, given once.
    server.setFault("GET", "/api/platform/izlenen-sohbetler/904", {.status = 200, .body = chat.dump(), .times = 1});
    open(1, u"/platform/sohbet/904"_s);
    // Megabytes to read and decode take a while in an unoptimised build.
    ASSERT_TRUE(waitUntil([&] { return visible(u"sohbet.mesaj:2.metin"_s) || visible(u"sohbet.hata"_s); },
                          std::chrono::minutes(2)));
    // The wait above also ends on the error label, so a refused answer fails here with its own
    // text and not after two minutes.
    ASSERT_FALSE(visible(u"sohbet.hata"_s)) << textOf(u"sohbet.hata"_s).toStdString();
    const QString start = u"Çok uzun bir ileti metni, kira"_s;
    // A tool step may fill two lines, so its limit is twice that of one line; the account line and
    // the message card share the limit for long text.
    const struct {
        const char *label;
        qsizetype limit;
    } cases[] = {
        {"sohbet.hesap", kit::maxTextChars},
        {"sohbet.mesaj:0.metin", kit::maxTextChars},
        {"sohbet.mesaj:1", 2 * kit::maxLineChars},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        auto *label = find<QLabel>(QString::fromLatin1(c.label));
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->text().size(), c.limit);
        // The beginning is searched for anywhere in the label, since a tool step puts the tool's
        // name in front of it.
        EXPECT_TRUE(label->text().contains(start)) << label->text().left(80).toStdString();
    }
    // Sweeps the labels the table does not name, so an uncut text elsewhere on the page is caught
    // too.
    for (QLabel *l : router->currentPage()->findChildren<QLabel *>())
        EXPECT_LE(l->text().size(), kit::maxTextChars) << l->objectName().toStdString();
}

TEST_F(Console, RemovedUntitledChatAndAFailedRead)
{
    open(1, u"/platform/sohbet/903"_s);
    ASSERT_TRUE(waitVisible(u"sohbet.hesap"_s));
    // A chat that was read but has no title leaves the heading empty; the list shows "(başlıksız)"
    // for the same chat.
    EXPECT_EQ(find<KitText>(u"sohbet.baslik"_s)->text(), QString());
    EXPECT_TRUE(textOf(u"sohbet.hesap"_s).endsWith(u" · kullanıcı listeden kaldırmış"));
    const QString step = textOf(u"sohbet.mesaj:1"_s);
    EXPECT_TRUE(step.startsWith(u"belge_oku · "));
    EXPECT_LE(step.count(u'\n'), 1); // at most two lines
    router->pop();
    router->push(u"/platform/sohbet/999"_s);
    ASSERT_TRUE(waitVisible(u"sohbet.hata"_s));
    // When the read fails no title is known, so the heading falls back to the general word and is
    // not left empty as for chat 903.
    EXPECT_EQ(find<KitText>(u"sohbet.baslik"_s)->text(), u"Sohbet");
}

} // namespace

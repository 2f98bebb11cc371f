/*
 * Drives the AI chat, its article window, its in-app links and its composer through their widgets,
 * with a test server answering the requests. The fixture signs in, starts the program at a chosen
 * width and goes to a route; the tests then find widgets by object name, click them and check
 * texts, router location, provider values or the requests the server logged. Width matters
 * throughout: at 1200 the chat lives in the home shell's tab and an article opens as a dialog,
 * while narrow windows use a chat route and a sheet. Replies arrive through the event loop, so a
 * test waits for a widget to appear before it looks inside. The last two tests use a composer
 * alone, without fixture or server.
 */
#include "app/core/async.h"
#include "app/core/ui/app_layout.h"
#include "app/core/ui/dialogs.h"
#include "app/data/ai/ai_repository.h"
#include "app/data/ai_providers.h"
#include "app/data/home_providers.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_links.h"
#include "app/features/ai/ai_markdown.h"
#include "app/features/ai/ai_message_list.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/ai/atiflar.h"
#include "app/features/ai/mevzuat_maddesi_penceresi.h"
#include "app/features/ses/okuma/sesli_oku_dugmesi.h"
#include "app/widgets/dikte_dugmesi.h"
#include "app/widgets/kit_labels.h"
#include "tests/shell/shell_fixture.h"
#include "testserver/demo_ai.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The chat routes show the chat itself on narrow windows; on wide ones they hand their launch to
// the home shell's AI tab. Tests of the chat page use a narrow window.
constexpr int kConversationPageWidth = 900;

// Stands in for the browser: records what the program asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Handlers are set per scheme. The list also covers schemes the program is expected to refuse,
    // so that a file or javascript address that did get through would show up in urls instead of
    // reaching the desktop.
    OpenedUrls()
    {
        for (const char *scheme : {"http", "https", "file", "javascript", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // URL handlers are global to the process and point at this object, so they are removed before
    // it goes.
    ~OpenedUrls() override
    {
        for (const char *scheme : {"http", "https", "file", "javascript", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QStringList urls;
public Q_SLOTS:
    // QDesktopServices calls this by the name "open" through the meta-object, so it has to stay a
    // slot with this name and a single QUrl argument.
    void open(const QUrl &url) { urls << url.toString(); }
};

// Finds the article window by the prefix of its object name, which covers both mevzuat.pencere and
// mevzuat.sayfa. Hidden dialogs are passed over, so one that was closed but not yet deleted is not
// taken for the new one. Gives null when there is none, which lets callers poll it.
QDialog *articleWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName().startsWith(u"mevzuat."))
            return d;
    return nullptr;
}

// Unlike articleWindow() this does not ask for visibility and does not stop at the first match.
void closeArticleWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName().startsWith(u"mevzuat."))
            d->close();
}

// Clicks the first link to `target` in a rendered answer, as the user would.
void clickLink(AiMarkdown *md, const QString &target)
{
    // A fragment is a run of text with one character format, so a link's address can be read from
    // the format of the fragment that holds its text.
    for (QTextBlock b = md->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == target) {
                QTextCursor c(md->document());
                // One position past the start puts the cursor behind the link's first character,
                // so the click does not land on the edge between the link and the text before it.
                // cursorRect() is in viewport coordinates, which is why the click goes to the
                // viewport.
                c.setPosition(it.fragment().position() + 1);
                const QPoint at = md->cursorRect(c).center();
                QTest::mouseClick(md->viewport(), Qt::LeftButton, {}, at);
                return;
            }
    // This marks the test as failed but does not end it; the caller's next wait then fails as
    // well.
    ADD_FAILURE() << "no link to " << target.toStdString();
}

// Each test starts signed in as account 1. Article windows are top-level dialogs, so they are
// closed before the base fixture takes down the program they belong to.
class AiScreensTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        signIn(1);
    }
    void TearDown() override
    {
        closeArticleWindows();
        ShellFixture::TearDown();
    }

    // Starts the program and returns the chat of the given conversation with its messages loaded,
    // or null after a recorded failure, so callers check the result with ASSERT_TRUE. The default
    // width gives the chat page; a wide one gives the chat in the AI tab.
    AiChatView *openConversation(qint64 id, int width = kConversationPageWidth)
    {
        start(width);
        router->go(u"/ai/"_s + QString::number(id));
        // on a wide window the chat appears in the AI tab once the route has handed it over
        AiChatView *page = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (page = find<AiChatView>(u"aiChatView"_s)) != nullptr; }));
        if (!page)
            return nullptr;
        // The view exists before its messages have arrived, so finding it is not enough: callers
        // index entries straight away.
        EXPECT_TRUE(waitUntil([&] { return page->list()->entryCount() > 0; }));
        return page;
    }
};

} // namespace

TEST_F(AiScreensTest, ConversationShowsBubblesStepRunsAnswersAndTheCaseLink)
{
    // Conversation 4 is a summary of a case: question, three steps, the answer, the case link.
    AiChatView *page = openConversation(4);
    ASSERT_TRUE(page);
    AiMessageList *list = page->list();
    ASSERT_EQ(list->entryCount(), 4);
    // The rows are built first because the checks below search for widgets inside them.
    for (int i = 0; i < list->entryCount(); ++i)
        list->ensureBuilt(i);

    auto *bubble = list->entryRow(0)->findChild<QLabel *>(u"ai.kullaniciMetni"_s);
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->text(), u"Dosyayı özetle, sıradaki adımı söyle."_s);
    // Plain text keeps anything in the question that looks like markup visible as it was typed.
    EXPECT_EQ(bubble->textFormat(), Qt::PlainText);

    auto *steps = list->entryRow(1);
    EXPECT_EQ(steps->findChild<KitText *>(u"ai.adimlarBasligi"_s)->text(), u"3 kaynağa bakıldı"_s);
    QWidget *box = steps->findChild<QWidget *>(u"ai.adimListesi"_s);
    // isVisibleTo() tells whether the box would show if the row did, so the answer depends on the
    // collapsed state alone and not on where the list is scrolled.
    EXPECT_FALSE(box->isVisibleTo(steps));
    // The chat opens at its end; the run of steps is scrolled into view before the click.
    list->ensureWidgetVisible(steps->findChild<QWidget *>(u"ai.adimlar"_s));
    flushQueued();
    QTest::mouseClick(steps->findChild<QWidget *>(u"ai.adimlar"_s), Qt::LeftButton);
    EXPECT_TRUE(box->isVisibleTo(steps));
    QStringList labels;
    for (auto *t : box->findChildren<KitText *>())
        labels << t->text();
    EXPECT_TRUE(labels.contains(u"Süre hesaplandı"_s)) << labels.join(u", ").toStdString();
    EXPECT_TRUE(labels.contains(u"2 duruşma"_s)) << labels.join(u", ").toStdString();

    QWidget *answer = list->entryRow(2);
    auto *md = answer->findChild<AiMarkdown *>();
    ASSERT_TRUE(md);
    // A citation in the answer becomes a link of the form mevzuat:law/article, here law 2004 and
    // article 67.
    EXPECT_TRUE(md->renderedMarkdown().contains(u"[İİK m. 67](mevzuat:2004/67)"_s));
    EXPECT_FALSE(md->linkText(u"mevzuat:2004/67"_s).isEmpty());
    EXPECT_TRUE(answer->findChild<QWidget *>(u"ai.bildir"_s));
    auto *listen = answer->findChild<SesliOkuDugmesi *>();
    ASSERT_TRUE(listen);
    EXPECT_TRUE(listen->kimlik().startsWith(u"ai-"_s));

    // "Kopyala" copies the raw answer, without the citation links.
    QTest::mouseClick(answer->findChild<QWidget *>(u"ai.kopyala"_s), Qt::LeftButton);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(u"İİK m. 67 uyarınca"_s));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(u"mevzuat:"_s));
    EXPECT_TRUE(messages().contains(u"Metin kopyalandı."_s));

    // The link card follows the assistant's in-app path through the router.
    QWidget *card = list->entryRow(3)->findChild<QWidget *>(u"ai.baglanti-"_s + list->entryRow(3)->objectName().section(u'-', 1));
    // The name looked up above ends in what follows the first dash of the row's own name. If no
    // child carries that name, the first tappable widget of the row is taken.
    if (!card)
        card = list->entryRow(3)->findChildren<Tappable *>().value(0);
    ASSERT_TRUE(card);
    const QString before = router->location();
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return router->location().startsWith(u"/cases/"_s); })) << router->location().toStdString();
    EXPECT_NE(router->location(), before);
}

// Follows a report from the button under the answer through the list of reasons to the request
// body and the closing message.
TEST_F(AiScreensTest, ReportSheetSendsTheReasonAndThanks)
{
    AiChatView *page = openConversation(1);
    ASSERT_TRUE(page);
    AiMessageList *list = page->list();
    QWidget *answer = list->ensureBuilt(list->entryCount() - 1);
    ASSERT_TRUE(answer);
    // Opening the conversation has already made requests; with the log emptied, the search below
    // sees just those made from here on.
    server.clearLog();
    // The answer is set before the click that asks for it. Index 1 is the second item, "Yanlış ya
    // da uydurma bilgi", which has to reach the server as "hatali".
    dialogs->answer(QVariant(1));
    QTest::mouseClick(answer->findChild<QWidget *>(u"ai.bildir"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return messages().contains(u"Bildiriminiz alındı."_s); })) << messages().join(u"|").toStdString();
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, u"Bu cevapta ne sorun var?"_s);
    EXPECT_EQ(dialogs->requests[0].items,
              (QStringList{u"Uygunsuz ya da saldırgan"_s, u"Yanlış ya da uydurma bilgi"_s, u"Başka bir sorun"_s}));
    // The search needs begin and end of one and the same list, so the log is held in a local.
    const auto sent = server.requests();
    const auto it = std::find_if(sent.begin(), sent.end(), [](const auto &r) { return r.path.find("/bildir") != std::string::npos; });
    ASSERT_NE(it, sent.end());
    EXPECT_EQ(it->body, R"({"neden":"hatali"})");
}

// Goes from a citation in an answer to the article window and from there to the browser, then
// repeats the last step with addresses that must not be opened.
TEST_F(AiScreensTest, CitationOpensTheArticleWindowAndFullTextOpensOnlyWebAddresses)
{
    OpenedUrls opened;
    AiChatView *page = openConversation(1, 1200); // wide: the chat in the AI tab
    ASSERT_TRUE(page);
    AiMessageList *list = page->list();
    QWidget *answer = list->ensureBuilt(list->entryCount() - 1);
    auto *md = answer->findChild<AiMarkdown *>();
    ASSERT_TRUE(md);
    // The citation after the emoji (a character outside the BMP) is linked at the right place;
    // the one in inline code is not.
    EXPECT_TRUE(md->renderedMarkdown().contains(u"📌 Yenilenen kira dönemlerinde artış, [TBK m. 344](mevzuat:6098/344)"_s));
    EXPECT_TRUE(md->renderedMarkdown().contains(u"`TBK m. 344`"_s));
    // The click position is worked out from the laid-out text, so pending work runs first.
    flushQueued();
    clickLink(md, u"mevzuat:6098/344"_s);
    QDialog *dlg = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dlg = articleWindow()) != nullptr; }));
    EXPECT_EQ(dlg->objectName(), u"mevzuat.pencere"_s); // wide window: a dialog
    auto *body = dlg->findChild<MevzuatMaddesiPenceresi *>();
    ASSERT_TRUE(body);
    // The dialog shows up before the article has been fetched; its text label marks the end of
    // loading.
    ASSERT_TRUE(waitUntil([&] { return dlg->findChild<QLabel *>(u"mevzuat.metin"_s) != nullptr; }));
    EXPECT_EQ(dlg->findChild<KitText *>(u"mevzuat.baslik"_s)->text(), u"6098 sayılı Türk Borçlar Kanunu m. 344"_s);
    EXPECT_TRUE(dlg->findChild<QLabel *>(u"mevzuat.metin"_s)->text().startsWith(u"Taraflarca yenilenen"_s));
    EXPECT_TRUE(dlg->findChild<KitText *>(u"mevzuat.kaynak"_s)->text().startsWith(u"Kaynak: mevzuat.gov.tr · "_s));
    QTest::mouseClick(dlg->findChild<QPushButton *>(u"mevzuat.tamMetin"_s), Qt::LeftButton);
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_TRUE(opened.urls[0].startsWith(u"https://www.mevzuat.gov.tr/"_s));
    dlg->close();

    // An article whose address is not a web address: refused, nothing opened.
    for (const char *adres : {"javascript:alert(1)", "file:///etc/passwd"}) {
        SCOPED_TRACE(adres);
        closeArticleWindows();
        flushQueued();
        opened.urls.clear();
        // The address is pasted into the JSON unescaped, which works as long as it holds no quote
        // or backslash.
        const std::string article = std::string(R"({"etiket":"X m. 1","kanunAdi":"X","kanunNo":1,"madde":"1","metin":"m","adres":")") +
                                    adres + R"("})";
        // The fault mechanism serves as a canned reply here: status 200 with an article whose
        // address is the one under test.
        server.setFault("GET", "/api/ai/mevzuat", fake::Fault{200, article});
        // The call is left running on its own, because the test has to go on and click inside the
        // window it opens.
        startDetached(mevzuatMaddesiniGoster(md, *container, u"X"_s, 1, u"1"_s), u"test: "_s);
        ASSERT_TRUE(waitUntil([&] { return articleWindow() && articleWindow()->findChild<QPushButton *>(u"mevzuat.tamMetin"_s); }));
        QTest::mouseClick(articleWindow()->findChild<QPushButton *>(u"mevzuat.tamMetin"_s), Qt::LeftButton);
        EXPECT_TRUE(opened.urls.isEmpty());
        // value() gives an empty string for an index outside the list, so a missing message fails
        // the comparison instead of reading out of range.
        EXPECT_EQ(messages().value(messages().size() - 1), u"Bağlantı açılamadı."_s);
    }
}

TEST_F(AiScreensTest, ArticleWindowShowsTheFailureAndRetries)
{
    start(700);
    // Nothing removes this fault before the retry, yet the retry must succeed, so the failure has
    // to wear off after the first request.
    server.setFault("GET", "/api/ai/mevzuat", fake::Fault{404, R"({"title":"Madde bulunamadı."})", "application/json", 0, false, false, 1});
    QWidget *host = router->currentPage();
    startDetached(mevzuatMaddesiniGoster(host, *container, u"TBK m. 49"_s, 6098, u"49"_s), u"test: "_s);
    QDialog *dlg = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dlg = articleWindow()) && dlg->findChild<KitText *>(u"mevzuat.hata"_s); }));
    EXPECT_EQ(dlg->objectName(), u"mevzuat.sayfa"_s); // narrow window: a sheet
    // Until an article has loaded, the title is the label the caller passed in. After the retry it
    // is built from the law's number and name and the article.
    EXPECT_EQ(dlg->findChild<KitText *>(u"mevzuat.baslik"_s)->text(), u"TBK m. 49"_s);
    EXPECT_EQ(dlg->findChild<KitText *>(u"mevzuat.hata"_s)->text(), u"Madde bulunamadı."_s);
    QTest::mouseClick(dlg->findChild<QPushButton *>(u"mevzuat.tekrar"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dlg->findChild<QLabel *>(u"mevzuat.metin"_s) != nullptr; }));
    EXPECT_EQ(dlg->findChild<KitText *>(u"mevzuat.baslik"_s)->text(), u"6098 sayılı Türk Borçlar Kanunu m. 49"_s);
}

TEST_F(AiScreensTest, AppLinksFollowOnlyPathsOfTheRouter)
{
    start(1200);
    QWidget *context = router->currentPage();
    struct Case {
        QString path;
        bool followed;
    };
    // The refused rows fail for different reasons: "//host" and "/\host" begin with a slash but
    // can be read as naming another host, "cases/1" lacks the leading slash, and "/no/such/page"
    // is well formed but has no route.
    const std::vector<Case> cases{
        {u"/cases/1004"_s, true},
        {u"/documents/3?x=1"_s, true},
        {u"//evil.example/cases/1"_s, false},
        {u"https://evil.example/"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"cases/1"_s, false},
        {u"/no/such/page"_s, false},
        {u"/\\evil.example"_s, false},
        {u""_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Each case starts from the same page, so a location left by the case before cannot pass
        // for a followed link.
        router->go(u"/ai/1"_s);
        const int depth = router->depth();
        EXPECT_EQ(openAppLink(router->currentPage(), *container, c.path), c.followed);
        // A followed link must arrive with its query intact, as "/documents/3?x=1" shows. A
        // refused one must not add a page to the stack.
        if (c.followed)
            EXPECT_EQ(router->location(), c.path);
        else
            EXPECT_EQ(router->depth(), depth);
    }
    (void)context;
    // The home path is special: with the AI tab chosen, going to "/" alone would leave the user on
    // that tab, so following the link also has to switch back to "Ana Sayfa".
    container->set(homeTabProvider, u"AI"_s);
    router->go(u"/ai/1"_s);
    EXPECT_TRUE(openAppLink(router->currentPage(), *container, u"/"_s));
    EXPECT_EQ(router->location(), u"/"_s);
    EXPECT_EQ(container->read(homeTabProvider), u"Ana Sayfa"_s);
}

TEST_F(AiScreensTest, OpenAiUsesTheTabOnWideWindowsAndARouteOnNarrowOnes)
{
    start(1200);
    AiLaunch launch;
    launch.message = u"Merhaba dünya"_s;
    router->go(u"/ai/1"_s);
    openAi(router->currentPage(), *container, launch);
    EXPECT_EQ(router->location(), u"/"_s);
    EXPECT_EQ(container->read(homeTabProvider), u"AI"_s);
    ASSERT_TRUE(container->read(aiSelectionProvider));
    // The nonce ties the stored selection to this very launch, not just to one with the same
    // message.
    EXPECT_EQ(container->read(aiSelectionProvider)->nonce, launch.nonce);

    resize(700);
    // Emptied before the narrow half, so that the last check proves the route did not fill it
    // again.
    container->set(aiSelectionProvider, std::optional<AiLaunch>());
    openAi(router->currentPage(), *container, launch);
    // The message travels in the query: the space turns into + and ü into its two UTF-8 bytes,
    // %C3%BC. The composer check below shows that it is decoded again.
    EXPECT_EQ(router->location(), u"/ai/sohbet?mesaj=Merhaba+d%C3%BCnya"_s);
    auto *page = find<AiChatView>(u"aiChatView"_s);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->composer()->controller()->toPlainText(), u"Merhaba dünya"_s);
    EXPECT_FALSE(container->read(aiSelectionProvider));
}

TEST_F(AiScreensTest, SendingFromTheComposerRevealsTheNewAnswer)
{
    // The pacing is overridden before start(), so the chat view finds the short interval when it
    // is created.
    AiChatPacing pacing = container->read(aiChatPacingProvider);
    pacing.interval = std::chrono::milliseconds(50);
    container->overrideWith(aiChatPacingProvider, pacing);
    server.withOffice([](fake::DemoOffice &o) {
        // The delay holds the answer back long enough for the thinking row to be seen; an
        // immediate answer could replace it between two polls.
        o.ai->answerDelay = std::chrono::milliseconds(150);
        o.accountById(1)->user["yapayZekaRizasi"] = "2025-03-03T07:00:00Z";
    });
    start(kConversationPageWidth);
    // The message reads "Kira artışı" once decoded. With gonder=1 the page sends it by itself; the
    // test never taps the send button.
    router->go(u"/ai/sohbet?kind=Genel&mesaj=Kira+art%C4%B1%C5%9F%C4%B1&gonder=1"_s);
    auto *page = find<AiChatView>(u"aiChatView"_s);
    ASSERT_TRUE(page);
    // First the question and the thinking row, then the answer, revealed word by word.
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(u"ai.dusunuyor"_s) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return page->findChild<AkanMarkdown *>() != nullptr; }));
    // The route named no conversation, so the id can only have come from sending.
    EXPECT_TRUE(page->launch().conversationId);
    AkanMarkdown *reveal = page->findChild<AkanMarkdown *>();
    // The reveal runs on a timer, one step per interval, so its length grows with the answer and
    // the wait gets a limit of its own.
    ASSERT_TRUE(waitUntil([&] { return !reveal->revealing(); }, std::chrono::seconds(15)));
    EXPECT_EQ(reveal->shownCount(), reveal->partCount());
    EXPECT_TRUE(page->composer()->controller()->toPlainText().isEmpty());
}

// Covers the composer's rules in one run: when sending is allowed, what the keys do, how chips
// react to a click and how the dictation button reports that it cannot work.
TEST_F(AiScreensTest, ComposerSendRuleChipsAndDictationStandIn)
{
    start(1200);
    QWidget *host = router->currentPage();
    int sent = 0;
    std::vector<AiEk> removed;
    auto *text = new QPlainTextEdit;
    AiComposer::Options options;
    // The callbacks hold references to sent and removed, which are locals of this test. That is
    // why the composer is deleted at the end and not left to its parent, the page.
    options.onSend = [&] { ++sent; };
    options.hint = u"Sorun"_s;
    options.onRemove = [&](const AiEk &ek) { removed.push_back(ek); };
    options.container = container.get();
    auto *composer = new AiComposer(text, options, host);
    composer->show();

    struct Case {
        const char *name;
        QString text;
        std::vector<AiEk> ekler;
        bool enabled;
        bool active;
    };
    // Text counts only once spaces and line breaks are taken off, an attachment is enough without
    // text, and a disabled composer does not send whatever it holds.
    const std::vector<Case> cases{
        {"empty", u""_s, {}, true, false},
        {"only spaces", u"   \n "_s, {}, true, false},
        {"text", u" soru "_s, {}, true, true},
        {"an attachment and no text", u""_s, {AiEk{7, u"a.pdf"_s}}, true, true},
        {"disabled with text", u"soru"_s, {}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        composer->setEkler(c.ekler);
        composer->setEnabledState(c.enabled);
        text->setPlainText(c.text);
        EXPECT_EQ(composer->sendButton()->active(), c.active);
        const int before = sent;
        composer->sendButton()->tap();
        // The tap goes through even when the button is inactive, so this checks that an inactive
        // button really calls nothing, not just that it looks inactive.
        EXPECT_EQ(sent, before + (c.active ? 1 : 0));
        EXPECT_EQ(composer->findChild<QWidget *>(u"ai.belgeEkle"_s)->isVisibleTo(composer), c.enabled);
        EXPECT_EQ(composer->dictation()->isVisibleTo(composer), c.enabled);
    }

    // Enter sends, Shift+Enter starts a new line.
    composer->setEnabledState(true);
    composer->setEkler({});
    text->setPlainText(u"a"_s);
    // setPlainText() leaves the cursor at the start, where Shift+Enter would give "\na" instead of
    // "a\n".
    text->moveCursor(QTextCursor::End);
    text->setFocus();
    const int before = sent;
    QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(sent, before);
    EXPECT_EQ(text->toPlainText(), u"a\n"_s);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(sent, before + 1);

    // Chips: removable while enabled; a disabled composer's chips open their document.
    composer->setEkler({AiEk{7, u"Dilekçe.DOCX"_s}, AiEk{8, u"README"_s}});
    flushQueued();
    ASSERT_EQ(composer->chips().size(), 2);
    EXPECT_TRUE(composer->chips()[0]->removable());
    // "README" has no extension, so its chip must show the same icon as an empty extension does.
    EXPECT_EQ(composer->chips()[1]->icon(), AppStyles::documentIcon(QString()));
    AiEkCipi *first = composer->chips()[0];
    // The click lands 10 pixels from the right edge, on the part of the chip that removes it, and
    // not on its name.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() - 10, first->height() / 2));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].documentId, 7);
    composer->setEnabledState(false);
    flushQueued();
    ASSERT_EQ(composer->chips().size(), 2);
    EXPECT_FALSE(composer->chips()[0]->removable());
    // The chip is fetched from the composer again instead of using first, which points at a chip
    // from before the state changed.
    QTest::mouseClick(composer->chips()[0], Qt::LeftButton);
    EXPECT_EQ(router->location(), u"/documents/7"_s);

    // Without a recogniser on this platform the button says dictation is not available and stays disabled.
    composer->setEnabledState(true);
    DikteDugmesi *mic = composer->dictation();
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->toolTip(), u"Sesle yaz"_s);
    mic->tap();
    // The button learns only after the tap that there is no recogniser, so its state is polled.
    EXPECT_TRUE(waitUntil([&] { return mic->kullanilamaz(); }));
    EXPECT_FALSE(mic->isEnabled());
    EXPECT_EQ(messages().value(messages().size() - 1),
              u"Sesli dikte kullanılamıyor."_s);
    delete composer;
}

// Galleries and previews make a composer without a container: no dictation button, and
// switching it on and off must not reach for one.
TEST(AiComposerAlone, WithoutAContainerHasNoDictation)
{
    auto *text = new QPlainTextEdit;
    AiComposer composer(text, AiComposer::Options{.hint = u"Sorun"_s});
    EXPECT_EQ(composer.dictation(), nullptr);
    composer.setEnabledState(false);
    composer.setEnabledState(true);
    text->setPlainText(u"soru"_s);
    // Switching off and on again must leave the send rule working, with the text set afterwards.
    EXPECT_TRUE(composer.sendButton()->active());
}

// The box is as tall as its lines at its width, up to six. When its width changes (a narrower
// window, a box that gets its place after it was given its text) it fits the lines of the new
// width: none is hidden under its lower edge, and none is left empty under the text.
TEST(AiComposerAlone, FitsTheLinesOfItsNewWidth)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *text = new QPlainTextEdit;
    column->addWidget(new AiComposer(text, AiComposer::Options{.hint = u"Sorun"_s}, &host));
    column->addStretch(1);
    host.resize(900, 500);
    host.show();
    text->setPlainText(u"Kiracının tahliyesi için ihtarnamenin tebliğinden sonra işleyen süreler"_s);
    // A scroll bar maximum of 0 means that no line lies outside the box. It says nothing about
    // spare room, which the height checks below cover.
    const auto inSight = [&] { return text->verticalScrollBar()->maximum() == 0; };
    // The width is part of the condition because a resize may take effect later; without it the
    // old size could already satisfy the wait.
    ASSERT_TRUE(waitUntil([&] { return host.width() == 900 && inSight(); }));
    const int oneLine = text->height();
    // Each narrow width is followed by 900, so the box has to shrink back as well as grow. A box
    // that stayed tall would still have every line in sight, and only the comparison with oneLine
    // would catch it.
    for (int width : {420, 900, 330, 900}) {
        SCOPED_TRACE(width);
        host.resize(width, 500);
        EXPECT_TRUE(waitUntil([&] { return host.width() == width && inSight(); }));
        if (width == 900)
            EXPECT_EQ(text->height(), oneLine);
        else
            EXPECT_GT(text->height(), oneLine);
    }
}

#include "ai_screens_test.moc"

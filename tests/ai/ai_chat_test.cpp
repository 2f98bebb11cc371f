/*
 * Drives the AI chat through the real window against a fake server and checks what the user sees,
 * what is sent and when the chat stops asking for an answer. A test prepares the server's office,
 * opens a chat by route or by launch, types or taps, and then compares the widgets with the
 * server's request log. Waits between two reads of a conversation go through a pacing whose clock
 * the fixture moves by hand, so deadlines of minutes pass in milliseconds. Consent, faults and
 * answer delays have to be set before the page that meets them is opened.
 */
#include "app/core/async.h"
#include "app/data/ai_providers.h"
#include "app/data/case_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/features/ai/ai_chat_parts.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_consent.h"
#include "app/features/ai/ai_ek_tutucu.h"
#include "app/features/ai/ai_links.h"
#include "app/features/ai/ai_markdown.h"
#include "app/features/ai/ai_message_list.h"
#include "app/features/ai/ai_overlay.h"
#include "app/features/ai/ai_tasks.h"
#include "app/features/ai/ai_widgets.h"
#include "app/core/ui/file_dialogs.h"
#include "app/features/documents/upload/document_actions.h"
#include "app/features/home/home_screen.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_rows.h"
#include "testserver/demo_ai.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/fakes.h"
#include "tests/support/sheet_backdrop.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QCoroTimer>
#include <nlohmann/json.hpp>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The chat routes show the chat itself on narrow windows; on wide ones they hand their launch to
// the home shell's AI tab. Tests of the chat page use a narrow window.
constexpr int kChatPageWidth = 900;

using Body = nlohmann::ordered_json;

// Finds an overlay by object name among the application's top-level widgets. Hidden ones are
// passed over, so a dialog that was closed but not yet deleted does not count as open. Null means
// none is open now, which is why callers poll it inside waitUntil.
AiOverlay *openOverlay(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *o = qobject_cast<AiOverlay *>(w); o && o->isVisible() && o->objectName() == name)
            return o;
    return nullptr;
}

// Works on the list topLevelWidgets returned at the start, so overlays that go while the loop runs
// do not disturb it. Hidden overlays are rejected as well as open ones.
void closeOverlays()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *o = qobject_cast<AiOverlay *>(w))
            o->reject();
}

// A click on the dimmed part of an overlay: its top-left corner lies outside the panel.
void clickOutside(AiOverlay *o) { QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(4, 4)); }

// Fixture for the chat tests: user 1 signed in, a hand-moved clock, and an uploader that answers
// from a script instead of opening a file picker. `step` and `realPause` may be changed in the
// middle of a test, since each pause reads them anew.
class AiChatTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        signIn(1);
        // Time moves by hand: each pause between two reads moves the clock by `step` and
        // lets the event loop run briefly, so the fake server's real delays still pass.
        clock = std::make_shared<ManualClock>(QDateTime(QDate(2025, 3, 3), QTime(10, 0)));
        AiChatPacing pacing;
        pacing.clock = clock;
        auto *self = this;
        // The lambda is no coroutine itself; it only forwards to pause, a member coroutine. What
        // runs on after the call therefore depends on the fixture and not on the lambda's
        // captures.
        pacing.wait = [self](std::chrono::milliseconds ms) -> QCoro::Task<> { return self->pause(ms); };
        container->overrideWith(aiChatPacingProvider, pacing);
        uploader = std::make_shared<Uploads>();
        std::shared_ptr<Uploads> u = uploader;
        // The uploader is handed on as a shared_ptr by value, down into fakeUpload's parameters.
        // The coroutine's frame thus holds its own share, and an upload still under way has valid
        // records to work with.
        container->overrideWith(aiBelgeYukleyiciProvider, AiDocumentLoader(
            [u](QWidget *, ProviderContainer &, std::optional<qint64> caseId, int maxCount) -> QCoro::Task<std::vector<DocumentItem>> {
                return fakeUpload(u, caseId, maxCount);
            }));
        // The answer takes 250 ms of real time. With real pauses of 30 ms that leaves room for
        // several reads before it is there, so the thinking row can be observed.
        server.withOffice([](fake::DemoOffice &o) { o.ai->answerDelay = std::chrono::milliseconds(250); });
    }
    void TearDown() override
    {
        // Open overlays are closed while the fixture's window, router and container still exist;
        // the base class takes those down next.
        closeOverlays();
        ShellFixture::TearDown();
    }

    // Script and record of the fake uploader in one. Each call notes the limit and the case it was
    // given, then takes the front entry of `answers`; once these are used up a call yields no
    // documents.
    struct Uploads {
        std::vector<std::vector<DocumentItem>> answers; // one per call, in order
        std::vector<int> maxCounts;
        std::vector<std::optional<qint64>> caseIds;
        bool fail = false;
    };

    // Both arguments are recorded before the first suspension, so a test can compare them even for
    // a call that fails. The short pause makes the upload truly asynchronous, with a time in which
    // the chat shows it as running.
    static QCoro::Task<std::vector<DocumentItem>> fakeUpload(std::shared_ptr<Uploads> u, std::optional<qint64> caseId, int maxCount)
    {
        u->maxCounts.push_back(maxCount);
        u->caseIds.push_back(caseId);
        co_await chatTestPause(std::chrono::milliseconds(5));
        if (u->fail)
            throw ApiException(u"Belge yüklenemedi: dosya çok büyük."_s, 413, false);
        std::vector<DocumentItem> out;
        if (!u->answers.empty()) {
            out = u->answers.front();
            u->answers.erase(u->answers.begin());
        }
        // Keeps the promise a real picker makes about its limit. With maxCount 3, an answer of the
        // documents 7, 8, 9, 10, 11 comes back as 7, 8, 9.
        if (int(out.size()) > maxCount)
            out.resize(size_t(maxCount));
        co_return out;
    }
    // The timer lives in the coroutine's frame, so it exists until the timeout resumes the
    // coroutine. Nothing blocks meanwhile: the event loop goes on serving the window and the
    // network.
    static QCoro::Task<> chatTestPause(std::chrono::milliseconds ms)
    {
        QTimer t;
        t.setSingleShot(true);
        t.start(ms);
        co_await t;
    }
    // Two times pass here. The manual clock moves by `step`, or by the pause asked for when `step`
    // is zero; the real wait is `realPause` in both cases. With a step of ten minutes the clock
    // gains 600000 ms while the test waits 5 or 30 ms.
    QCoro::Task<> pause(std::chrono::milliseconds ms)
    {
        const auto by = step.count() > 0 ? step : ms;
        clock->advance(by.count());
        co_await chatTestPause(realPause);
    }

    // Builds documents that have just an id and a name made from it: 41 becomes "Belge-41.pdf".
    // The other fields keep their defaults.
    static std::vector<DocumentItem> documents(std::initializer_list<qint64> ids)
    {
        std::vector<DocumentItem> out;
        for (qint64 id : ids) {
            DocumentItem d;
            d.id = id;
            d.fileName = u"Belge-"_s + QString::number(id) + u".pdf"_s;
            out.push_back(d);
        }
        return out;
    }

    // Writes the consent straight into the server's account, without the dialog and without a
    // request in the log. The tests call it before the window is started.
    void giveConsent()
    {
        server.withOffice([](fake::DemoOffice &o) { o.accountById(1)->user["yapayZekaRizasi"] = "2025-03-03T07:00:00Z"; });
    }

    // Conversation 2's answer coming in ends: a line of text, then a link to `path`.
    void answerOfConversation2WithLink(const char *text, const QString &path)
    {
        // The text, the link and the end of the work are set in one go. Were `isleniyor` cleared
        // in a separate call, a read in between could find the answer finished without its link.
        server.withOffice([&](fake::DemoOffice &o) {
            fake::AiDemo::Conversation *c = o.ai->find(2, 1);
            c->json["messages"].push_back(o.ai->message("Asistan", text, 0));
            fake::OJson link = o.ai->message("Arac", "Sohbet ekranı", 0);
            link["toolName"] = "ekran_ac";
            link["link"] = path.toStdString();
            link["linkLabel"] = "Sohbeti aç";
            c->json["messages"].push_back(link);
            c->json["isleniyor"] = false;
        });
    }

    // The width counts only if there is no window yet: after start(1200) the chat opens in that
    // window, whatever is passed here. The wait ends at the first chat found, so a test with
    // several turns goes to "/" first, or it could be handed the chat of the turn before. A failed
    // wait is only noted, and null returned, so callers check the result.
    AiChatView *openChat(const QString &location, int width = kChatPageWidth)
    {
        if (!window)
            start(width);
        router->go(location);
        EXPECT_TRUE(waitUntil([&] { return chat() != nullptr; })) << location.toStdString();
        return chat();
    }
    AiChatView *chat() const { return find<AiChatView>(u"aiChatView"_s); }

    // Bodies of the sent messages in the order of the log. The count runs from the last clearLog,
    // so a test that never clears the log compares with a running total.
    std::vector<Body> sends() const
    {
        std::vector<Body> out;
        for (const auto &r : server.requests())
            // The log holds a request before its body; a body is there once it was handled.
            if (r.method == "POST" && r.path == "/api/ai/send" && !r.body.empty())
                out.push_back(Body::parse(r.body));
        return out;
    }
    // Counts reads of one conversation by its exact path; requests for the list or for another
    // conversation do not add to it.
    int reads(qint64 id) const
    {
        int n = 0;
        for (const auto &r : server.requests())
            if (r.method == "GET" && r.path == "/api/ai/conversations/" + std::to_string(id))
                ++n;
        return n;
    }
    // Giving and withdrawing consent use the same path and differ in the body's `verildi`, so both
    // are counted here.
    int consentPosts() const
    {
        int n = 0;
        for (const auto &r : server.requests())
            if (r.path == "/api/auth/yapay-zeka-rizasi")
                ++n;
        return n;
    }
    // Accepts null, because waits pass in a chat that may not have been built yet. Loading counts
    // as not idle: a conversation being opened is unfinished just as an answer being awaited is.
    bool idle(AiChatView *c) const { return c && !c->busy() && !c->loading(); }
    // For a test that shows something was NOT sent: what the program has started by now reaches
    // the server before a request the test sends after it, so once the server has answered that
    // one, a request still to come would have been logged already.
    void waitForRequestsSentSoFar()
    {
        // Gives work that is queued but not yet started its turn, so that its requests go out
        // ahead of the one below.
        flushEvents();
        // Taken before the status request, so that requestAfter cannot be satisfied by a status
        // read the program made earlier on its own.
        const auto after = server.lastSeq();
        runTask(container->read(apiClientProvider)->get(u"/api/ai/status"_s, {}, false));
        EXPECT_TRUE(server.requestAfter(after, "/api/ai/status"));
        flushEvents();
    }
    // The composer takes input once the server's AI status has arrived.
    void typeAndSend(AiChatView *c, const QString &text)
    {
        c->textBox()->setPlainText(text);
        EXPECT_TRUE(waitUntil([&] { return c->composer()->sendButton()->active(); }));
        c->composer()->sendButton()->tap();
    }
    // The chat's body is a stack of views. Tests tell the empty chat from the list of messages by
    // the object name of the current one.
    QWidget *shownBody(AiChatView *c) const { return c->findChild<QStackedWidget *>(u"ai.govde"_s)->currentWidget(); }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<Uploads> uploader;
    std::chrono::milliseconds step{0};
    std::chrono::milliseconds realPause{30};
};

} // namespace

// Follows one question from the route to the revealed answer, then a second one typed by hand. The
// case and the kind belong to the first message alone; after that the conversation's id stands for
// both.
TEST_F(AiChatTest, SendShowsThinkingThenRevealsTheAnswerAndFollowUpsCarryNoCaseOrKind)
{
    giveConsent();
    AiChatView *c = openChat(u"/ai/sohbet?kind=Genel&caseId=1001&mesaj=Kira+art%C4%B1%C5%9F%C4%B1+ne+olmal%C4%B1%3F&gonder=1"_s);
    ASSERT_TRUE(c);
    // The optimistic question and the thinking row while the server works.
    ASSERT_TRUE(waitUntil([&] { return c->findChild<QWidget *>(u"ai.dusunuyor"_s) != nullptr; }));
    EXPECT_TRUE(c->busy());
    EXPECT_FALSE(c->composer()->sendButton()->active());
    ASSERT_TRUE(waitUntil([&] { return idle(c) && c->findChild<AkanMarkdown *>() != nullptr; }, std::chrono::seconds(15)));
    // The launch takes over the new conversation's id as well, so both must name the same
    // conversation.
    EXPECT_EQ(c->conversationId(), c->launch().conversationId);
    // The thinking row may still exist after the answer, merely hidden; either way it must not be
    // seen.
    EXPECT_FALSE(c->findChild<QWidget *>(u"ai.dusunuyor"_s) && c->findChild<QWidget *>(u"ai.dusunuyor"_s)->isVisible());
    AkanMarkdown *reveal = c->findChild<AkanMarkdown *>();
    // Idle is not the end of it: the answer is complete, but its parts are uncovered one after
    // another. Only when revealing stops do the shown parts equal all parts.
    ASSERT_TRUE(waitUntil([&] { return !reveal->revealing(); }, std::chrono::seconds(15)));
    EXPECT_EQ(reveal->shownCount(), reveal->partCount());
    // The link to the chat's own case is not followed: the chat stays.
    EXPECT_TRUE(router->location().startsWith(u"/ai/sohbet"_s));

    ASSERT_EQ(sends().size(), 1u);
    const Body first = sends()[0];
    // The route's text is form-encoded: `+` stands for a space, and %C4%B1 is the UTF-8 form of
    // the dotless ı. The body must carry the decoded words.
    EXPECT_EQ(first["message"], "Kira artışı ne olmalı?");
    EXPECT_EQ(first["caseId"], 1001);
    EXPECT_EQ(first["kind"], "Genel");

    typeAndSend(c, u"  Peki süre ne zaman doluyor?  "_s);
    ASSERT_TRUE(waitUntil([&] { return sends().size() == 2u; }));
    ASSERT_TRUE(waitUntil([&] { return idle(c); }, std::chrono::seconds(15)));
    const Body second = sends()[1];
    // The spaces typed before and after the question are gone from what is sent.
    EXPECT_EQ(second["message"], "Peki süre ne zaman doluyor?");
    EXPECT_EQ(second["conversationId"], *c->conversationId());
    // A case id of null says the same as none, so both pass. `kind` is held to more: it must not
    // be in the body at all.
    EXPECT_TRUE(!second.contains("caseId") || second["caseId"].is_null()) << second.dump();
    EXPECT_FALSE(second.contains("kind")) << second.dump();
    EXPECT_TRUE(c->textBox()->toPlainText().isEmpty());
}

// An answer that saved a draft makes the chat leave for the document by itself. Its id is not
// known beforehand, so it is looked up on the server by file name after the move.
TEST_F(AiChatTest, AnswerThatSavesADraftLeadsToTheDocument)
{
    giveConsent();
    AiChatView *c = openChat(u"/ai/sohbet?kind=DilekceHazirlama&mesaj=Kira+tespit+davas%C4%B1+dilek%C3%A7esi&gonder=1"_s);
    ASSERT_TRUE(c);
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith(u"/documents/"_s); }, std::chrono::seconds(15)))
        << router->location().toStdString();
    // Stays 0 if no document has that name; the comparison below then fails, as the route names a
    // real id.
    long long created = 0;
    server.withOffice([&](fake::DemoOffice &o) {
        for (const auto &d : o.documents)
            if (d["fileName"] == "Dava_Dilekcesi_Taslak.docx")
                created = d["id"].get<long long>();
    });
    EXPECT_EQ(router->location(), u"/documents/"_s + QString::number(created));
}

// The same question is launched four times with a different answer to the consent dialog. Whether
// it is sent, whether consent is stored and whether the text waits in the box must all agree with
// each other.
TEST_F(AiChatTest, ConsentIsAskedBeforeTheFirstMessageOnly)
{
    struct Case {
        const char *name;
        bool alreadyGiven;
        enum { none, cancel, outside, accept } action;
        bool sent;
    };
    const std::vector<Case> cases{
        {"already given: no dialog, no request", true, Case::none, true},
        {"refused with Vazgeç", false, Case::cancel, false},
        {"dismissed by a tap outside", false, Case::outside, false},
        {"accepted after ticking", false, Case::accept, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        if (!window)
            start(1200);
        // Puts consent into the state the case needs through the program's own controller, so
        // server and client agree. It comes before clearLog, because this request goes to the path
        // consentPosts counts.
        runTask(container->read(authControllerProvider)->yapayZekaRizasi(k.alreadyGiven));
        router->go(u"/"_s);
        server.clearLog();
        AiChatView *c = openChat(u"/ai/sohbet?mesaj=Bu+hafta+hangi+duru%C5%9Fmalar%C4%B1m+var%3F&gonder=1"_s);
        ASSERT_TRUE(c);
        if (k.action != Case::none) {
            AiOverlay *dialog = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (dialog = openOverlay(u"ai.rizaPenceresi"_s)) != nullptr; }));
            auto *go = dialog->findChild<QPushButton *>(u"ai.riza.devam"_s);
            auto *box = dialog->findChild<ConsentBox *>();
            ASSERT_TRUE(go && box);
            // The button follows the box both ways: off, on after one tap, off after the second.
            // The box is left unticked, so the accepting case has to tap once more before it can
            // go on.
            EXPECT_FALSE(go->isEnabled());
            box->tap();
            EXPECT_TRUE(go->isEnabled());
            box->tap();
            EXPECT_FALSE(go->isEnabled());
            if (k.action == Case::cancel)
                QTest::mouseClick(dialog->findChild<QPushButton *>(u"ai.riza.vazgec"_s), Qt::LeftButton);
            else if (k.action == Case::outside)
                clickOutside(dialog);
            else {
                box->tap();
                QTest::mouseClick(go, Qt::LeftButton);
            }
        }
        if (k.sent) {
            ASSERT_TRUE(waitUntil([&] { return sends().size() == 1u && idle(c); }, std::chrono::seconds(15)));
            EXPECT_TRUE(c->textBox()->toPlainText().isEmpty());
        } else {
            // The suggested text waits in the box; nothing went to the server.
            ASSERT_TRUE(waitUntil([&] { return !c->textBox()->toPlainText().isEmpty(); }));
            // The launch's words are put into the box in decoded form, ready to be sent by hand
            // later.
            EXPECT_EQ(c->textBox()->toPlainText(), u"Bu hafta hangi duruşmalarım var?"_s);
            EXPECT_TRUE(sends().empty());
            EXPECT_EQ(shownBody(c)->objectName(), u"ai.bosSohbet"_s);
        }
        // One request for the accepting case and none for the others, the one with consent given
        // earlier included.
        EXPECT_EQ(consentPosts(), k.action == Case::accept ? 1 : 0);
        const auto user = container->read(authControllerProvider)->state().user;
        ASSERT_TRUE(user);
        // In these four cases consent is there exactly where the question was sent.
        EXPECT_EQ(user->yapayZekaRizasi.has_value(), k.sent);
    }
}

// Reads alternate with pauses, and two limits end them. In the first case the clock gains ten
// minutes per pause, so it stands at 30 minutes after the third and no fourth read follows. In the
// second, seven reads fail and the eighth brings the answer. In the third the eighth failure in a
// row gives up. Only the last shows an error; passing the deadline ends quietly.
TEST_F(AiChatTest, PollingEndsAtTheDeadlineOrTheEighthFailureInARow)
{
    struct Case {
        const char *name;
        std::chrono::milliseconds answerDelay;
        int failingReads;
        std::chrono::milliseconds step;
        bool answered;
        std::optional<QString> error;
        std::optional<int> reads;
    };
    const std::vector<Case> cases{
        // Ten minutes per pause: the 30-minute deadline passes after three reads.
        {"the answer outlasts the deadline", std::chrono::hours(10), 0, std::chrono::minutes(10), false, std::nullopt, 3},
        {"seven failures, then the answer", std::chrono::milliseconds(0), 7, std::chrono::milliseconds(0), true,
         std::nullopt, 8},
        {"eight failures in a row", std::chrono::hours(10), 8, std::chrono::milliseconds(0), false,
         u"Yapay zekâ servisi şu an yanıt veremiyor."_s, 8},
    };
    giveConsent();
    start(kChatPageWidth);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Set before the chat opens. A delay of ten hours means no answer can come while the test
        // runs; `failingReads` is how many reads fail before they work again.
        server.withOffice([&](fake::DemoOffice &o) {
            o.ai->answerDelay = k.answerDelay;
            o.ai->failingReads = k.failingReads;
        });
        step = k.step;
        // Nothing here depends on a real server delay, as the answer is either there at once or
        // out of reach, so the pauses can be short.
        realPause = std::chrono::milliseconds(5);
        server.clearLog();
        router->go(u"/"_s);
        AiChatView *c = openChat(u"/ai/sohbet"_s);
        ASSERT_TRUE(c);
        // The attachment is put in by id and name, without an upload, since only its fate after
        // the send matters here.
        c->ekler()->ekle({AiEk{41, u"Bilirkişi raporu.pdf"_s}});
        typeAndSend(c, u"Raporu incele ve itiraz noktalarını çıkar."_s);
        // The id is waited for first: it shows that the server accepted the message. Idle alone
        // could also describe the moment before the send has begun.
        ASSERT_TRUE(waitUntil([&] { return c->conversationId().has_value(); }));
        ASSERT_TRUE(waitUntil([&] { return idle(c); }, std::chrono::seconds(20)));
        const qint64 id = *c->conversationId();
        if (k.reads) {
            EXPECT_EQ(reads(id), *k.reads);
        }
        EXPECT_EQ(c->errorText(), k.error);
        EXPECT_EQ(c->findChild<AiErrorStrip *>() != nullptr, k.error.has_value());
        ASSERT_TRUE(c->conversation());
        const auto &messages = c->conversation()->messages;
        // The accepted message stays; the text and the attachment are not offered again.
        ASSERT_FALSE(messages.empty());
        EXPECT_GT(messages.front().id, 0);
        EXPECT_EQ(messages.front().content, u"Raporu incele ve itiraz noktalarını çıkar."_s);
        EXPECT_TRUE(c->textBox()->toPlainText().isEmpty());
        EXPECT_TRUE(c->ekler()->ekler().empty());
        const bool hasAnswer = std::any_of(messages.begin(), messages.end(),
                                           [](const AiMessage &m) { return m.role == AiMessageRole::asistan; });
        EXPECT_EQ(hasAnswer, k.answered);
        // An answered chat must take input again; for the two unanswered cases the state of the
        // box is left open.
        EXPECT_TRUE(c->composer()->controller()->isEnabled() || !k.answered);
    }
    server.withOffice([](fake::DemoOffice &o) { o.ai->failingReads = 0; });
}

// Two ways a send can go wrong. A refusal gives text and attachments back for another try. A 200
// whose body cannot be read leaves the box empty, because the server answered as if it had taken
// the message. Both must end the waiting and show an error.
TEST_F(AiChatTest, AFailedSendPutsTheTextAndAttachmentsBackAndAnUnreadableAnswerSpinsNothing)
{
    struct Case {
        const char *name;
        fake::Fault fault;
        QString error;
        bool restored;
    };
    const std::vector<Case> cases{
        {"the server refuses", fake::Fault{503, R"({"title":"Yapay zekâ şu an kullanılamıyor."})", "application/json", 0, false, false, 1},
         u"Yapay zekâ şu an kullanılamıyor."_s, true},
        {"an answer that cannot be read", fake::Fault{200, R"({"beklenmeyen":true})", "application/json", 0, false, false, 1},
         QString(), false},
    };
    giveConsent();
    start(1200);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        router->go(u"/"_s);
        AiChatView *c = openChat(u"/ai/sohbet"_s);
        ASSERT_TRUE(c);
        c->ekler()->ekle({AiEk{41, u"Bilirkişi raporu.pdf"_s}, AiEk{42, u"Karar.pdf"_s}});
        server.setFault("POST", "/api/ai/send", k.fault);
        typeAndSend(c, u"Bu iki belgeyi karşılaştır."_s);
        ASSERT_TRUE(waitUntil([&] { return c->errorText().has_value() && idle(c); }, std::chrono::seconds(10)));
        // An empty `error` in the table means the wording is not compared; the check after this
        // one still asks for some text.
        if (!k.error.isEmpty()) {
            EXPECT_EQ(*c->errorText(), k.error);
        }
        EXPECT_FALSE(c->errorText()->isEmpty());
        // The optimistic message is gone: a new chat returns to its empty view.
        EXPECT_FALSE(c->conversation().has_value());
        EXPECT_EQ(shownBody(c)->objectName(), u"ai.bosSohbet"_s);
        EXPECT_FALSE(c->findChild<QWidget *>(u"ai.dusunuyor"_s) && c->findChild<QWidget *>(u"ai.dusunuyor"_s)->isVisible());
        EXPECT_EQ(c->textBox()->toPlainText(), k.restored ? u"Bu iki belgeyi karşılaştır."_s : QString());
        // Attachments are looked at twice, in the holder that the send reads and in the chips the
        // user sees, as the two must not drift apart.
        EXPECT_EQ(c->ekler()->ekler().size(), k.restored ? 2u : 0u);
        EXPECT_EQ(c->composer()->chips().size(), k.restored ? 2 : 0);
        EXPECT_TRUE(c->composer()->controller()->isEnabled());
        // Closing the strip clears the error.
        QTest::mouseClick(c->findChild<QWidget *>(u"ai.hataKapat"_s), Qt::LeftButton);
        EXPECT_FALSE(c->errorText().has_value());
    }
}

// Opening a stored conversation is a read of its own. When it fails, by refusal or by an
// unreadable body, the loading must end, with the error strip over the empty view.
TEST_F(AiChatTest, AConversationThatCannotBeOpenedEndsTheLoadingWithItsError)
{
    struct Case {
        const char *name;
        fake::Fault fault;
        QString error;
    };
    const std::vector<Case> cases{
        {"the server refuses", fake::Fault{404, R"({"title":"Sohbet bulunamadı."})", "application/json", 0, false, false, 1},
         u"Sohbet bulunamadı."_s},
        {"an answer that cannot be read", fake::Fault{200, R"({"id":"x"})", "application/json", 0, false, false, 1}, QString()},
    };
    giveConsent();
    start(kChatPageWidth);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        router->go(u"/"_s);
        // Set after leaving for "/" and before the conversation opens, so that the page's first
        // read is the one that meets it.
        server.setFault("GET", "/api/ai/conversations/1", k.fault);
        AiChatView *c = openChat(u"/ai/1"_s);
        ASSERT_TRUE(c);
        ASSERT_TRUE(waitUntil([&] { return !c->loading(); }));
        ASSERT_TRUE(c->errorText());
        if (!k.error.isEmpty()) {
            EXPECT_EQ(*c->errorText(), k.error);
        }
        EXPECT_EQ(shownBody(c)->objectName(), u"ai.bosSohbet"_s);
        EXPECT_TRUE(c->findChild<AiErrorStrip *>());
    }
}

// A conversation's page may be handed a question to go on with by whoever opens it. Sent, it
// goes into that conversation once it is read, after an answer still coming in; only written,
// or when the conversation cannot be read, it waits in the box. A link in an answer, which the
// chat follows by itself, only opens the conversation: what its path says is never asked.
TEST_F(AiChatTest, AConversationsPageGoesOnWithTheQuestionItIsHanded)
{
    struct Case {
        const char *name;
        bool byLink; // the question is in the path of a link an answer of conversation 2 carries
        bool send;
        bool working; // the conversation is still being answered when it is opened
        bool unreadable;
    };
    const std::vector<Case> cases{
        {"sent", false, true, false, false},
        {"sent after the answer coming in", false, true, true, false},
        {"only written", false, false, false, false},
        {"sent, the conversation cannot be read", false, true, false, true},
        {"in the link of an answer", true, true, false, false},
    };
    giveConsent();
    start(kChatPageWidth);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The case's name makes each question unique. The turns share conversation 1 on the same
        // server, so without it askedAt would find the question an earlier turn had sent there.
        const QString question = u"Artış oranı bu yıl için de geçerli mi? ("_s + QString::fromUtf8(k.name) + u')';
        router->go(u"/"_s);
        server.clearLog();
        // A fault that an earlier turn set but did not use up must not strike this one.
        server.clearFaults();
        if (k.unreadable)
            server.setFault("GET", "/api/ai/conversations/1",
                            fake::Fault{404, R"({"title":"Sohbet bulunamadı."})", "application/json", 0, false, false, 1});
        // The conversation opened first is answering its last question.
        const auto answering = [&](long long id, bool answersItself) {
            server.withOffice([&](fake::DemoOffice &o) {
                fake::AiDemo::Conversation *c = o.ai->find(id, 1);
                c->json["messages"].push_back(o.ai->message("Kullanici", "Kira artışı için hangi endeks esas alınır?", 0));
                c->json["isleniyor"] = true;
                c->pending = answersItself;
                c->sentAt = std::chrono::steady_clock::now();
                c->answerAt = c->sentAt + std::chrono::milliseconds(300);
                c->stepsShown = 0;
            });
        };
        if (k.working)
            answering(1, true);
        // More than one chat can exist at once, as when a link opens a second page over the first.
        // Visibility and conversation id together pick the right one.
        const auto shown = [&](qint64 id) -> AiChatView * {
            for (auto *c : window->findChildren<AiChatView *>())
                if (c->isVisible() && c->conversationId() == id)
                    return c;
            return nullptr;
        };
        // Chat 2 has to be seen busy before its answer ends. The link then arrives as the end of
        // an answer the view is waiting for, which is the moment it follows links by itself.
        if (k.byLink) {
            answering(2, false);
            router->go(u"/ai/2"_s);
            ASSERT_TRUE(waitUntil([&] { return shown(2) && shown(2)->busy(); }));
            answerOfConversation2WithLink("Sorunuzu o sohbette sürdürelim.",
                                          u"/ai/1?mesaj="_s + encodeQueryComponent(question) + u"&gonder=1"_s);
        } else {
            // The same question handed over in code instead of in a path: here `send` is honoured,
            // whereas the link's `gonder=1` must not be.
            AiLaunch launch;
            launch.conversationId = 1;
            launch.message = question;
            launch.send = k.send;
            openAi(router->currentPage(), *container, launch);
        }
        ASSERT_TRUE(waitUntil([&] { return shown(1) != nullptr; }));
        AiChatView *c = shown(1);
        // Where the question stands in the conversation shown.
        const auto askedAt = [&]() -> std::optional<size_t> {
            if (!c->conversation())
                return std::nullopt;
            const auto &m = c->conversation()->messages;
            for (size_t i = 0; i < m.size(); ++i)
                if (m[i].role == AiMessageRole::kullanici && m[i].content == question)
                    return i;
            return std::nullopt;
        };
        if (k.byLink) {
            // An idle chat alone does not prove that nothing is on its way, so the requests
            // already started are flushed to the server before the log is read.
            ASSERT_TRUE(waitUntil([&] { return idle(c) && c->conversation(); }));
            waitForRequestsSentSoFar();
            EXPECT_TRUE(sends().empty());
            EXPECT_FALSE(askedAt());
            EXPECT_TRUE(c->textBox()->toPlainText().isEmpty());
        } else if (k.send && !k.unreadable) {
            // The wait is over only when an assistant's message stands after the question. The
            // search starts one past its position, so answers the conversation already held do not
            // count.
            ASSERT_TRUE(waitUntil([&] {
                if (c->busy() || !askedAt())
                    return false;
                const auto &m = c->conversation()->messages;
                return std::any_of(m.begin() + qsizetype(*askedAt()) + 1, m.end(),
                                   [](const AiMessage &x) { return x.role == AiMessageRole::asistan; });
            }));
            const auto sent = sends();
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent.front()["conversationId"], 1);
            EXPECT_EQ(sent.front()["message"], question.toStdString());
            // After what the conversation held, the answer that was coming in included.
            ASSERT_GT(*askedAt(), 0u);
            // With an answer still coming in, the question must wait its turn. The order is then
            // earlier question, its answer, this question; sent too early, it would have a user's
            // message right before it.
            EXPECT_EQ(c->conversation()->messages[*askedAt() - 1].role, AiMessageRole::asistan);
            EXPECT_TRUE(c->textBox()->toPlainText().isEmpty());
        } else {
            // Loading has to be over as well as the text in place, or the error and the log would
            // be looked at before the read has ended.
            ASSERT_TRUE(waitUntil([&] { return !c->loading() && c->textBox()->toPlainText() == question; }));
            EXPECT_FALSE(c->busy());
            EXPECT_FALSE(askedAt());
            EXPECT_TRUE(sends().empty());
            EXPECT_EQ(c->errorText().has_value(), k.unreadable);
        }
    }
}

// A new chat's link in an answer opens the chat with the question written out; only the user
// sends it.
TEST_F(AiChatTest, ANewChatsLinkInAnAnswerAsksNothingByItself)
{
    // The question holds spaces, a question mark and letters outside ASCII, so it must be encoded
    // as a query component before it goes into the link's path.
    const QString question = u"Kiracıya ihtar çekelim mi?"_s;
    giveConsent();
    start(kChatPageWidth);
    // Conversation 2 is being answered; its answer ends with the link.
    server.withOffice([&](fake::DemoOffice &o) {
        fake::AiDemo::Conversation *c = o.ai->find(2, 1);
        c->json["messages"].push_back(o.ai->message("Kullanici", "Kiracı ödemiyor, ne yapalım?", 0));
        c->json["isleniyor"] = true;
        // Not pending: the server adds no answer of its own, so the one with the link, given
        // below, is what ends the work.
        c->pending = false;
    });
    router->go(u"/ai/2"_s);
    ASSERT_TRUE(waitUntil([&] {
        for (auto *c : window->findChildren<AiChatView *>())
            if (c->isVisible() && c->conversationId() == 2 && c->busy())
                return true;
        return false;
    }));
    answerOfConversation2WithLink("Yeni bir sohbette soralım.",
                                  u"/ai/sohbet?mesaj="_s + encodeQueryComponent(question) + u"&gonder=1"_s);
    // The chat follows the answer's link by itself.
    AiChatView *yeni = nullptr;
    // The new chat is known by having no conversation id while the question stands in its box.
    // Chat 2 has an id and is never taken for it.
    ASSERT_TRUE(waitUntil([&] {
        for (auto *c : window->findChildren<AiChatView *>())
            if (c->isVisible() && !c->conversationId() && c->textBox()->toPlainText() == question)
                yeni = c;
        return yeni != nullptr;
    }));
    waitForRequestsSentSoFar();
    EXPECT_TRUE(sends().empty());
    // The send flag must be gone from the address as well, not merely ignored.
    EXPECT_FALSE(router->location().contains(u"gonder"_s));
}

// A question or a system note megabytes long: the label gets the beginning, cut before it is
// laid out (a 10 MB label holds the window for minutes).
TEST_F(AiChatTest, MegabyteMessagesAreCutBeforeTheyAreLaidOut)
{
    const struct {
        long long conversation;
        const char *role;
    } cases[] = {{1, "Kullanici"}, {2, "Sistem"}};
    giveConsent();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.role);
        // Repeats one sentence until it passes 10 MiB, counted in UTF-8 bytes. The role's name
        // leads each sentence, so the two cases can be told apart by their beginning.
        std::string huge;
        while (huge.size() < 10u * 1024 * 1024)
            huge += std::string(k.role) + " iletisi, kiracının temerrüdü nedeniyle tahliye; ";
        // Only the beginning can identify the label, as the rest is cut. The prefix stops before
        // the first letter outside ASCII, "Kullanici iletisi, kira" for the first case.
        const QString start = QString::fromLatin1(k.role) + u" iletisi, kira"_s;
        server.withOffice([&](fake::DemoOffice &o) {
            fake::AiDemo::Conversation *c = o.ai->find(k.conversation, 1);
            ASSERT_NE(c, nullptr);
            c->json["messages"].push_back(o.ai->message(k.role, huge, 2));
            c->json["messages"].push_back(o.ai->message("Asistan", "Kısa bir yanıt.", 1));
        });
        AiChatView *c = openChat(u"/ai/"_s + QString::number(k.conversation));
        ASSERT_TRUE(c);
        QLabel *shown = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QLabel *l : c->findChildren<QLabel *>())
                if (l->isVisible() && l->text().startsWith(start))
                    shown = l;
            return idle(c) && shown;
        }));
        // The limit covers the whole label, the ellipsis included.
        EXPECT_LE(shown->text().size(), kit::maxTextChars);
        EXPECT_TRUE(shown->text().endsWith(u"…"_s)) << shown->text().right(40).toStdString();
    }
}

TEST_F(AiChatTest, TheCasePickerListsAtMostSixtyMatchesAndShowsItsFailure)
{
    start(1200);
    // Static, so the provider's lambda can read the list without capturing it. A capture would
    // live in the lambda object, which the coroutine must not rely on after it has suspended.
    // Being static, the list outlasts a run, hence the clear.
    static std::vector<CaseListItem> many;
    many.clear();
    // Gives 150 cases numbered 2024/100 to 2024/249. Even ones are titled "Kira tespiti", odd ones
    // "Alacak davası", and number 7 alone has a client with Turkish capitals.
    for (int i = 0; i < 150; ++i) {
        CaseListItem item;
        item.id = 5000 + i;
        item.fileNumber = u"2024/%1 Esas"_s.arg(100 + i);
        item.title = i % 2 ? u"Alacak davası"_s : u"Kira tespiti"_s;
        item.clientName = i == 7 ? u"IŞIK İNŞAAT"_s : u"Müvekkil %1"_s.arg(i);
        many.push_back(item);
    }
    container->overrideWith(caseOptionsProvider, [](Ref) -> QCoro::Task<std::vector<CaseListItem>> { co_return many; });
    auto *sheet = new CasePickerSheet(*container, true, u"Hangi dosya?"_s, router->currentPage());
    // Rows of an earlier search are hidden at once and deleted on a later turn.
    auto rows = [&] {
        // isVisibleTo asks whether a row would show if the sheet did, so the count does not depend
        // on the sheet being on the screen.
        int n = 0;
        for (AppRow *r : sheet->findChildren<AppRow *>(QRegularExpression(u"^ai\\.dosya-"_s)))
            n += r->isVisibleTo(sheet);
        return n;
    };
    ASSERT_TRUE(waitUntil([&] { return rows() > 0; }));
    EXPECT_EQ(rows(), 60);
    struct Search {
        QString text;
        int rows;
    };
    for (const Search &q : std::vector<Search>{{u"  2024/11"_s, 10}, {u"kira"_s, 60}, {u"ışık"_s, 0}, {u"işik"_s, 1}}) {
        // The rows are counted right after the call, so the search has to apply at once and not
        // after a delay.
        sheet->setSearch(q.text);
        EXPECT_EQ(rows(), q.rows) << q.text.toStdString();
        auto *none = sheet->findChild<KitText *>(u"ai.dosyaYok"_s);
        EXPECT_EQ(none && none->isVisibleTo(sheet), q.rows == 0);
    }
    delete sheet;

    container->overrideWith(caseOptionsProvider, [](Ref) -> QCoro::Task<std::vector<CaseListItem>> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
        // exception then ends up in the task, as a failed request's would, instead of leaving the
        // call itself.
        throw ApiException(u"Dosyalar alınamadı."_s, 500, false);
        co_return std::vector<CaseListItem>{};
    });
    sheet = new CasePickerSheet(*container, true, u"Hangi dosya?"_s, router->currentPage());
    ASSERT_TRUE(waitUntil([&] { return sheet->findChild<KitText *>(u"ai.dosyaHata"_s) != nullptr; }));
    EXPECT_EQ(sheet->findChild<KitText *>(u"ai.dosyaHata"_s)->text(), u"Dosyalar alınamadı."_s);
    // Going on without a case still works.
    std::optional<std::optional<CaseListItem>> chosen;
    // Two levels of optional: the outer tells whether the signal came at all, the inner whether a
    // case came with it. Going on without a case must give a filled outer one and an empty inner
    // one.
    QObject::connect(sheet, &CasePickerSheet::chosen, sheet, [&](const std::optional<CaseListItem> &item) { chosen = item; });
    sheet->findChild<AppRow *>(u"ai.dosyasiz"_s)->tap();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_FALSE(chosen->has_value());
    delete sheet;
}

TEST_F(AiChatTest, AttachmentsUpToTenUploadedOnTheSpot)
{
    giveConsent();
    AiChatView *c = openChat(u"/ai/sohbet?caseId=1001"_s);
    ASSERT_TRUE(c);
    ASSERT_TRUE(waitUntil([&] { return c->composer()->isEnabled() && c->findChild<QWidget *>(u"ai.belgeEkle"_s)->isVisible(); }));
    // Runs one attach to its end. It also returns when the tap started no upload, as with ten
    // attachments held, because nothing is uploading then.
    auto attach = [&] {
        c->findChild<Tappable *>(u"ai.belgeEkle"_s)->tap();
        waitUntil([&] { return !c->ekler()->yukleniyor(); });
    };
    // Three uploads in turn. The first brings seven. The second is limited to 10 - 7 = 3, so its
    // answer is cut to 7, 8, 9, and as 7 is held already nine remain. The third has room for one
    // and brings 12, which makes ten.
    uploader->answers = {documents({1, 2, 3, 4, 5, 6, 7}), documents({7, 8, 9, 10, 11}), documents({12})};
    attach();
    EXPECT_EQ(c->ekler()->ekler().size(), 7u);
    EXPECT_EQ(uploader->maxCounts, (std::vector<int>{10}));
    EXPECT_EQ(uploader->caseIds.back(), 1001);
    // With seven held the picker admits three; the one already held is not attached twice.
    attach();
    EXPECT_EQ(uploader->maxCounts.back(), 3);
    std::vector<qint64> ids;
    for (const AiEk &ek : c->ekler()->ekler())
        ids.push_back(ek.documentId);
    EXPECT_EQ(ids, (std::vector<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    attach();
    ASSERT_EQ(c->ekler()->ekler().size(), 10u);
    EXPECT_EQ(c->composer()->chips().size(), 10);
    // An eleventh: no picker at all.
    const size_t calls = uploader->maxCounts.size();
    // The recorded calls are counted, not just the attachments: at the limit the uploader must not
    // even be asked.
    attach();
    EXPECT_EQ(uploader->maxCounts.size(), calls);
    EXPECT_EQ(c->ekler()->ekler().size(), 10u);
    // Removing one makes room; the same document can be attached again.
    AiEkCipi *chip = c->composer()->chips()[2];
    // The click lands ten pixels from the chip's right edge, half way down, on the part that
    // removes it. Chip 2 is document 3, the one attached again next.
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(chip->width() - 10, chip->height() / 2));
    EXPECT_EQ(c->ekler()->ekler().size(), 9u);
    uploader->answers = {documents({3})};
    attach();
    EXPECT_EQ(c->ekler()->ekler().size(), 10u);
    // A failed upload is shown and leaves the attachments as they were.
    c->ekler()->ekKaldir(AiEk{12, {}});
    // Document 12 has just been taken off by its id alone, which leaves nine and room for an
    // upload. At ten the uploader would not be called and the failure never met.
    uploader->fail = true;
    attach();
    EXPECT_EQ(c->errorText(), u"Belge yüklenemedi: dosya çok büyük."_s);
    EXPECT_EQ(c->ekler()->ekler().size(), 9u);
    EXPECT_FALSE(c->ekler()->yukleniyor());
    EXPECT_TRUE(c->composer()->controller()->isEnabled());
    // Sending carries their ids in order, with the request text for an empty box.
    std::vector<qint64> held;
    // Noted before the send, which empties the holder. Document 3 was attached again after its
    // removal and so stands last: 1, 2, 4, 5, 6, 7, 8, 9, 3.
    for (const AiEk &ek : c->ekler()->ekler())
        held.push_back(ek.documentId);
    c->composer()->sendButton()->tap();
    ASSERT_TRUE(waitUntil([&] { return sends().size() == 1u; }));
    const Body body = sends()[0];
    // An empty box with attachments still sends. The text is made from their number, here the
    // plural form.
    EXPECT_EQ(body["message"], "Ekteki belgeleri incele.");
    EXPECT_EQ(body["belgeIdleri"].get<std::vector<qint64>>(), held);
    EXPECT_TRUE(c->ekler()->ekler().empty());
    ASSERT_TRUE(waitUntil([&] { return idle(c); }, std::chrono::seconds(15)));
}

TEST_F(AiChatTest, PickedFilesAreUploadedToTheCaseAndTravelWithTheMessage)
{
    // The documents' own batch upload, with the file picker answered by a script.
    container->overrideWith(aiBelgeYukleyiciProvider, AiDocumentLoader(sohbeteBelgeYukle));
    // Answers the file picker with paths given in advance; each answer has to be set before the
    // tap that opens the picker.
    ScriptedFileDialogs files;
    QTemporaryDir dir;
    // The file is closed when `f` goes out of scope on return, so its content is on the disk
    // before an upload opens it by the returned path.
    auto makeFile = [&](const QString &name, int size) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(size, 'x'));
        return f.fileName();
    };
    giveConsent();
    AiChatView *c = openChat(u"/ai/sohbet?caseId=1004"_s);
    ASSERT_TRUE(c);
    ASSERT_TRUE(waitUntil([&] { return c->findChild<QWidget *>(u"ai.belgeEkle"_s) && c->findChild<QWidget *>(u"ai.belgeEkle"_s)->isVisible(); }));
    files.answer({makeFile(u"Bilirkişi raporu.pdf"_s, 3000), makeFile(u"Ek beyan.pdf"_s, 2000)});
    c->findChild<Tappable *>(u"ai.belgeEkle"_s)->tap();
    ASSERT_TRUE(waitUntil([&] { return c->ekler()->ekler().size() == 2u && !c->ekler()->yukleniyor(); }, std::chrono::seconds(15)));
    EXPECT_EQ(c->ekler()->ekler()[0].fileName, u"Bilirkişi raporu.pdf"_s);
    EXPECT_EQ(c->ekler()->ekler()[1].fileName, u"Ek beyan.pdf"_s);
    // These ids were given by the server on upload. They are used twice: to find the documents in
    // the office and check their case, and to compare with what the message carries.
    std::vector<qint64> ids{c->ekler()->ekler()[0].documentId, c->ekler()->ekler()[1].documentId};
    server.withOffice([&](fake::DemoOffice &o) {
        for (const qint64 id : ids) {
            const auto it = std::find_if(o.documents.begin(), o.documents.end(), [&](const auto &d) { return d["id"] == id; });
            ASSERT_NE(it, o.documents.end());
            EXPECT_EQ((*it)["caseId"], 1004);
        }
    });

    // An upload the server refuses is told by the uploader; what is attached stays.
    server.setFault("POST", "/api/documents", fake::Fault{500, R"({"title":"Depolama alanı dolu."})", "application/json", 0, false, false, 1});
    files.answer({makeFile(u"Karar.pdf"_s, 1000)});
    c->findChild<Tappable *>(u"ai.belgeEkle"_s)->tap();
    // This uploader reports its failure through the window's messages, unlike the scripted one of
    // the fixture, whose exception the chat shows in its own strip.
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty() && !c->ekler()->yukleniyor(); }, std::chrono::seconds(15)));
    EXPECT_TRUE(messages().join(u"|"_s).contains(u"Depolama alanı dolu."_s)) << messages().join(u"|"_s).toStdString();
    EXPECT_EQ(c->ekler()->ekler().size(), 2u);

    typeAndSend(c, u"Rapordaki hesap hatalarını bul."_s);
    ASSERT_TRUE(waitUntil([&] { return sends().size() == 1u; }));
    // Both ids in the order in which the files were picked; the refused third file must leave no
    // trace here.
    EXPECT_EQ(sends()[0]["belgeIdleri"].get<std::vector<qint64>>(), ids);
    ASSERT_TRUE(waitUntil([&] { return idle(c); }, std::chrono::seconds(15)));
    // The question in the list carries the two documents by name.
    const AiMessage &question = c->conversation()->messages.front();
    ASSERT_EQ(question.ekler.size(), 2u);
    EXPECT_EQ(question.ekler[1].fileName, u"Ek beyan.pdf"_s);
}

TEST_F(AiChatTest, TheAiTabKeepsItsChatWhenTheConversationIsCreatedAndStartsAnewOnNewChat)
{
    giveConsent();
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    AiLaunch launch;
    launch.caseId = 1001;
    launch.message = u"Sıradaki duruşma ne zaman?"_s;
    launch.send = true;
    openAi(router->currentPage(), *container, launch);
    AiChatView *c = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (c = chat()) != nullptr && c->isVisible(); }));
    // Watches the chat object itself. If the tab rebuilt its chat once the conversation had an id,
    // this pointer would be null or differ from the one found later.
    QPointer<AiChatView> first(c);
    EXPECT_EQ(c->launch().nonce, launch.nonce);
    ASSERT_TRUE(waitUntil([&] { return idle(c) && c->conversationId().has_value(); }, std::chrono::seconds(15)));
    // The selection now names the conversation, under the same nonce: the same chat stays.
    const auto selection = container->read(aiSelectionProvider);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->conversationId, c->conversationId());
    EXPECT_EQ(selection->nonce, launch.nonce);
    // A rebuilt chat would run its launch again, and that second send might still be on its way,
    // so it is given time to reach the log.
    waitForRequestsSentSoFar();
    EXPECT_EQ(chat(), first.data());
    EXPECT_EQ(sends().size(), 1u);

    // "Yeni çalışma" brings the AI home back in its place.
    auto *newChat = c->header()->findChild<Tappable *>(u"ai.yeniCalisma"_s);
    ASSERT_TRUE(newChat);
    newChat->tap();
    // Whether the old chat is deleted or merely hidden is left open; it must not be seen.
    ASSERT_TRUE(waitUntil([&] { return first.isNull() || !first->isVisible(); }));
    EXPECT_FALSE(container->read(aiSelectionProvider));
    ASSERT_TRUE(waitUntil([&] { return visible(u"ai.ev"_s); }));
    EXPECT_FALSE(chat() && chat()->isVisible());

    // Opened from another page, the home page is built anew and the launch still sends once.
    router->push(u"/takvim"_s);
    ASSERT_TRUE(waitForPage(u"/takvim"_s));
    AiLaunch again;
    again.message = u"Bu hafta hangi duruşmalarım var?"_s;
    again.send = true;
    openAi(router->currentPage(), *container, again);
    ASSERT_TRUE(waitUntil([&] { return chat() && chat()->launch().nonce == again.nonce && chat()->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return idle(chat()) && chat()->conversationId().has_value(); }, std::chrono::seconds(15)));
    waitForRequestsSentSoFar();
    // Two in total, as the log was not cleared: one for each launch.
    EXPECT_EQ(sends().size(), 2u);
}

// Closes the page while the chat is between two reads. The view goes with its page, and the
// coroutine of the send must end too and not go on reading for a view that no longer exists.
TEST_F(AiChatTest, ClosingTheChatMidPollStopsReadingWithoutALateUpdate)
{
    giveConsent();
    server.withOffice([](fake::DemoOffice &o) { o.ai->answerDelay = std::chrono::hours(1); });
    start(kChatPageWidth);
    router->go(u"/"_s);
    // Pushed over the home page, so that the pop below has a page to return to and takes the chat
    // away.
    router->push(u"/ai/sohbet"_s);
    AiChatView *c = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (c = chat()) != nullptr; }));
    QPointer<AiChatView> guard(c);
    // The task is kept so that the test can see when the send ends; a tap on the button would give
    // nothing to wait for.
    auto sending = c->send(u"Uzun bir araştırma yap."_s);
    ASSERT_TRUE(waitUntil([&] { return c->conversationId().has_value(); }));
    const qint64 id = *c->conversationId();
    // At least two reads show that the polling is running, not just that the first one went out.
    ASSERT_TRUE(waitUntil([&] { return reads(id) >= 2; }));
    const int atClose = reads(id);
    router->pop();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    // The send ends with the view: a read on its way may still be answered, then the wait is
    // over and nothing is left that could read again.
    ASSERT_TRUE(waitUntil([&] { return sending.isReady(); })) << "the wait goes on without its view";
    EXPECT_LE(reads(id), atClose + 1);
    const int settled = reads(id);
    flushQueued();
    EXPECT_EQ(reads(id), settled);
}

namespace {

// A pause between two reads that lasts until the test lets it go.
QCoro::Task<> heldPause(FirstOutcome<bool> release, std::shared_ptr<int> started)
{
    // Counted before the wait begins, so a count of 1 tells the test that the chat has reached its
    // first pause.
    ++*started;
    // `release` is a parameter held by the coroutine's frame, and the future is a named local for
    // the same reason: both must exist for as long as the wait lasts.
    const QFuture<bool> f = release.future();
    co_await f;
}

} // namespace

// The view is closed during a pause that would not end within the test: once in a pause function
// put in from outside, once in the view's own timer of an hour. In both, the send has to finish
// because the view went, not because the pause ran out.
TEST_F(AiChatTest, ClosingTheChatMidAnswerEndsItsWaitWithoutTheServer)
{
    struct Case {
        const char *name;
        bool ownPause; // else the chat view's own timer, set to an hour
    };
    const Case cases[] = {{"a pause of the pacing's own that outlasts the test", true},
                          {"the view's timer", false}};
    giveConsent();
    server.withOffice([](fake::DemoOffice &o) { o.ai->answerDelay = std::chrono::hours(1); });
    start(kChatPageWidth);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Only the view's going can end the wait.
        const FirstOutcome<bool> release;
        const auto started = std::make_shared<int>(0);
        // Starts from the pacing the fixture put in, so the clock stays the manual one. With
        // `wait` set to null the view falls back to its own timer, which takes `interval` as its
        // length.
        AiChatPacing pacing = container->read(aiChatPacingProvider);
        pacing.interval = std::chrono::hours(1);
        pacing.wait = nullptr;
        if (k.ownPause)
            pacing.wait = [release, started](std::chrono::milliseconds) { return heldPause(release, started); };
        container->overrideWith(aiChatPacingProvider, pacing);
        server.clearLog();
        router->go(u"/"_s);
        router->push(u"/ai/sohbet"_s);
        AiChatView *c = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (c = chat()) != nullptr; }));
        QPointer<AiChatView> guard(c);

        auto sending = c->send(u"Uzun bir araştırma yap."_s);
        ASSERT_TRUE(waitUntil([&] { return c->conversationId().has_value(); }));
        const qint64 id = *c->conversationId();
        if (k.ownPause) {
            // Only the outside pause can report that it has begun. Closing earlier would test a
            // send that has not got as far as waiting.
            ASSERT_TRUE(waitUntil([&] { return *started == 1; }));
        }
        EXPECT_TRUE(c->busy());
        router->pop();
        ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
        EXPECT_TRUE(waitUntil([&] { return sending.isReady(); })) << "the send is still waiting for a view that is gone";
        // The first read follows the first pause, and that pause never ran out, so there must be
        // none.
        EXPECT_EQ(reads(id), 0);

        // Lets the held pause run to its end before the next case replaces the pacing; for the
        // view's timer nobody waits on it.
        release(true);
        flushEvents();
    }
}

TEST_F(AiChatTest, PetitionAndCasePickerChoicesReachTheSendBody)
{
    giveConsent();
    start(1200);
    long long caseId = 0;
    std::string category;
    server.withOffice([&](fake::DemoOffice &o) {
        // Takes the first criminal case of the demo office. The area has to differ from the
        // default first group, or the reordered petition list could not be told from the usual
        // one.
        for (const auto &k : o.cases)
            if (k["category"] == "Ceza") {
                caseId = k["id"].get<long long>();
                category = "Ceza";
                break;
            }
    });
    ASSERT_NE(caseId, 0);

    // A case chat: "Dilekçe yaz" lists the case's own area first, then sends the choice.
    AiChatView *c = openChat(u"/ai/sohbet?caseId="_s + QString::number(caseId));
    ASSERT_TRUE(c);
    ASSERT_TRUE(waitUntil([&] { return c->findChild<AiActionChip *>(u"ai.hazirIs-1"_s) != nullptr; }));
    // The header says "Dosya" until the case has been read. The petition list is ordered by the
    // case's area, so it must not be opened before that.
    ASSERT_TRUE(waitUntil([&] { return c->header()->findChild<KitText *>(u"ai.baslik.dosyaMetni"_s) &&
                                       c->header()->findChild<KitText *>(u"ai.baslik.dosyaMetni"_s)->text() != u"Dosya"_s; }));
    c->findChild<AiActionChip *>(u"ai.hazirIs-1"_s)->tap();
    AiOverlay *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = openOverlay(u"ai.dilekceSecici"_s)) != nullptr; }));
    QStringList groups;
    // The heading is what follows the first hyphen of the group's object name. The case's own
    // area, Ceza, has moved to the front, and the others keep their usual order.
    for (auto *g : sheet->findChildren<AppRowGroup *>())
        groups << g->objectName().section(u'-', 1);
    EXPECT_EQ(groups, (QStringList{u"Ceza"_s, u"Hukuk"_s, u"Kanun yolu"_s, u"İcra"_s, u"İdare"_s, u"Diğer"_s}));
    ASSERT_TRUE(sheet->findChild<QWidget *>(u"ai.dilekceOner"_s));
    // The number in the row's name is the index in petitionTypes; 9 is the appeal petition.
    sheet->findChild<AppRow *>(u"ai.dilekce-9"_s)->tap();
    ASSERT_TRUE(waitUntil([&] { return sends().size() == 1u; }));
    EXPECT_EQ(sends()[0]["message"], "Bu dosya için istinaf dilekçesi taslağı hazırla.");
    EXPECT_EQ(sends()[0]["kind"], "DilekceHazirlama");
    EXPECT_EQ(sends()[0]["caseId"], caseId);
    ASSERT_TRUE(waitUntil([&] { return idle(c); }, std::chrono::seconds(15)));
    // Titled by the request now, the header names the kind beside the case.
    ASSERT_TRUE(c->header()->findChild<KitText *>(u"ai.baslik.tur"_s));
    EXPECT_EQ(c->header()->findChild<KitText *>(u"ai.baslik.tur"_s)->text(), u"Dilekçe Hazırlama · "_s);

    // A new chat without a case: dismissing the case picker changes nothing; choosing a case
    // makes it the chat's, and a ready-made action sends with it.
    server.clearLog();
    router->go(u"/"_s);
    c = openChat(u"/ai/sohbet"_s);
    ASSERT_TRUE(c);
    auto *strip = c->findChild<Tappable *>(u"ai.dosyaSeridi.kart"_s);
    ASSERT_TRUE(waitUntil([&] { return (strip = c->findChild<Tappable *>(u"ai.dosyaSeridi.kart"_s)) != nullptr; }));
    strip->tap();
    ASSERT_TRUE(waitUntil([&] { return (sheet = openOverlay(u"ai.dosyaSeciciPenceresi"_s)) != nullptr; }));
    EXPECT_FALSE(sheet->findChild<QWidget *>(u"ai.dosyasiz"_s)); // not offered here
    clickOutside(sheet);
    ASSERT_TRUE(waitUntil([&] { return openOverlay(u"ai.dosyaSeciciPenceresi"_s) == nullptr; }));
    flushQueued(); // the task the picker ends resumes on a later turn
    EXPECT_FALSE(c->caseId().has_value());

    c->findChild<Tappable *>(u"ai.dosyaSeridi.kart"_s)->tap();
    ASSERT_TRUE(waitUntil([&] { return (sheet = openOverlay(u"ai.dosyaSeciciPenceresi"_s)) != nullptr; }));
    auto *picker = sheet->findChild<CasePickerSheet *>();
    ASSERT_TRUE(picker);
    // Cases arrive after the sheet is open, so the wanted row is waited for before anything is
    // typed into the search.
    ASSERT_TRUE(waitUntil([&] { return sheet->findChild<AppRow *>(u"ai.dosya-"_s + QString::number(caseId)) != nullptr; }));
    // Typed key by key like a user's input. No case matches, so the note for an empty result
    // appears, and clearing the field has to bring the rows back.
    QTest::keyClicks(sheet->findChild<QLineEdit *>(u"ai.dosyaAra"_s), u"zzz-yok"_s);
    EXPECT_TRUE(sheet->findChild<KitText *>(u"ai.dosyaYok"_s));
    sheet->findChild<QLineEdit *>(u"ai.dosyaAra"_s)->clear();
    ASSERT_TRUE(waitUntil([&] { return sheet->findChild<AppRow *>(u"ai.dosya-"_s + QString::number(caseId)) != nullptr; }));
    sheet->findChild<AppRow *>(u"ai.dosya-"_s + QString::number(caseId))->tap();
    ASSERT_TRUE(waitUntil([&] { return c->caseId() == caseId; }));
    // The ready-made actions belong to a chat with a case, so they turn up only after the choice
    // has been taken over.
    ASSERT_TRUE(waitUntil([&] { return c->findChild<AiActionChip *>(u"ai.hazirIs-2"_s) != nullptr; }));
    EXPECT_TRUE(c->findChild<QWidget *>(u"ai.dosyaKaldir"_s));
    c->findChild<AiActionChip *>(u"ai.hazirIs-2"_s)->tap(); // "Süreleri çıkar"
    ASSERT_TRUE(waitUntil([&] { return sends().size() == 1u; }));
    EXPECT_EQ(sends()[0]["message"], caseAiActions()[2].prompt->toStdString());
    EXPECT_EQ(sends()[0]["kind"], "Genel");
    EXPECT_EQ(sends()[0]["caseId"], caseId);
    ASSERT_TRUE(waitUntil([&] { return idle(c); }, std::chrono::seconds(15)));

    // A petition chat without a case: no suggestion entry, and the request asks to be asked.
    server.clearLog();
    router->go(u"/"_s);
    c = openChat(u"/ai/sohbet?kind=DilekceHazirlama"_s);
    ASSERT_TRUE(waitUntil([&] { return c->findChild<AiActionChip *>(u"ai.dilekceTuru"_s) != nullptr; }));
    EXPECT_EQ(c->header()->titleText()->text(), u"Dilekçe Hazırlama"_s);
    c->findChild<AiActionChip *>(u"ai.dilekceTuru"_s)->tap();
    ASSERT_TRUE(waitUntil([&] { return (sheet = openOverlay(u"ai.dilekceSecici"_s)) != nullptr; }));
    EXPECT_FALSE(sheet->findChild<QWidget *>(u"ai.dilekceOner"_s));
    sheet->findChild<AppRow *>(u"ai.dilekce-9"_s)->tap();
    ASSERT_TRUE(waitUntil([&] { return sends().size() == 1u; }));
    EXPECT_EQ(sends()[0]["message"], "İstinaf dilekçesi taslağı hazırlamak istiyorum. Önce gerekli bilgileri bana sor.");
    // Passes when the case id is absent or null; a number would mean that the case of the chat
    // before had leaked into this one.
    EXPECT_FALSE(sends()[0].contains("caseId") && !sends()[0]["caseId"].is_null());
    ASSERT_TRUE(waitUntil([&] { return idle(c); }, std::chrono::seconds(15)));
}

TEST_F(AiChatTest, EmptyChatAndHeaderByKindAndCase)
{
    giveConsent();
    start(1200);
    // One row for each way of opening an empty chat. `subline` is expected wherever a case is
    // given, `readyActions` only for a case without a kind. An empty `examples` means no example
    // cards at all.
    struct Case {
        QString location;
        QString headerTitle;
        bool subline;
        QString title;
        QStringList examples;
        bool readyActions;
        bool strip;
    };
    const std::vector<Case> cases{
        {u"/ai/sohbet"_s, u"Yeni çalışma"_s, false, u"Ne yapmamı istersiniz?"_s, aiChatExamples(AiConversationKind::genel, false),
         false, true},
        {u"/ai/sohbet?kind=DerinArastirma"_s, u"Derin Araştırma"_s, false, u"Derin Araştırma"_s,
         aiChatExamples(AiConversationKind::derinArastirma, false), false, true},
        {u"/ai/sohbet?kind=Ozetleme"_s, u"Özetleme"_s, false, u"Özetleme"_s, {}, false, true},
        {u"/ai/sohbet?kind=Ozetleme&caseId=1001"_s, u"Özetleme"_s, true, u"Özetleme"_s, {u"Bu dosyayı özetle."_s}, false, true},
        {u"/ai/sohbet?kind=DilekceAnalizi"_s, u"Dilekçe Analizi"_s, false, u"Dilekçe Analizi"_s, {}, false, true},
        {u"/ai/sohbet?caseId=1001"_s, u"Yeni çalışma"_s, true, u"Bu dosya için ne yapayım?"_s, {}, true, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.location.toStdString());
        router->go(u"/"_s);
        AiChatView *c = openChat(k.location);
        ASSERT_TRUE(c);
        // The empty page is drawn while the AI's state and the case still load, then again
        // once they arrive.
        const bool withCase = k.location.contains(u"caseId"_s);
        ASSERT_TRUE(waitUntil([&] {
            return container->read(aiStatusProvider).isData() &&
                   (!withCase || container->read(caseDetailProvider(1001)).isData()) &&
                   c->findChild<KitText *>(u"ai.bos.baslik"_s) != nullptr;
        }));
        EXPECT_EQ(c->header()->titleText()->text(), k.headerTitle);
        EXPECT_EQ(c->header()->subline() != nullptr, k.subline);
        EXPECT_EQ(c->findChild<KitText *>(u"ai.bos.baslik"_s)->text(), k.title);
        QStringList shown;
        // Cards are numbered from 0, and the loop ends at the first number without one. Their
        // texts are compared as a list, so order and count matter too.
        for (int i = 0; auto *card = c->findChild<QWidget *>(u"ai.ornek-"_s + QString::number(i)); ++i)
            shown << card->findChild<KitText *>()->text();
        EXPECT_EQ(shown, k.examples);
        EXPECT_EQ(c->findChild<QWidget *>(u"ai.hazirIsler"_s) != nullptr, k.readyActions);
        auto *strip = c->findChild<QWidget *>(u"ai.dosyaSeridi"_s);
        EXPECT_EQ(strip && strip->isVisibleTo(c), k.strip);
        EXPECT_EQ(c->textBox()->placeholderText(),
                  k.location.contains(u"caseId"_s) ? u"Bu dosya için AI'a yazın…"_s : u"Ne yapmak istersiniz?"_s);
    }
    // AI switched off at the server: only the note, and the composer says so.
    server.withOffice([](fake::DemoOffice &o) { o.ai->enabled = false; });
    // The status was read by the chats before and is still held by the container. Without this the
    // next chat would be drawn from the old answer, with AI switched on.
    container->invalidate(aiStatusProvider);
    router->go(u"/"_s);
    AiChatView *c = openChat(u"/ai/sohbet"_s);
    ASSERT_TRUE(waitUntil([&] {
        return container->read(aiStatusProvider).isData() && c->findChild<QWidget *>(u"ai.not"_s) != nullptr;
    }));
    EXPECT_EQ(c->findChild<KitText *>(u"ai.not.metin"_s)->text(), u"AI şu anda kullanılamıyor."_s);
    EXPECT_FALSE(c->findChild<QWidget *>(u"ai.ornek-0"_s));
    EXPECT_EQ(c->textBox()->placeholderText(), u"AI şu anda kapalı"_s);
    EXPECT_FALSE(c->composer()->sendButton()->active());
}

// The consent question is open over the AI tab while the window changes width, across the
// wide/narrow line and within the wide layout. Under the dimming the shell is drawn as it lays
// itself out for each width (the bottom bar on a narrow window, the sidebar on a wide one), the
// question stays in the middle with its box ticked, and "Devam et" sends the question.
TEST_F(AiChatTest, TheShellUnderTheConsentQuestionFollowsTheWindowsWidth)
{
    start(1280);
    // Two runs: the first goes down to 700 and back to 1280, crossing the line twice; the second
    // goes to 1100 and stays within the wide layout.
    const std::vector<QList<int>> changes{{700, 1280}, {1100}};
    for (const QList<int> &widths : changes) {
        SCOPED_TRACE(widths.size() == 2 ? "narrowed and widened again" : "narrowed within the wide layout");
        // The run before ended with consent given, so it is taken back, or the question would not
        // come up again.
        runTask(container->read(authControllerProvider)->yapayZekaRizasi(false));
        resize(1280);
        router->go(u"/"_s);
        server.clearLog();
        router->go(u"/ai/sohbet?mesaj=Bu+hafta+hangi+duru%C5%9Fmalar%C4%B1m+var%3F&gonder=1"_s);
        AiOverlay *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = openOverlay(u"ai.rizaPenceresi"_s)) != nullptr; }));
        QPointer<AiOverlay> same(dialog);
        auto *box = dialog->findChild<ConsentBox *>();
        box->tap();
        auto *panel = dialog->findChild<QFrame *>(u"sheet-panel"_s);
        for (const int width : widths) {
            SCOPED_TRACE(width);
            window->resize(width, 820);
            // The same limit the shell uses: from 1000 on the sidebar is expected, below it the
            // bottom bar.
            const bool wide = width >= 1000;
            // The shell has its layout for the width once the navigation of that layout shows.
            const auto navigationShown = [&] {
                const auto bars = window->findChildren<QWidget *>(wide ? u"sidebar"_s : u"bottomBar"_s);
                return std::any_of(bars.begin(), bars.end(), [](QWidget *bar) { return bar->isVisible(); });
            };
            ASSERT_TRUE(waitUntil([&] {
                return window->size() == QSize(width, 820) && dialog->size() == window->size() && navigationShown();
            }));
            // Drawing may lag behind the new size, so the comparison is repeated until no pixel
            // outside the question differs.
            EXPECT_TRUE(waitUntil([&] { return pixelsUnlikeTheWindow(dialog, window.get()) == 0; }))
                << pixelsUnlikeTheWindow(dialog, window.get()) << " pixels around the question are not as the shell draws itself";
            ASSERT_TRUE(same);
            const QRect p = panel->geometry();
            // QRect::right() is left + width - 1, hence the extra 1. A panel 400 wide in a dialog
            // of 1280 starts at 440 and has right() = 839, which leaves 1280 - 839 - 1 = 440 on
            // the other side. A difference of 1 is allowed for odd remainders.
            EXPECT_LE(std::abs(p.left() - (dialog->width() - p.right() - 1)), 1) << "left and right of the question";
            EXPECT_LE(std::abs(p.top() - (dialog->height() - p.bottom() - 1)), 1) << "above and below the question";
            EXPECT_TRUE(box->isChecked());
        }
        // The box was ticked once before any resizing and not since, so this click works only if
        // the dialog kept its state.
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"ai.riza.devam"_s), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return sends().size() == 1u && idle(chat()); }, std::chrono::seconds(15)));
        EXPECT_EQ(sends()[0]["message"], "Bu hafta hangi duruşmalarım var?");
    }
}

// Takes the settings row through a full round: consent given through the dialog, a withdrawal that
// is cancelled, and one that is confirmed. The row's second line must follow the stored state each
// time.
TEST_F(AiChatTest, TheConsentRowGivesAndWithdraws)
{
    start(1200);
    auto *row = new YapayZekaIzniSatiri(*container, router->currentPage());
    row->show();
    EXPECT_EQ(row->row()->subtitleText()->text(), u"Verilmedi"_s);
    row->row()->tap();
    AiOverlay *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = openOverlay(u"ai.rizaPenceresi"_s)) != nullptr; }));
    dialog->findChild<ConsentBox *>()->tap();
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"ai.riza.devam"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return row->row()->subtitleText()->text().startsWith(u"Verildi · "_s); }));
    const QDate today = QDate::currentDate();
    EXPECT_EQ(row->row()->subtitleText()->text(), u"Verildi · "_s + today.toString(u"dd.MM.yyyy"_s));

    // Withdrawing asks first; a cancelled question changes nothing.
    server.clearLog();
    dialogs->answer(false);
    row->row()->tap();
    ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
    EXPECT_EQ(dialogs->requests[0].title, u"İzin geri alınsın mı?"_s);
    EXPECT_EQ(dialogs->requests[0].confirmLabel, u"Geri al"_s);
    // The subtitle alone would not show a withdrawal sent in spite of the refusal, so the log is
    // checked once such a request would have arrived.
    waitForRequestsSentSoFar();
    EXPECT_EQ(consentPosts(), 0);
    dialogs->answer(true);
    row->row()->tap();
    ASSERT_TRUE(waitUntil([&] { return row->row()->subtitleText()->text() == u"Verilmedi"_s; }));
    EXPECT_EQ(consentPosts(), 1);
    const auto sent = server.requests();
    auto it = std::find_if(sent.begin(), sent.end(), [](const auto &r) { return r.path == "/api/auth/yapay-zeka-rizasi"; });
    ASSERT_NE(it, sent.end());
    // Giving and withdrawing share the path; `verildi` being false is what makes this one a
    // withdrawal.
    EXPECT_EQ(Body::parse(it->body)["verildi"], false);
    delete row;
}

// Checks the text and matching functions by themselves, without window or server; the fixture
// tests above build on the same wording.
TEST(AiTasksTest, RequestTextsGroupsAndMatching)
{
    const auto &types = petitionTypes();
    ASSERT_EQ(types.size(), 17u);
    struct Request {
        int index;
        bool hasCase;
        QString text;
    };
    // `index` is the position in petitionTypes. With a case the type's name stands in the middle
    // of the sentence and starts with a small letter; without one it opens the sentence, and the
    // request asks for the details first.
    for (const Request &r : std::vector<Request>{
             {5, true, u"Bu dosya için ıslah dilekçesi taslağı hazırla."_s},
             {9, true, u"Bu dosya için istinaf dilekçesi taslağı hazırla."_s},
             {9, false, u"İstinaf dilekçesi taslağı hazırlamak istiyorum. Önce gerekli bilgileri bana sor."_s},
             {16, true, u"Bu dosya için ihtarname taslağı hazırla."_s},
         })
        EXPECT_EQ(petitionRequest(types[size_t(r.index)], r.hasCase), r.text);

    auto headings = [](std::optional<CaseCategory> c) {
        QStringList out;
        for (const auto &g : petitionGroups(c))
            out << g.first;
        return out;
    };
    // Without a case the groups keep their fixed order. With one, its group moves to the front and
    // the rest follow unchanged. An area without a heading of its own goes to a related one:
    // labour cases come under Hukuk.
    EXPECT_EQ(headings(std::nullopt), (QStringList{u"Hukuk"_s, u"Kanun yolu"_s, u"İcra"_s, u"İdare"_s, u"Ceza"_s, u"Diğer"_s}));
    EXPECT_EQ(headings(CaseCategory::icra), (QStringList{u"İcra"_s, u"Hukuk"_s, u"Kanun yolu"_s, u"İdare"_s, u"Ceza"_s, u"Diğer"_s}));
    EXPECT_EQ(headings(CaseCategory::idari).front(), u"İdare"_s);
    EXPECT_EQ(headings(CaseCategory::isHukuku).front(), u"Hukuk"_s);

    // One document gives the singular, two or more the plural, and the kind picks the verb. A
    // missing kind reads like the general one.
    for (const auto &[kind, count, text] : std::vector<std::tuple<std::optional<AiConversationKind>, int, QString>>{
             {AiConversationKind::genel, 1, u"Ekteki belgeyi incele."_s},
             {AiConversationKind::ozetleme, 2, u"Ekteki belgeleri özetle."_s},
             {AiConversationKind::sozlesmeAnalizi, 1, u"Ekteki belgeyi sözleşme olarak incele: riskli maddeler ve öneriler."_s},
             {AiConversationKind::dilekceAnalizi, 3, u"Ekteki belgeleri dilekçe olarak incele: eksikler ve riskler."_s},
             {std::nullopt, 2, u"Ekteki belgeleri incele."_s},
         })
        EXPECT_EQ(aiEkIstegi(kind, count), text);

    // The id stands in brackets behind the name, so the request says which document is meant even
    // if two share a name.
    EXPECT_EQ(summarizeDocumentRequest(42, u"karar.pdf"_s), u"\"karar.pdf\" belgesini özetle. [belgeId=42]"_s);
    EXPECT_EQ(reviewDocumentRequest(42, u"karar.pdf"_s), u"\"karar.pdf\" belgesini incele. [belgeId=42]"_s);

    CaseListItem item;
    item.fileNumber = u"2024/118 Esas"_s;
    item.title = u"Kira tespiti"_s;
    item.clientName = u"IŞIK İNŞAAT"_s;
    item.courtName = u"İstanbul 4. Sulh Hukuk"_s;
    struct Match {
        QString search;
        bool found;
    };
    // An empty search matches everything. File number, title, client and court are all searched,
    // by parts: "2024/1" fits "2024/118 Esas" and "sulh" the court. "KİRA" finds nothing, since
    // its dotted capital does not become a plain i, while "kira" does.
    for (const Match &m : std::vector<Match>{
             {u""_s, true}, {u"2024/1"_s, true}, {u"KİRA"_s, false}, {u"kira"_s, true}, {u"ışık"_s, false},
             {u"işik"_s, true}, {u"sulh"_s, true}, {u"ankara"_s, false}})
        EXPECT_EQ(casePickerMatches(item, m.search), m.found) << m.search.toStdString();

    EXPECT_EQ(yapayZekaIzniMetni(std::nullopt), u"Verilmedi"_s);
    EXPECT_EQ(yapayZekaIzniMetni(QDateTime(QDate(2025, 3, 3), QTime(12, 0))), u"Verildi · 03.03.2025"_s);
    // The general kind is not worth naming, so without a case nothing is left and the line is
    // empty.
    EXPECT_EQ(aiHeaderSubline(AiConversationKind::genel, std::nullopt), QString());
    EXPECT_EQ(aiHeaderSubline(AiConversationKind::derinArastirma, u"2024/118 · Işık"_s), u"Derin Araştırma · 2024/118 · Işık"_s);
}

// On a wide window the chat routes hand their launch to the home shell's AI tab, once, and the
// route page leaves; search hits and history rows come this way.
TEST_F(AiChatTest, AWideWindowHandsTheChatRouteToTheAiTab)
{
    giveConsent();
    start(1200);
    router->go(u"/ai/sohbet?kind=Genel&mesaj=Merhaba&gonder=1"_s);
    // Both are needed: the address is "/" again and the tab has built its chat. The address alone
    // is also true before the chat exists.
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/" && chat() != nullptr; }));
    // A depth of 1 means the route's page is gone and not waiting beneath or above the home page.
    EXPECT_EQ(router->depth(), 1);
    EXPECT_EQ(container->read(homeTabProvider), u"AI"_s);
    const auto selection = container->read(aiSelectionProvider);
    ASSERT_TRUE(selection.has_value());
    EXPECT_EQ(selection->message, u"Merhaba"_s);
    EXPECT_TRUE(selection->send);
    ASSERT_TRUE(waitUntil([&] { return sends().size() == 1u; }));
    ASSERT_TRUE(waitUntil([&] { return chat()->conversationId().has_value() && !chat()->busy(); }, std::chrono::seconds(10)));
    EXPECT_EQ(sends().size(), 1u) << "handed over once, sent once";
    // the tab's chat has no history button: the sidebar holds the history
    EXPECT_EQ(chat()->findChild<QWidget *>(u"ai.gecmis"_s), nullptr);
}

// On a narrow window the route page is the chat, whose header leads to the history page.
TEST_F(AiChatTest, TheNarrowChatPageLeadsToTheHistory)
{
    AiChatView *c = openChat(u"/ai/sohbet"_s, 800);
    ASSERT_TRUE(c);
    auto *history = c->findChild<KitIconButton *>(u"ai.gecmis"_s);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->toolTip(), u"Geçmiş çalışmalar"_s);
    history->tap();
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/ai"; }));
    // The history lies over the chat's page, so going back returns to the chat.
    EXPECT_EQ(router->depth(), 2);
}


// A question half written in one of the AI's boxes is typed text like a form's: leaving its page
// asks first and "Vazgeç" keeps it, an attachment chosen counts as well, and a sent question
// leaves nothing to ask about. The words a launch opens a chat with are not the user's.
TEST_F(AiChatTest, AHalfWrittenQuestionAsksBeforeItsPageGoes)
{
    giveConsent();
    // One box on one page, with what is put into it. `composer` and `back` are object names,
    // because the chat page and the case page name theirs differently, and the case page has a
    // dock when narrow and an assistant when wide.
    struct Box {
        const char *name;
        int width;
        QString page;     // pushed over the home page
        QString composer; // the box
        QString back;     // the page's back button
        QString typed;    // empty: a document is attached instead
    };
    const std::vector<Box> boxes{
        {"chat page", kChatPageWidth, u"/ai/sohbet"_s, u"aiComposer"_s, u"ai.geri"_s, u"Kira artışı ne olmalı?"_s},
        {"chat page, attachment", kChatPageWidth, u"/ai/sohbet"_s, u"aiComposer"_s, u"ai.geri"_s, {}},
        {"chat page, after the launch's words", kChatPageWidth, u"/ai/sohbet?mesaj=%C4%B0%C3%A7tihat+ara%3A+"_s,
         u"aiComposer"_s, u"ai.geri"_s, u"kira tespit"_s},
        {"case dock", kChatPageWidth, u"/cases/1001"_s, u"dosyaAi.yazi"_s, u"caseBack"_s, u"Süreleri özetle"_s},
        {"case dock, attachment", kChatPageWidth, u"/cases/1001"_s, u"dosyaAi.yazi"_s, u"caseBack"_s, {}},
        {"case assistant", 1280, u"/cases/1001"_s, u"aiComposer"_s, u"caseBack"_s, u"Bilirkişi raporu geldi mi?"_s},
    };
    start(kChatPageWidth);
    for (const Box &box : boxes) {
        SCOPED_TRACE(box.name);
        // Requests of the turn before would spoil the count of one, and an answer left over would
        // be given to the wrong question.
        dialogs->requests.clear();
        dialogs->pending.clear();
        resize(box.width);
        router->go(u"/"_s);
        ASSERT_TRUE(waitForPage(u"/"_s));
        router->push(box.page);
        AiComposer *composer = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            composer = find<AiComposer>(box.composer);
            return composer && composer->isVisible() && composer->controller()->isEnabled();
        }));
        const QString location = router->location();
        QPlainTextEdit *text = composer->controller();
        // What the launch wrote is noted before typing. It must not count as unsaved by itself,
        // and the user's words are added behind it.
        const QString given = text->toPlainText();
        EXPECT_FALSE(router->hasUnsavedChanges()) << given.toStdString();

        if (box.typed.isEmpty()) {
            uploader->answers = {documents({41})};
            composer->findChild<Tappable *>(u"ai.belgeEkle"_s)->tap();
            ASSERT_TRUE(waitUntil([&] { return composer->chips().size() == 1; }));
        } else {
            text->setFocus();
            // The launch's words may already be in the box, so the cursor goes to their end first;
            // the check below expects them followed by the typed ones.
            text->moveCursor(QTextCursor::End);
            text->insertPlainText(box.typed);
            ASSERT_EQ(text->toPlainText(), given + box.typed);
        }
        const QString draft = text->toPlainText();
        EXPECT_TRUE(router->hasUnsavedChanges());

        dialogs->answer(QVariant(false)); // "Vazgeç"
        click(box.back);
        ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
        EXPECT_EQ(dialogs->requests[0].title, u"Değişiklikler kaydedilmedi"_s);
        // Gives a page that leaves in spite of the refusal the time to do so, before the address
        // is checked.
        flushEvents();
        EXPECT_EQ(router->location(), location);
        ASSERT_EQ(find<AiComposer>(box.composer), composer);
        EXPECT_EQ(text->toPlainText(), draft);
        EXPECT_EQ(composer->chips().size(), box.typed.isEmpty() ? 1 : 0);

        // The log runs on over all boxes, so the send is recognised by one more entry than before.
        const size_t sent = sends().size();
        ASSERT_TRUE(waitUntil([&] { return composer->sendButton()->active(); }));
        composer->sendButton()->tap();
        // The dock hands its question to a chat page of its own, which sends it.
        ASSERT_TRUE(waitUntil([&] { return sends().size() == sent + 1; }));
        EXPECT_FALSE(router->hasUnsavedChanges());
        router->go(u"/"_s);
        ASSERT_TRUE(waitForPage(u"/"_s));
        EXPECT_EQ(router->depth(), 1);
        // Still the one question from before the send: leaving afterwards asked nothing.
        EXPECT_EQ(dialogs->requests.size(), 1);
        // Let the chat's work end before the next page (its answer comes while the page goes).
        waitForRequestsSentSoFar();
    }
}

// The AI home is a tab of the home page: going to another tab keeps it, so that asks nothing.
// Its text goes only with the home page itself, and that (the window closing, or the home page
// built anew under another page) asks first.
TEST_F(AiChatTest, TheAiHomeAsksOnlyWhenItsTextWouldGo)
{
    giveConsent();
    start(1280);
    // Connects closing the window with the router's unsaved text; the closing checks further down
    // depend on it.
    guardWindowClose(window.get(), router.get());
    router->go(u"/"_s);
    ASSERT_TRUE(waitForPage(u"/"_s));
    selectHomeTab(*container, u"AI"_s);
    AiComposer *composer = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        composer = find<AiComposer>(u"ai.ev.yazi"_s);
        return composer && composer->isVisible() && composer->controller()->isEnabled();
    }));
    QPlainTextEdit *text = composer->controller();
    text->setFocus();
    text->insertPlainText(u"Kiracı tahliye taahhüdü"_s);
    const QString draft = text->toPlainText();

    click(u"nav.Dosyalar"_s);
    ASSERT_TRUE(waitUntil([&] { return container->read(homeTabProvider) == u"Dosyalar"; }));
    click(u"nav.AI"_s);
    // The same composer is used again after the change of tab, and must come back with its text,
    // not as a new one.
    ASSERT_TRUE(waitUntil([&] { return composer->isVisible(); }));
    EXPECT_TRUE(dialogs->requests.isEmpty());
    EXPECT_EQ(text->toPlainText(), draft);

    // A page above the home page: closing it keeps the home; going home builds it anew.
    router->push(u"/cases/1001"_s);
    ASSERT_TRUE(waitForPage(u"/cases/1001"_s));
    dialogs->answer(QVariant(false));
    // Going to "/" would replace the home page beneath the case page, and the text with it, so the
    // question comes up although the page on top has nothing unsaved.
    router->go(u"/"_s);
    ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
    flushEvents();
    EXPECT_EQ(router->location(), u"/cases/1001"_s);
    // Closing the page on top leaves the home page as it is, so the number of questions stays at
    // one.
    router->pop();
    ASSERT_TRUE(waitForPage(u"/"_s));
    EXPECT_EQ(dialogs->requests.size(), 1);
    ASSERT_EQ(find<AiComposer>(u"ai.ev.yazi"_s), composer);
    EXPECT_EQ(text->toPlainText(), draft);

    dialogs->answer(QVariant(false));
    window->close();
    // The second question of this test: the refused way home was the first, and the closing window
    // now asks again.
    ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 2; }));
    flushEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(text->toPlainText(), draft);

    // Sent, the question opens its chat in the AI tab and the window closes without a word.
    composer->sendButton()->tap();
    ASSERT_TRUE(waitUntil([&] { return sends().size() == 1u; }));
    EXPECT_TRUE(text->toPlainText().isEmpty());
    EXPECT_FALSE(router->hasUnsavedChanges());
    window->close();
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    // No third question: with the text sent there was nothing left to lose when the window closed.
    EXPECT_EQ(dialogs->requests.size(), 2);
}

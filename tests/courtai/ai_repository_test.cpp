// Every AI call against the fake office server: the request as it reached the server and the
// decoded answer, the background answer a polling client sees, and reads from the cache.

#include "tests/courtai/repository_fixture.h"

#include "app/data/ai/ai_repository.h"
#include "testserver/demo_ai.h"

#include <QElapsedTimer>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

using AiRepositoryTest = RepositoryFixture<AiRepository, &fake::DemoOffice::ai>;

TEST_F(AiRepositoryTest, StatusAndHistoryOfTheSignedInUser)
{
    const AiStatus status = runTask(repo->status());
    EXPECT_EQ(only("/api/ai/status").method, "GET");
    EXPECT_TRUE(status.enabled);
    EXPECT_EQ(status.provider, u"demo");
    EXPECT_EQ(status.tools.size(), 5u);
    ASSERT_TRUE(status.kullanim);
    EXPECT_EQ(status.kullanim->ozet(), u"Bu ay 142 istek · sınırın %14'i");

    const auto mine = runTask(repo->conversations());
    EXPECT_EQ(only("/api/ai/conversations").rawQuery, "");
    // The expected count comes from the server's own data, so the test need not change when demo
    // conversations are added.
    const auto ownedByMe = demo([](fake::AiDemo &d) {
        return std::count_if(d.conversations.begin(), d.conversations.end(), [](const auto &c) { return c.ownerId == 1; });
    });
    ASSERT_EQ(qsizetype(mine.size()), qsizetype(ownedByMe));
    // With this comparison is_sorted fails when a later entry is newer than the one before it;
    // equal times pass.
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end(),
                               [](const auto &a, const auto &b) { return a.updatedAt > b.updatedAt; }))
        << "newest first, in the server's order";
    EXPECT_EQ(mine[0].title, u"Tahliye taahhüdü geçerliliği");
    const auto withCase = std::find_if(mine.begin(), mine.end(), [](const auto &c) { return c.caseId.has_value(); });
    ASSERT_NE(withCase, mine.end());
    EXPECT_TRUE(withCase->caseFileNumber.has_value());

    // The second user's list must be exactly the rest of the demo conversations, which also means
    // that none of the first user's appear in it.
    signIn(2);
    const auto theirs = runTask(repo->conversations());
    EXPECT_EQ(theirs.size(), demo([](fake::AiDemo &d) { return d.conversations.size(); }) - mine.size());
    // Someone else's conversation is answered as if it did not exist, with the same message as a
    // deleted one.
    EXPECT_EQ(expectApiError(repo->get(mine[0].id)).message(), u"Sohbet bulunamadı.") << "not one's own";

    // A switched-off assistant is an ordinary status answer with its own provider name, not an
    // error.
    demo([](fake::AiDemo &d) { d.enabled = false; });
    EXPECT_EQ(runTask(repo->status()).provider, u"kapali");
}

// The citations of an answer point into its text in UTF-16 units, Turkish letters and all.
TEST_F(AiRepositoryTest, ConversationWithToolStepsAndCitations)
{
    const AiConversation c = runTask(repo->get(1));
    EXPECT_EQ(only("/api/ai/conversations/1").method, "GET");
    EXPECT_EQ(c.title, u"Kira artış oranı sorusu");
    EXPECT_FALSE(c.isleniyor);
    ASSERT_EQ(c.messages.size(), 6u); // the question, four tool steps, the answer
    EXPECT_EQ(c.messages[0].role, AiMessageRole::kullanici);
    EXPECT_EQ(c.messages[1].role, AiMessageRole::arac);
    EXPECT_EQ(c.messages[1].toolName, u"mevzuat_ara"_s);
    const AiMessage &answer = c.messages[5];
    EXPECT_EQ(answer.role, AiMessageRole::asistan);
    // One of them stands in inline code, which the client leaves unlinked.
    ASSERT_EQ(answer.atiflar.size(), 3u);
    // For article 344 the marked piece must read "TBK m. 344", 10 units long. QString::mid counts
    // UTF-16 units as well; byte offsets would slip as soon as a letter such as ş or ı, two bytes
    // in UTF-8, stood before the citation.
    for (const AiAtif &a : answer.atiflar)
        EXPECT_EQ(answer.content.mid(a.baslangic, a.uzunluk), u"TBK m. "_s + a.madde);
    EXPECT_LT(answer.atiflar[0].baslangic, answer.atiflar[1].baslangic);
}

TEST_F(AiRepositoryTest, FollowUpIsAnsweredInTheBackground)
{
    // The delay keeps the answer outstanding long enough for the checks in between to meet the
    // conversation while it is still being worked on.
    demo([](fake::AiDemo &d) { d.answerDelay = std::chrono::milliseconds(600); });
    const qsizetype before = runTask(repo->get(1)).messages.size();
    server.clearLog();
    const AiConversation accepted = runTask(repo->send(u"Peki \"süre\" ne zaman başlar?"_s, 1));
    const auto sent = only("/api/ai/send");
    EXPECT_EQ(sent.method, "POST");
    // The body is compared as text, so the order of the keys counts too. The quotes inside the
    // message are escaped, the missing case travels as null, and kind and documents are left out.
    EXPECT_EQ(sent.body, R"({"message":"Peki \"süre\" ne zaman başlar?","conversationId":1,"caseId":null,"arkaPlan":true})");
    EXPECT_TRUE(accepted.isleniyor);
    ASSERT_EQ(qsizetype(accepted.messages.size()), before + 1);
    EXPECT_EQ(accepted.messages.back().role, AiMessageRole::kullanici);
    EXPECT_EQ(accepted.messages.back().content, u"Peki \"süre\" ne zaman başlar?");

    // a client polling the conversation sees the server at work, then the answer
    EXPECT_TRUE(runTask(repo->get(1)).isleniyor);
    // While one question is being answered the conversation takes no second one; the refusal is a
    // conflict, 409.
    EXPECT_EQ(expectApiError(repo->send(u"Bir soru daha"_s, 1)).statusCode(), 409);
    // Declared outside the lambda, so the last polled state is still there for the checks after
    // the wait.
    AiConversation done;
    ASSERT_TRUE(waitUntil([&] {
        done = runTask(repo->get(1));
        return !done.isleniyor;
    }));
    // The conversation starts with 6 messages. The accepted question makes 7, and the steps with
    // the answer bring it to 12, which is before + 6. The question refused with 409 has therefore
    // left no message behind.
    ASSERT_EQ(qsizetype(done.messages.size()), before + 6);
    EXPECT_EQ(done.messages.back().role, AiMessageRole::asistan);
    EXPECT_FALSE(done.messages.back().content.isEmpty());
}

TEST_F(AiRepositoryTest, NewConversationCarriesKindCaseAndDocuments)
{
    // Without a delay the answer is ready by the next read, so this test needs no polling.
    demo([](fake::AiDemo &d) { d.answerDelay = std::chrono::milliseconds(0); });
    // No conversation id means a new conversation; the case, the kind and the document ids come
    // after it.
    const AiConversation accepted = runTask(
        repo->send(u"Bu dosya için dilekçe yaz"_s, std::nullopt, 1004, AiConversationKind::dilekceHazirlama, {7, 9}));
    EXPECT_EQ(only("/api/ai/send").body,
              R"({"message":"Bu dosya için dilekçe yaz","conversationId":null,"caseId":1004,"kind":"DilekceHazirlama","arkaPlan":true,"belgeIdleri":[7,9]})");
    EXPECT_EQ(accepted.kind, AiConversationKind::dilekceHazirlama);
    EXPECT_EQ(accepted.caseId, 1004);
    EXPECT_EQ(accepted.caseFileNumber, u"2025/112"_s);
    ASSERT_EQ(accepted.messages.size(), 1u);
    // The attachments come back with the ids that were sent and an empty second field.
    EXPECT_EQ(accepted.messages[0].ekler, (std::vector<AiEk>{{7, {}}, {9, {}}}));

    const AiConversation answered = runTask(repo->get(accepted.id));
    EXPECT_FALSE(answered.isleniyor);
    // ... its steps, the answer, and the way to the case as a step of its own
    const AiMessage &answer = answered.messages[answered.messages.size() - 2];
    EXPECT_EQ(answer.role, AiMessageRole::asistan);
    EXPECT_TRUE(answer.content.contains(u"Eklediğiniz 2 belgeyi okudum."));
    EXPECT_EQ(answered.messages.back().link, u"/cases/1004"_s);
    // The list is ordered by last update, so the conversation just answered stands at its head.
    EXPECT_EQ(runTask(repo->conversations()).front().id, accepted.id);

    // a kind only travels when given, and an empty list of documents not at all
    server.clearLog();
    runTask(repo->send(u"Merhaba"_s));
    EXPECT_EQ(only("/api/ai/send").body, R"({"message":"Merhaba","conversationId":null,"caseId":null,"arkaPlan":true})");
    // A message of nothing but blanks counts as empty.
    EXPECT_EQ(expectApiError(repo->send(u"  "_s)).message(), u"Mesaj boş olamaz.");
}

TEST_F(AiRepositoryTest, DeleteReportAndLawArticle)
{
    const AiConversation c = runTask(repo->get(2));
    // Taken from the last message while the conversation still exists; it is deleted further down.
    const qint64 answerId = c.messages.back().id;
    runTask(repo->bildir(answerId, u"hatali"_s));
    const auto path = "/api/ai/messages/" + std::to_string(answerId) + "/bildir";
    auto sent = only(path);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, R"({"neden":"hatali"})");
    EXPECT_EQ(demo([](fake::AiDemo &d) { return d.reports.size(); }), 1u);
    // The reason is not free text: one that the server does not know is refused with 400.
    EXPECT_EQ(expectApiError(repo->bildir(answerId, u"baska"_s)).statusCode(), 400);

    server.clearLog();
    runTask(repo->delete_(2));
    EXPECT_EQ(only("/api/ai/conversations/2").method, "DELETE");
    // This conversation was read at the start of the test, yet the 404 reaches the caller. An
    // earlier copy may stand in for a server that is away, not for one that says the conversation
    // is gone.
    const auto gone = expectApiError(repo->get(2));
    EXPECT_EQ(gone.statusCode(), 404);
    EXPECT_EQ(gone.message(), u"Sohbet bulunamadı.");

    const MevzuatMaddesi madde = runTask(repo->mevzuatMaddesi(6098, u"344"_s));
    EXPECT_EQ(only("/api/ai/mevzuat").rawQuery, "kanun=6098&madde=344");
    EXPECT_EQ(madde.etiket, u"6098 sayılı Türk Borçlar Kanunu m. 344");
    EXPECT_EQ(madde.kanunAdi, u"Türk Borçlar Kanunu");
    EXPECT_EQ(madde.baslik, u"Kira bedelinin belirlenmesi"_s);
    EXPECT_TRUE(madde.metin.startsWith(u"Taraflarca yenilenen kira dönemlerinde"));
    EXPECT_TRUE(madde.adres.startsWith(u"https://www.mevzuat.gov.tr/"));

    server.clearLog();
    const auto unknown = expectApiError(repo->mevzuatMaddesi(6098, u"geçici 1"_s));
    // The query is compared as sent. The ç becomes its two UTF-8 bytes, %C3%A7, and the blank
    // becomes %20 rather than a plus sign.
    EXPECT_EQ(only("/api/ai/mevzuat").rawQuery, "kanun=6098&madde=ge%C3%A7ici%201");
    EXPECT_EQ(unknown.statusCode(), 404);
    EXPECT_EQ(unknown.message(), u"Madde bulunamadı.");
}

// All four reads keep working from the cache while the server cannot be reached, the chat's
// poll of a conversation included; writes fail with the connection error.
TEST_F(AiRepositoryTest, ReadsFallBackToTheCacheWhileTheServerIsAway)
{
    // These reads, made while the server answers, fill the cache and are also the values expected
    // later.
    const auto status = runTask(repo->status());
    const auto list = runTask(repo->conversations());
    const auto conversation = runTask(repo->get(4));
    const auto madde = runTask(repo->mevzuatMaddesi(4857, u"18"_s));
    server.goOffline();
    // Forgets what the reads above reported, so that the list checked below holds the offline
    // reads alone.
    connection.clear();
    EXPECT_EQ(runTask(repo->status()), status);
    EXPECT_EQ(runTask(repo->conversations()), list);
    EXPECT_EQ(runTask(repo->get(4)), conversation);
    EXPECT_EQ(runTask(repo->mevzuatMaddesi(4857, u"18"_s)), madde);
    // One false for each of the four reads: an answer from the cache does not hide that the server
    // was out of reach.
    EXPECT_EQ(connection, (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(expectApiError(repo->get(6)).isConnectionError()) << "never read, nothing cached";
    EXPECT_TRUE(expectApiError(repo->send(u"Merhaba"_s)).isConnectionError());
    EXPECT_EQ(runTask(offline->pendingCount()), 0) << "an AI message is never queued";
}

// Sending waits for the server longer than an ordinary call would (60 s instead of 30 s);
// shown here with the ordinary time-outs shrunk below the server's delay.
TEST_F(AiRepositoryTest, SendingHasItsOwnLongerTimeOut)
{
    // The server holds its answer for 900 ms, three times the 300 ms allowed here. A call that
    // goes by the client's own limits must fail, and one that brings its own longer limit must
    // not.
    const auto impatient = makeClient(true, {.sendTimeout = std::chrono::milliseconds(300),
                                             .receiveTimeout = std::chrono::milliseconds(300)});
    AiRepository slow(impatient);
    server.setFault("", "/api/ai/send", {.delayMs = 900});
    // Both paths get the same delay, so the different outcomes can come from nothing but the
    // time-out of each call.
    server.setFault("", "/api/ai/status", {.delayMs = 900});
    EXPECT_EQ(runTask(slow.send(u"Merhaba"_s)).messages.back().content, u"Merhaba");
    const auto e = expectApiError(slow.status());
    EXPECT_TRUE(e.isConnectionError());
    EXPECT_EQ(e.message(), u"Sunucuya ulaşılamadı: bağlantı zaman aşımına uğradı.");
}

TEST_F(AiRepositoryTest, BadAnswersFailWithADecodingError)
{
    // Each call is wrapped in a task without a result, so that methods with different return types
    // fit into one table.
    struct Case {
        const char *method;
        const char *path;
        const char *body;
        std::function<QCoro::Task<>(AiRepository &)> call;
    };
    // In order: an object where a list belongs, list entries that are incomplete or no objects at
    // all, a citation without its other fields, a date that is no date, and an article with just
    // its label.
    const Case cases[] = {
        {"GET", "/api/ai/conversations", R"({"items": []})",
         [](AiRepository &r) -> QCoro::Task<> { co_await r.conversations(); }},
        {"GET", "/api/ai/conversations", R"([{"id": 1}, 7])",
         [](AiRepository &r) -> QCoro::Task<> { co_await r.conversations(); }},
        {"GET", "/api/ai/conversations/5", R"({"id": 5, "messages": [{"id": 1, "atiflar": [{"baslangic": 0}]}]})",
         [](AiRepository &r) -> QCoro::Task<> { co_await r.get(5); }},
        {"POST", "/api/ai/send", R"({"id": 5, "updatedAt": "dün"})",
         [](AiRepository &r) -> QCoro::Task<> {
             // A named local lives in the coroutine's frame, so the text is still there while the
             // call is suspended.
             const QString message = u"x"_s;
             co_await r.send(message);
         }},
        {"GET", "/api/ai/mevzuat", R"({"etiket": "x"})",
         [](AiRepository &r) -> QCoro::Task<> {
             const QString madde = u"1"_s;
             co_await r.mevzuatMaddesi(1, madde);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        // The first two cases share a path, so the fault of one must be gone before the next is
        // set.
        server.clearFaults();
        // The status is 200 on purpose: the failure has to come from decoding the body, not from
        // an error answer.
        server.setFault(c.method, c.path, {.status = 200, .body = c.body});
        EXPECT_THROW(runTask(c.call(*repo)), DecodeError);
    }
}

} // namespace

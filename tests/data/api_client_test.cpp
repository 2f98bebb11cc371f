/*
 * Runs ApiClient against small HTTP servers and checks what it sends, what it keeps on this
 * computer and which sentence its failures give the user. A typical test signs in, expires the
 * tokens or plants a fault, drives one call to its end with runTask or expectApiError, and then
 * reads the server's request log, the secrets, the offline store and the connection reports. That
 * state lives for the whole test, so request and sign-out counts add up from step to step unless
 * they are cleared, and the order of the steps matters. The ApiClientHostile tests build their own
 * session, client and in-memory store around a server that misbehaves on demand.
 */
#include "tests/data/api_fixture.h"

#include "app/data/models/case_records.h"
#include "app/data/models/paged.h"
#include "testserver/hostile_office_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

using ApiClientTest = ApiFixture;

// Sign-out callback for clients whose tests do not count expired sessions. The co_return is what
// makes it a coroutine, one that is finished as soon as it is called.
QCoro::Task<> nobodyToSignOut() { co_return; }

TEST_F(ApiClientTest, QueryDropsNullsEncodesEachValueAndKeysTheCacheByName)
{
    signIn();
    // The null lawyerId is left out altogether instead of being sent as an empty value, so three
    // parameters leave two in the query. The request keeps the order of the call, search before
    // page, while the cache key read further down is sorted by name, page before search.
    const Json answer = runTask(client->get(u"/api/clients"_s,
                                            {{u"search"_s, u"ali"_s}, {u"lawyerId"_s, nullptr}, {u"page"_s, 1}}));
    EXPECT_TRUE(answer.is_object());
    const auto sent = server.requestsTo("/api/clients");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rawQuery, "search=ali&page=1");
    // rfind with position 0 can only match at the start, so this is a "starts with" test that
    // leaves the rest of the token open.
    EXPECT_EQ(sent[0].header("Authorization").rfind("Bearer erisim-1-", 0), 0u);
    EXPECT_EQ(sent[0].header("Accept"), "application/json");
    // the cache save is not awaited; the memory store completes it at once
    EXPECT_TRUE(runTask(offline->readResponse(base() + u"/api/clients?page=1&search=ali"_s)).has_value());

    // "+" and "&" inside a value must reach the server as themselves
    server.clearLog();
    // In the expected query "+" is %2B, the space is %20 and "&" is %26. The two Turkish letters
    // are escaped as their UTF-8 bytes, İ as C4 B0 and ş as C5 9F.
    runTask(client->get(u"/api/clients"_s, {{u"search"_s, u"C++ & İş"_s}}));
    EXPECT_EQ(server.requestsTo("/api/clients").at(0).rawQuery, "search=C%2B%2B%20%26%20%C4%B0%C5%9F");

    // Without parameters the key ends at the path, with no question mark.
    EXPECT_EQ(client->cacheKey(u"/api/cases"_s, {}), base() + u"/api/cases"_s);
    // Names sort by character code, so capital B comes before a and b. Values stand in the key as
    // plain text: "C++" is not percent-encoded here as it is in a request, and the boolean is
    // written as true.
    EXPECT_EQ(client->cacheKey(u"/x"_s, {{u"b"_s, true}, {u"B"_s, u"C++"_s}, {u"a"_s, 2}}),
              base() + u"/x?B=C++&a=2&b=true"_s);
}

// Requests that are refused while a renewal is running must wait for that one and then go again
// with its token. A renewal for each of them would show up as extra entries in the refresh log.
TEST_F(ApiClientTest, ConcurrentUnauthorizedRequestsShareOneRenewal)
{
    signIn();
    const QString oldAccess = secrets->items.value(SessionStore::kAccessToken);
    server.expireAccessTokens();
    // The client is passed as a parameter, not captured, because parameters are kept in the
    // coroutine's own frame while captures stay in the lambda object. The same pattern is used for
    // the other coroutine lambdas in these tests.
    auto all = [](std::shared_ptr<ApiClient> c) -> QCoro::Task<int> {
        // A QCoro task starts running when it is called, so all three requests are under way
        // before the first co_await below. Awaiting each call on its own line would run them one
        // after the other and test nothing shared.
        auto a = c->get(u"/api/cases"_s, {{u"page"_s, 1}});
        auto b = c->get(u"/api/cases"_s, {{u"page"_s, 2}});
        auto d = c->get(u"/api/clients"_s);
        int ok = 0;
        ok += (co_await std::move(a)).is_object();
        ok += (co_await std::move(b)).is_object();
        ok += (co_await std::move(d)).is_object();
        co_return ok;
    };
    EXPECT_EQ(runTask(all(client)), 3);
    EXPECT_EQ(server.requestsTo("/api/auth/refresh").size(), 1u);
    // Each request is sent twice, once with the expired token and once with the new one: two pages
    // make 4 entries for cases, and the single clients call makes 2.
    EXPECT_EQ(server.requestsTo("/api/cases").size(), 4u);
    EXPECT_EQ(server.requestsTo("/api/clients").size(), 2u);
    EXPECT_NE(secrets->items.value(SessionStore::kAccessToken), oldAccess);
    EXPECT_EQ(expiredCalls, 0);

    // the slot was emptied: a later expiry starts a new renewal
    server.expireAccessTokens();
    runTask(client->get(u"/api/cases"_s));
    EXPECT_EQ(server.requestsTo("/api/auth/refresh").size(), 2u);

    // a slow request sent with the old token is refused only after the renewal has finished:
    // it goes again with the new token and renews nothing more
    server.expireAccessTokens();
    // Only the first clients request is held back for 400 ms; its repeat is answered at normal
    // speed.
    server.setFault("GET", "/api/clients", {.delayMs = 400, .times = 1});
    auto slowAndFast = [](std::shared_ptr<ApiClient> c) -> QCoro::Task<int> {
        auto slow = c->get(u"/api/clients"_s);
        // The cases call is awaited to its end, renewal included, while the slow request is still
        // open. That makes the third renewal of this test, and the late refusal must not add a
        // fourth.
        int ok = (co_await c->get(u"/api/cases"_s)).is_object();
        ok += (co_await std::move(slow)).is_object();
        co_return ok;
    };
    EXPECT_EQ(runTask(slowAndFast(client)), 2);
    EXPECT_EQ(server.requestsTo("/api/auth/refresh").size(), 3u);
}

// The two ways a session ends: there is nothing to renew with, or the server turns the refresh
// token down. Both give status 401 and call the expiry callback, and neither is flagged as a
// connection error.
TEST_F(ApiClientTest, RefusedOrMissingRenewalSignsOut)
{
    // no refresh token at all: nothing is sent, the session expires
    secrets->items.insert(SessionStore::kAccessToken, u"eski"_s);
    auto e = expectApiError(client->get(u"/api/cases"_s));
    EXPECT_EQ(e.message(), u"Oturum süresi doldu, tekrar giriş yapın.");
    EXPECT_EQ(e.statusCode(), 401);
    EXPECT_FALSE(e.isConnectionError());
    EXPECT_EQ(expiredCalls, 1);
    EXPECT_TRUE(server.requestsTo("/api/auth/refresh").empty());

    // a refresh token the server refuses
    secrets->items.insert(SessionStore::kRefreshToken, u"gecersiz"_s);
    e = expectApiError(client->get(u"/api/cases"_s));
    EXPECT_EQ(e.statusCode(), 401);
    // The count includes the expiry from the first half of the test. The single refresh request
    // belongs to this half, because the first half sent none.
    EXPECT_EQ(expiredCalls, 2);
    EXPECT_EQ(server.requestsTo("/api/auth/refresh").size(), 1u);
}

TEST_F(ApiClientTest, SecondUnauthorizedAfterRenewalIsAPlainError)
{
    signIn();
    // No times limit is set, so the repeat after the renewal meets the same 401 as the first
    // attempt.
    server.setFault("GET", "/api/cases", {.status = 401, .body = R"({"title":"Bu dosyaya erişiminiz kapatıldı."})"});
    const auto e = expectApiError(client->get(u"/api/cases"_s));
    EXPECT_EQ(e.message(), u"Bu dosyaya erişiminiz kapatıldı.");
    EXPECT_EQ(e.statusCode(), 401);
    // The renewal itself worked, so the session stays and the caller gets the server's own title.
    // Two case requests and one refresh show that a request is repeated once only; renewing on
    // each 401 would go round without end here.
    EXPECT_EQ(expiredCalls, 0);
    EXPECT_EQ(server.requestsTo("/api/cases").size(), 2u);
    EXPECT_EQ(server.requestsTo("/api/auth/refresh").size(), 1u);
}

TEST_F(ApiClientTest, SignInRequestsDoNotRenewOnUnauthorized)
{
    OrderedJson body;
    body["email"] = "selin@kovnel.test";
    body["password"] = "yanlis";
    body["deviceInfo"] = "Linux";
    // The store holds no refresh token in this test, so a renewal attempt would end as an expired
    // session, as in the test above. That expiredCalls stays 0 shows that a 401 on a call made
    // with true as its last argument skips that path and arrives as an ordinary error.
    const auto e = expectApiError(client->post(u"/api/auth/login"_s, body, true));
    EXPECT_EQ(e.message(), u"E-posta adresi veya şifre hatalı.");
    EXPECT_EQ(e.statusCode(), 401);
    EXPECT_EQ(expiredCalls, 0);
    EXPECT_TRUE(server.requestsTo("/api/auth/refresh").empty());
    EXPECT_EQ(server.requestsTo("/api/auth/login").at(0).header("Authorization"), "");
}

// A renewal that fails with a server error says nothing about the refresh token, so it is handled
// like a lost connection: the session and its tokens stay, reads fall back to the cache and
// queueable writes go to the outbox. Compare the refused token above, which ends the session.
TEST_F(ApiClientTest, UnreachableRenewalFallsBackToCacheAndOutbox)
{
    signIn();
    const Json fresh = runTask(client->get(u"/api/cases"_s));
    server.expireAccessTokens();
    server.setFault("POST", "/api/auth/refresh", {.status = 500});
    // The first read has already left a report, and the exact comparison below needs the list to
    // start empty.
    connection.clear();

    // cached read answers from the cache
    EXPECT_EQ(runTask(client->get(u"/api/cases"_s)), fresh);
    EXPECT_EQ(connection, std::vector<bool>{false});
    // a read that is not cached fails with the connection-flagged message
    auto e = expectApiError(client->get(u"/api/clients"_s));
    EXPECT_EQ(e.message(), u"Sunucuya şu anda ulaşılamıyor. Bağlantı gelince yeniden denenecek.");
    EXPECT_TRUE(e.isConnectionError());
    // The refresh did answer 500, but that status belongs to the renewal and not to the caller's
    // request, so the error carries none.
    EXPECT_FALSE(e.statusCode().has_value());
    EXPECT_EQ(expiredCalls, 0);
    EXPECT_TRUE(secrets->items.contains(SessionStore::kRefreshToken));
    // a queueable write is queued
    OrderedJson comment;
    comment["text"] = "Duruşma ertelendi";
    // False means that the change was queued and not sent; a write that could be neither sent nor
    // queued throws instead.
    EXPECT_FALSE(runTask(client->mutateQueueable(comment, u"Yorum: Duruşma ertelendi"_s, u"/api/work/5/comments"_s)));
    const auto queued = runTask(offline->pending());
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].yontem, u"POST");
    EXPECT_EQ(queued[0].yol, u"/api/work/5/comments");
    // The body is stored as compact JSON text with its Turkish letters unescaped.
    EXPECT_EQ(queued[0].govde, uR"({"text":"Duruşma ertelendi"})"_s);
}

TEST_F(ApiClientTest, MessagesFromAnswers)
{
    // The rows fix the order of choice: a title that is text wins even when it is blank, a null
    // title gives way to detail, and a null detail gives way to message. In the first row the
    // blank title therefore hides the usable detail and the sentence for the status is used. The
    // chosen text is not trimmed, as " Mesaj " shows, and a body that is not an object, such as
    // the bare text in the fifth row, also leads to the status sentence.
    struct Case { const char *body; int status; const char16_t *expected; };
    const Case cases[] = {
        {R"({"title":"  ","detail":"Ayrıntı"})", 422, u"İşlem tamamlanamadı (hata kodu 422)."},
        {R"({"title":null,"detail":"Ayrıntı"})", 422, u"Ayrıntı"},
        {R"({"detail":null,"message":" Mesaj "})", 409, u" Mesaj "},
        {R"({"title":5})", 400, u"Gönderilen bilgiler geçersiz."},
        {R"("metin")", 401, u"Oturum geçersiz, tekrar giriş yapın."},
        {"", 403, u"Bu işlem için yetkiniz yok."},
        {"", 404, u"Kayıt bulunamadı."},
        {"", 0, u"İşlem tamamlanamadı (hata kodu 0)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        const Json body = *c.body ? parseJson(QByteArray(c.body)) : Json();
        EXPECT_EQ(ApiClient::messageFrom(body, c.status), QString::fromUtf16(c.expected));
    }
}

TEST_F(ApiClientTest, ServerErrorsEndToEnd)
{
    signIn();
    // The fault is used up by one request, so the next read succeeds and leaves the cached answer
    // that the 503 check needs.
    server.setFault("GET", "/api/cases", {.status = 500, .body = R"({"message":"Veritabanı meşgul"})", .times = 1});
    auto e = expectApiError(client->get(u"/api/cases"_s));
    EXPECT_EQ(e.message(), u"Veritabanı meşgul");
    EXPECT_EQ(e.statusCode(), 500);
    EXPECT_FALSE(e.isConnectionError());

    // a server error is not "offline": no cache fallback even with a cached answer
    runTask(client->get(u"/api/cases"_s));
    // This body is no JSON object with a title, detail or message, so the sentence is built from
    // the status and no markup reaches the user.
    server.setFault("GET", "/api/cases", {.status = 503, .body = "<html>bakım</html>", .contentType = "text/html"});
    e = expectApiError(client->get(u"/api/cases"_s));
    EXPECT_EQ(e.message(), u"İşlem tamamlanamadı (hata kodu 503).");

    e = expectApiError(client->get(u"/api/yok"_s));
    EXPECT_EQ(e.message(), u"Kayıt bulunamadı.");
    EXPECT_EQ(e.statusCode(), 404);
}

TEST_F(ApiClientTest, UnreachableServer)
{
    signIn();
    // This read, made while the server is still up, puts the copy into the cache that answers the
    // same path once it is offline. The clients path has no copy, so its read fails.
    const Json cached = runTask(client->get(u"/api/cases"_s));
    server.goOffline();
    connection.clear();
    EXPECT_EQ(runTask(client->get(u"/api/cases"_s)), cached);
    auto e = expectApiError(client->get(u"/api/clients"_s));
    EXPECT_EQ(e.message(), u"Sunucuya bağlanılamadı. İnternet bağlantınızı kontrol edin.");
    EXPECT_TRUE(e.isConnectionError());
    e = expectApiError(client->get(u"/api/clients"_s, {}, false));
    EXPECT_TRUE(e.isConnectionError());
    // Each of the three reads reports the lost connection once, including the first one, which the
    // cache answered.
    EXPECT_EQ(connection, (std::vector<bool>{false, false, false}));
    // posts do not report the connection and are not queued
    e = expectApiError(client->post(u"/api/cases"_s, OrderedJson::object()));
    EXPECT_TRUE(e.isConnectionError());
    EXPECT_EQ(connection.size(), 3u);

    // without an offline store a queueable write fails instead of queueing
    auto bare = makeClient(false);
    e = expectApiError(bare->mutateQueueable(OrderedJson::object(), u"x"_s, u"/api/work/1/status"_s));
    EXPECT_TRUE(e.isConnectionError());
    // The fixture's own outbox is checked to show that the client without a store did not reach it
    // by another way.
    EXPECT_EQ(runTask(offline->pendingCount()), 0);

    server.goOnline();
    // After the clear, one successful read must leave exactly one report, this time true.
    connection.clear();
    runTask(client->get(u"/api/cases"_s));
    EXPECT_EQ(connection, std::vector<bool>{true});
}

TEST_F(ApiClientTest, BrokenAnswersEndInApiException)
{
    signIn();
    ApiClientOptions options;
    options.receiveTimeout = std::chrono::milliseconds(300);
    options.maxAnswerBytes = 1024;
    auto c = makeClient(false, options);

    // The server takes the request and never answers, so the 300 ms receive time-out ends the
    // call. Having no answer at all is what makes this a connection error, unlike the cases
    // further down where something arrived.
    server.setFault("GET", "/api/a", {.hang = true});
    auto e = expectApiError(c->get(u"/api/a"_s));
    EXPECT_EQ(e.message(), u"Sunucuya ulaşılamadı: bağlantı zaman aşımına uğradı.");
    EXPECT_TRUE(e.isConnectionError());

    // The rest must not meet the short time-out on a starved machine.
    options.receiveTimeout = std::chrono::seconds(60);
    c = makeClient(false, options);

    // Whether the status line was read before the reset depends on timing, so either of the
    // two "not completed" outcomes is right; what matters is that it ends cleanly.
    server.setFault("GET", "/api/b", {.body = R"({"items":[1,2,)", .dropMidBody = true});
    e = expectApiError(c->get(u"/api/b"_s));
    // With a status the answer had begun and counts as unusable; without one the sentence is built
    // for status 0, the same text as the last row of the message table.
    if (e.statusCode())
        EXPECT_EQ(e.message(), u"Sunucudan beklenmeyen bir yanıt geldi.");
    else
        EXPECT_EQ(e.message(), u"İşlem tamamlanamadı (hata kodu 0).");

    // a success status never reaches the user as an "error code"
    server.setFault("GET", "/api/c", {.status = 200, .body = "{kırık"});
    e = expectApiError(c->get(u"/api/c"_s));
    EXPECT_EQ(e.message(), u"Sunucudan beklenmeyen bir yanıt geldi.");
    EXPECT_EQ(e.statusCode(), 200);

    // 4096 bytes exceed the limit of 1024 set above. The server was reached, so the refusal is not
    // a connection error and the user is not told to check the network.
    server.setFault("GET", "/api/d", {.status = 200, .body = std::string(4096, 'x'), .contentType = "text/plain"});
    e = expectApiError(c->get(u"/api/d"_s));
    EXPECT_FALSE(e.isConnectionError());
    EXPECT_EQ(e.message(), u"Sunucudan beklenmeyen bir yanıt geldi.");

    // plain text within the limit arrives as text
    server.setFault("GET", "/api/e", {.status = 200, .body = "merhaba", .contentType = "text/plain"});
    EXPECT_EQ(runTask(c->get(u"/api/e"_s)), Json("merhaba"));
}

// A list answer nested 100,000 deep once killed the program while its offline copy was
// written out; the reader now refuses anything deeper than real answers go, or larger than
// the limit, before the parser builds it.
TEST_F(ApiClientTest, NestingAndSizeBeyondTheLimitsFailAsUnexpectedAnswers)
{
    signIn();
    // Builds depth opening brackets followed by as many closing ones, so nested(3) is "[[[]]]", a
    // valid list with three levels.
    const auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    struct Case { const char *name; std::string body; bool accepted; };
    // The first two rows pin the limit from both sides: 200 levels pass and 201 do not. The last
    // row is one long text ending in an escaped quote before the real closing quote; a depth count
    // that took the escaped quote for the end of the text, or counted brackets inside it, would go
    // wrong there.
    const Case cases[] = {
        {"200 deep", nested(200), true},
        {"201 deep", nested(201), false},
        {"100,000 deep", nested(100000), false},
        {"objects 100,000 deep", [] {
             // Each round opens one more object under the key "a", and the return line puts the
             // value 1 innermost and closes them all, so objects are held to the same depth limit
             // as lists.
             std::string s;
             for (int i = 0; i < 100000; ++i)
                 s += R"({"a":)";
             return s + "1" + std::string(100000, '}');
         }(), false},
        // brackets inside texts are not nesting
        {"brackets in a text", "[\"" + std::string(5000, '[') + "\\\"\"]", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fault lasts for one request, so each row gets its own body and nothing is left over
        // for the next.
        server.setFault("GET", "/api/nested", {.status = 200, .body = c.body, .times = 1});
        if (c.accepted) {
            EXPECT_NO_THROW(runTask(client->get(u"/api/nested"_s)));
            continue;
        }
        auto e = expectApiError(client->get(u"/api/nested"_s));
        EXPECT_EQ(e.message(), u"Sunucudan beklenmeyen bir yanıt geldi.");
        EXPECT_FALSE(e.isConnectionError());
    }

    // the same limits hold for a kept copy read back offline
    runTask(offline->saveResponse(client->cacheKey(u"/api/derin"_s, {}), QString::fromStdString(nested(100000))));
    server.goOffline();
    try {
        runTask(client->get(u"/api/derin"_s));
        ADD_FAILURE() << "a copy nested 100,000 deep was read";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), u"Sunucudan beklenmeyen bir yanıt geldi.");
    }
    server.goOnline();

    ApiClientOptions small;
    small.maxAnswerBytes = 2048;
    // This client is given the offline store, so the last check can show that the refused answer
    // of about 64 KiB, far above the limit of 2048 bytes, was not saved either.
    auto c = makeClient(true, small);
    server.setFault("GET", "/api/buyuk", {.status = 200, .body = "[\"" + std::string(64 * 1024, 'x') + "\"]"});
    auto e = expectApiError(c->get(u"/api/buyuk"_s));
    EXPECT_EQ(e.message(), u"Sunucudan beklenmeyen bir yanıt geldi.");
    EXPECT_FALSE(runTask(offline->readResponse(c->cacheKey(u"/api/buyuk"_s, {}))).has_value());
}

// A proxy's error page with status 200 is an answer that parses (as text) but is no list: it
// must not replace the last good copy that the screen shows offline.
TEST_F(ApiClientTest, OnlyAnAnswerThatDecodedIsKeptForOfflineUse)
{
    signIn();
    // Accepts only an object that has "items". Throwing is how a decoder tells getDecoded that the
    // answer is unusable, and an answer refused that way is not saved.
    const auto decode = [](const Json &answer) {
        if (!answer.is_object() || !answer.contains("items"))
            throw DecodeError(u"Yanıt çözümlenemedi: Paged bir nesne değil."_s);
        return answer;
    };
    const Json good = runTask(client->getDecoded(u"/api/cases"_s, {}, decode));
    const QString key = client->cacheKey(u"/api/cases"_s, {});
    ASSERT_TRUE(runTask(offline->readResponse(key)).has_value());

    server.setFault("GET", "/api/cases",
                    {.status = 200, .body = "<html><h1>502 Bad Gateway</h1></html>", .contentType = "text/html", .times = 1});
    try {
        runTask(client->getDecoded(u"/api/cases"_s, {}, decode));
        ADD_FAILURE() << "an error page decoded";
    } catch (const DecodeError &e) {
        // the user reads a sentence; the record's name is for the console
        EXPECT_EQ(e.message(), u"Sunucudan beklenmeyen bir yanıt geldi.");
        EXPECT_TRUE(e.detail().contains(u"Paged"));
    }
    // The stored copy is read directly, so this holds whatever the client does with it; the
    // offline read below then shows the same copy passing through the decoder again.
    EXPECT_EQ(runTask(offline->readResponse(key))->decode(), good);

    server.goOffline();
    EXPECT_EQ(runTask(client->getDecoded(u"/api/cases"_s, {}, decode)), good);
    server.goOnline();
}

namespace {

// A session already signed in to the hostile server, which answers its sign-in correctly.
std::shared_ptr<SessionStore> hostileSession(fake::HostileOfficeServer &hostile)
{
    // The tokens come straight from the server's own office and are placed in the store behind the
    // session, so no sign-in request is needed before the first call.
    auto secrets = std::make_shared<MemorySecretStore>();
    auto session = std::make_shared<SessionStore>(secrets, std::make_shared<MemoryPreferenceStore>());
    const auto [access, refresh] = hostile.office().issueTokens(1);
    secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
    secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
    return session;
}

} // namespace

// Every hostile answer ends the call with a Turkish sentence: no success code, no record or
// key name, no message megabytes long, and a drip ends at the request's deadline however
// often a byte arrives.
TEST(ApiClientHostile, EveryHostileAnswerEndsInATurkishSentence)
{
    fake::HostileOfficeServer hostile;
    ASSERT_GT(hostile.start(), 0);
    // The pause between two bytes is far shorter than the receive time-out set below, so a limit
    // on silence alone would never end the drip.
    hostile.setDripInterval(std::chrono::milliseconds(200));
    const auto session = hostileSession(hostile);
    ApiClientOptions options;
    options.baseUrl = QString::fromStdString(hostile.baseUrl());
    options.offline = std::make_shared<MemoryOfflineStore>();
    // the deadline is the sum of the three: 7 s; a byte every 200 ms never trips the others
    options.connectTimeout = std::chrono::milliseconds(3000);
    options.sendTimeout = std::chrono::milliseconds(1000);
    options.receiveTimeout = std::chrono::milliseconds(3000);
    auto client = std::make_shared<ApiClient>(session, [] { return nobodyToSignOut(); }, options);
    const auto decode = [](const Json &answer) { return Paged<CaseListItem>::fromJson(answer); };

    // One client and one session serve all kinds in turn, so a bad answer must also leave the
    // client fit for the next call.
    for (const auto kind : fake::HostileOfficeServer::all()) {
        SCOPED_TRACE(fake::HostileOfficeServer::name(kind));
        hostile.answerWith(kind);
        QString message;
        try {
            // Decoding is allowed for two kinds only; if any other kind decodes, the expectation
            // fails and names how many items came out.
            const auto page = runTask(client->getDecoded(u"/api/cases"_s, {}, decode));
            // answers that still decode (odd ids, long texts) are fine as long as they arrive
            EXPECT_TRUE(kind == fake::HostileAnswer::oddIds || kind == fake::HostileAnswer::hugeStrings)
                << "decoded " << page.items.size() << " items";
            continue;
        } catch (const AppError &e) {
            message = e.message();
        }
        EXPECT_FALSE(message.isEmpty());
        EXPECT_LE(message.size(), 500);
        // "hata kodu 2" catches the numbered sentence for any 2xx status, such as 200. The other
        // fragments would betray a record name, the parser, raw markup or the wording of a
        // decoding error.
        for (const char16_t *bad : {u"hata kodu 2", u"Paged", u"CaseListItem", u"JSON", u"<html", u"çözümlenemedi"})
            EXPECT_FALSE(message.contains(QString::fromUtf16(bad))) << message.toStdString();
        // The drip has one right outcome, the time-out sentence. At one byte every 200 ms about 35
        // bytes can arrive within the 7 s, so the call ends on the total time and not on a gap.
        if (kind == fake::HostileAnswer::drip) {
            EXPECT_EQ(message, u"Sunucuya ulaşılamadı: bağlantı zaman aşımına uğradı.");
        }
    }
    hostile.stop();
}

// A small compressed body that unpacks to megabytes is refused by the network layer, which
// then hands over an empty body: that is an unusable answer, not a network failure and never an
// empty success. The offline copy keeps the last good answer.
TEST(ApiClientHostile, ACompressionBombIsAnUnexpectedAnswer)
{
    fake::HostileOfficeServer hostile;
    ASSERT_GT(hostile.start(), 0);
    const auto session = hostileSession(hostile);
    ApiClientOptions options;
    options.baseUrl = QString::fromStdString(hostile.baseUrl());
    auto offline = std::make_shared<MemoryOfflineStore>();
    options.offline = offline;
    auto client = std::make_shared<ApiClient>(session, [] { return nobodyToSignOut(); }, options);

    // This read comes before the bomb is switched on, so the store holds a good copy for the
    // comparison at the end.
    const Json good = runTask(client->get(u"/api/cases"_s));
    ASSERT_TRUE(good.is_object());
    hostile.answerWith(fake::HostileAnswer::gzipBomb);
    const auto decode = [](const Json &answer) { return Paged<CaseListItem>::fromJson(answer); };
    // The plain and the decoding read are both tried, since the plain one has no decoder that
    // could reject an empty answer for it.
    const std::function<void()> calls[] = {
        [&] { runTask(client->get(u"/api/cases"_s)); },
        [&] { runTask(client->getDecoded(u"/api/cases"_s, {}, decode)); },
    };
    for (const auto &call : calls) {
        try {
            call();
            ADD_FAILURE() << "the bomb's empty body passed as an answer";
        } catch (const ApiException &e) {
            EXPECT_EQ(e.message(), u"Sunucudan beklenmeyen bir yanıt geldi.");
            EXPECT_FALSE(e.isConnectionError());
            // The status stays available to the code even though the sentence does not show it.
            EXPECT_EQ(e.statusCode(), 200);
        }
    }
    // One hostile answer for each call: the client did not ask again after the refusal.
    EXPECT_EQ(hostile.hostileAnswers(), 2);
    EXPECT_EQ(runTask(offline->readResponse(client->cacheKey(u"/api/cases"_s, {})))->decode(), good);
    hostile.stop();
}

// A renewal can also come back with status 200 and still be of no use. Every request waiting for
// it must then fail, and the next 401 must be able to start a fresh one instead of waiting on the
// old result.
TEST_F(ApiClientTest, RenewalWithAnUnusableAnswerFailsEveryWaiterAndFreesTheSlot)
{
    signIn();
    server.expireAccessTokens();
    // the answer is slow so that both refusals arrive while the renewal is still on its way
    server.setFault("POST", "/api/auth/refresh",
                    {.status = 200, .body = R"({"accessToken":"a"})", .delayMs = 300, .times = 1});
    // Each await has its own try block, so the failure of the first request does not skip the
    // second and both are counted.
    auto both = [](std::shared_ptr<ApiClient> c) -> QCoro::Task<int> {
        auto a = c->get(u"/api/cases"_s);
        auto b = c->get(u"/api/clients"_s);
        int failed = 0;
        try {
            co_await std::move(a);
        } catch (const ApiException &) {
            ++failed;
        }
        try {
            co_await std::move(b);
        } catch (const ApiException &) {
            ++failed;
        }
        co_return failed;
    };
    EXPECT_EQ(runTask(both(client)), 2);
    EXPECT_EQ(server.requestsTo("/api/auth/refresh").size(), 1u);
    // the next 401 can renew again, and this time it works
    EXPECT_TRUE(runTask(client->get(u"/api/cases"_s)).is_object());
    // The fault is spent, so the second renewal gets a normal answer. It can succeed because the
    // failed one left a working refresh token in the store.
    EXPECT_EQ(server.requestsTo("/api/auth/refresh").size(), 2u);
}

TEST_F(ApiClientTest, UploadSendsTheFormAgainAfterRenewal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"dilekçe.pdf"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 200 * 1024 is 204800 bytes, the size that the server reports back in the text compared
    // below.
    const QByteArray content(200 * 1024, 'k');
    f.write(content);
    // Closing writes out what is still buffered, so the upload finds the whole file under this
    // path.
    f.close();

    std::vector<std::string> received;
    // authorize fills in the refusal itself, so the handler just returns. An attempt with an
    // expired token therefore leaves no entry in received, though the request log still counts it.
    server.route("POST", "/api/test/upload", [&received, this](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res))
            return;
        const auto file = req.get_file_value("file");
        received.push_back(file.filename + ":" + std::to_string(file.content.size()) + ":" +
                           req.get_file_value("caseId").content);
        res.set_content(R"({"id":77})", "application/json");
    });
    // The route is added first, then the server is started again, and the client is built
    // afterwards so that it takes the address of the new start.
    server.stop();
    ASSERT_GT(server.start(), 0);
    client = makeClient();
    signIn();
    // Expiring the tokens forces the upload to be sent twice. The second request needs the
    // complete form again, file included, which the size and the caseId in received confirm.
    server.expireAccessTokens();

    MultipartForm form;
    form.addField(u"caseId"_s, u"1001"_s);
    form.addFile(u"file"_s, path, u"dilekçe.pdf"_s, u"application/pdf"_s);
    std::vector<std::pair<qint64, qint64>> progress;
    const Json answer = runTask(client->upload(u"/api/test/upload"_s, form,
                                               [&progress](qint64 s, qint64 t) { progress.emplace_back(s, t); }));
    EXPECT_EQ(answer["id"], 77);
    ASSERT_EQ(received.size(), 1u); // the expired attempt was refused before reading the form
    EXPECT_EQ(received[0], "dilekçe.pdf:204800:1001");
    EXPECT_EQ(server.requestsTo("/api/test/upload").size(), 2u);
    ASSERT_FALSE(progress.empty());
    // The last report must have sent equal to total, so a progress bar ends full even though the
    // first attempt was refused.
    EXPECT_EQ(progress.back().first, progress.back().second);
}

TEST_F(ApiClientTest, DownloadsStreamToDiskAndReportServerMessages)
{
    // 3145733 bytes. The extra 5 keep the length from being a whole number of power-of-two blocks,
    // so a lost last piece would show in the sizes below.
    const std::string big(3 * 1024 * 1024 + 5, 'b');
    server.route("GET", "/api/test/dosya", [&big, this](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res))
            return;
        res.set_content(big, "application/octet-stream");
    });
    // The pattern serves two paths and refuses both for any caller: one with a readable JSON
    // detail, the other with bytes that are neither UTF-8 nor JSON, although the type claims JSON.
    server.route("GET", "/api/test/yasak.*", [](const httplib::Request &req, httplib::Response &res) {
        res.status = 403;
        if (req.path == "/api/test/yasak-bozuk")
            res.set_content(std::string("\xff\xfe{"), "application/json");
        else
            res.set_content(R"({"detail":"Bu belge paylaşılmamış."})", "application/json");
    });
    server.stop();
    ASSERT_GT(server.start(), 0);
    client = makeClient();
    signIn();
    server.expireAccessTokens(); // downloads renew like any other request

    QTemporaryDir dir;
    // The temporary directory is empty, so the two folders in this path do not exist yet and the
    // download has to create them.
    const QString target = dir.filePath(u"alt/klasör/belge.bin"_s);
    qint64 lastReceived = 0;
    const QString saved = runTask(client->downloadToFile(u"/api/test/dosya"_s, target,
                                                         [&lastReceived](qint64 r, qint64) { lastReceived = r; }));
    EXPECT_EQ(saved, target);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), qint64(big.size()));
    EXPECT_EQ(lastReceived, qint64(big.size()));
    // Only the first download met the expired token; its repeat used the new one.
    EXPECT_EQ(server.requestsTo("/api/auth/refresh").size(), 1u);

    EXPECT_EQ(runTask(client->downloadBytes(u"/api/test/dosya"_s)).size(), qsizetype(big.size()));
    auto e = expectApiError(client->downloadBytes(u"/api/test/yasak"_s));
    EXPECT_EQ(e.message(), u"Bu belge paylaşılmamış.");
    e = expectApiError(client->downloadBytes(u"/api/test/yasak-bozuk"_s));
    // A body that cannot be parsed gives no message, so the sentence for status 403 takes its
    // place.
    EXPECT_EQ(e.message(), u"Bu işlem için yetkiniz yok.");
    // a refusal streamed towards a file still reports the server's own title
    e = expectApiError(client->downloadToFile(u"/api/test/yasak"_s, dir.filePath(u"y"_s)));
    EXPECT_EQ(e.message(), u"Bu belge paylaşılmamış.");
    EXPECT_EQ(expectApiError(client->downloadToFile(u"/api/test/yasak-bozuk"_s, dir.filePath(u"z"_s))).message(),
              u"Bu işlem için yetkiniz yok.");
    // e still holds the refusal of the "yasak" download to a file, because the check just above
    // works on a temporary.
    EXPECT_EQ(e.statusCode(), 403);
}

TEST_F(ApiClientTest, BearerNeverFollowsARedirectToAnotherHost)
{
    std::string landed;
    server.route("GET", "/api/test/yonlendir", [this](const httplib::Request &, httplib::Response &res) {
        res.status = 302;
        // The target is this same server under the host name localhost. If the redirect were
        // followed, the request would appear in the log and landed would hold whatever
        // Authorization header came with it.
        res.set_header("Location", "http://localhost:" + std::to_string(server.port()) + "/api/test/hedef");
    });
    server.route("GET", "/api/test/hedef", [&landed](const httplib::Request &req, httplib::Response &res) {
        landed = req.get_header_value("Authorization");
        res.set_content("{}", "application/json");
    });
    server.stop();
    ASSERT_GT(server.start(), 0);
    client = makeClient();
    signIn();
    auto e = expectApiError(client->get(u"/api/test/yonlendir"_s));
    // The redirect ends the call as an error from a server that was reached; the log check after
    // it shows that no second request was made, with or without the token.
    EXPECT_FALSE(e.isConnectionError());
    EXPECT_TRUE(server.requestsTo("/api/test/hedef").empty());
    EXPECT_EQ(landed, "");
}

// A store whose database turned out unwritable after start-up: reads work, writes fail.
class UnwritableOutbox : public OfflineStore {
public:
    // The methods that change something all await fail(), so the error reaches the caller at its
    // own co_await. The reading ones go to the in-memory store, which stays empty because nothing
    // is ever written to it.
    QCoro::Task<> saveResponse(QString, QString) override { co_await fail(); }
    QCoro::Task<std::optional<CachedResponse>> readResponse(QString key) override
    {
        co_return co_await memory.readResponse(key);
    }
    QCoro::Task<> clearResponses() override { co_await fail(); }
    QCoro::Task<OutboxEntry> enqueue(std::optional<QString>, QString, QString, QString) override
    {
        co_await fail();
        co_return OutboxEntry{};
    }
    QCoro::Task<std::vector<OutboxEntry>> pending() override { co_return co_await memory.pending(); }
    QCoro::Task<int> pendingCount() override { co_return co_await memory.pendingCount(); }
    QCoro::Task<> remove(qint64) override { co_await fail(); }
    QCoro::Task<> markFailed(qint64, QString) override { co_await fail(); }
    QCoro::Task<> clearOutbox() override { co_await fail(); }

private:
    static QCoro::Task<> fail()
    {
        throw OfflineStoreError(u"SQL çalıştırılamadı: attempt to write a readonly database"_s);
        // Not reached at run time, but without it the function would be no coroutine and the throw
        // would leave the call directly. As a coroutine it keeps the exception in the task and
        // raises it when the task is awaited.
        co_return;
    }
    MemoryOfflineStore memory;
};

TEST_F(ApiClientTest, AQueueableWriteThatCannotBeQueuedSaysItWasNotSaved)
{
    signIn();
    // Both ways out are closed: the server is offline and the outbox refuses the entry. The user
    // must learn that the change is lost, since a silent failure would look like a queued one.
    auto broken = std::make_shared<UnwritableOutbox>();
    ApiClientOptions options;
    options.offline = broken;
    client = makeClient(false, options);
    server.goOffline();
    OrderedJson comment;
    comment["text"] = "Duruşma ertelendi";
    auto e = expectApiError(client->mutateQueueable(comment, u"Yorum"_s, u"/api/work/5/comments"_s));
    EXPECT_EQ(e.message(), u"Değişiklik kaydedilmedi: sunucuya ulaşılamıyor ve bu bilgisayarda saklanamadı. "
                           u"Bağlantı gelince yeniden deneyin.");
    // The missing connection remains the cause that callers see; the database's own error text
    // does not appear in the sentence.
    EXPECT_TRUE(e.isConnectionError());
}

TEST_F(ApiClientTest, RetiredClientLeavesTheSharedStoresAlone)
{
    signIn();
    // A retired client still sends requests and returns answers, but it no longer saves responses,
    // reports the connection or queues writes.
    client->retire();
    runTask(client->get(u"/api/cases"_s));
    EXPECT_FALSE(runTask(offline->readResponse(base() + u"/api/cases"_s)).has_value());
    EXPECT_TRUE(connection.empty());
    server.goOffline();
    // With the server away and the outbox out of bounds, the write fails with a connection error,
    // and the shared outbox must still be empty.
    auto e = expectApiError(client->mutateQueueable(OrderedJson::object(), u"x"_s, u"/api/work/1/comments"_s));
    EXPECT_TRUE(e.isConnectionError());
    EXPECT_EQ(runTask(offline->pendingCount()), 0);
}

} // namespace

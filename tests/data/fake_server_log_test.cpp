// The fake office server's request log, which tests read what the program sent from: a request
// shows only once it is whole, whichever way it is answered.

#include "tests/data/api_fixture.h"

#include <QTemporaryDir>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

using FakeServerLog = ApiFixture;

TEST_F(FakeServerLog, BodiesAreLoggedWholeHoweverTheRequestIsAnswered)
{
    signIn();
    const OrderedJson body{{"aylikUsd", 12.5}, {"not", std::string(200 * 1024, 'n')}};
    const std::string sentText = body.dump();
    const struct {
        const char *name;
        std::string path;
        std::optional<fake::Fault> fault;
    } cases[] = {
        {"the office's own handler", "/api/platform/ofisler/3/ai-sinir", std::nullopt},
        {"a scripted answer", "/api/test/scripted", fake::Fault{.status = 409, .body = R"({"title":"Çakışma."})"}},
        {"a scripted slow answer", "/api/test/slow", fake::Fault{.status = 200, .body = "{}", .delayMs = 200}},
        {"only delayed, then the office's handler", "/api/test/delayed", fake::Fault{.delayMs = 200}},
        {"a scripted broken answer", "/api/test/broken", fake::Fault{.body = "{", .dropMidBody = true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault)
            server.setFault("PUT", c.path, *c.fault);
        try {
            runTask(client->put(QString::fromStdString(c.path), body));
        } catch (const ApiException &) {
            // refused or broken as scripted; what was sent is what counts here
        }
        const auto logged = sentLog.next(c.path, "PUT");
        ASSERT_TRUE(logged);
        EXPECT_EQ(logged->body.size(), sentText.size());
        EXPECT_TRUE(logged->body == sentText);
        // (a connection dropped early may be tried again by the network layer: every try is whole)
        for (const auto &r : server.requestsTo(c.path))
            EXPECT_TRUE(r.body == sentText);
    }
}

// A test may look at a request while its answer is held back: it shows whole already.
TEST_F(FakeServerLog, AHangingRequestShowsWithItsBodyWhileItHangs)
{
    signIn();
    ApiClientOptions options;
    options.receiveTimeout = std::chrono::seconds(30);
    auto c = makeClient(false, options);
    server.setFault("POST", "/api/test/hang", {.hang = true});
    auto pending = c->post(u"/api/test/hang"_s, OrderedJson{{"sifre", "Kovnel2026!"}});
    const auto logged = sentLog.next("/api/test/hang", "POST");
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->body, R"({"sifre":"Kovnel2026!"})");
    // the server lets go of it when it stops
    server.stop();
    expectApiError(std::move(pending));
}

TEST_F(FakeServerLog, UploadPartsAreLoggedForScriptedAnswersToo)
{
    signIn();
    QTemporaryDir dir;
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "scripted" : "the office's own handler");
        if (scripted)
            server.setFault("POST", "/api/documents", {.status = 413, .body = R"({"title":"Dosya çok büyük."})"});
        MultipartForm form;
        form.addField(u"caseId"_s, u"1000"_s);
        form.addBytes(u"file"_s, QByteArray(64 * 1024, 'k'), u"dilekçe.pdf"_s, u"application/pdf"_s);
        try {
            runTask(client->upload(u"/api/documents"_s, form));
        } catch (const ApiException &) {
        }
        const auto logged = sentLog.next("/api/documents", "POST");
        ASSERT_TRUE(logged);
        ASSERT_EQ(logged->parts.size(), 2u);
        EXPECT_EQ(logged->parts[0].name, "caseId");
        EXPECT_EQ(logged->parts[0].content, "1000");
        EXPECT_EQ(logged->parts[1].name, "file");
        EXPECT_EQ(logged->parts[1].filename, "dilekçe.pdf");
        EXPECT_EQ(logged->parts[1].content.size(), 64u * 1024);
    }
}

// Each path and method keeps its own place: requests elsewhere, or earlier ones to another
// path, are neither skipped nor returned twice.
TEST_F(FakeServerLog, NextRequestKeepsAPlacePerPathAndMethod)
{
    signIn();
    runTask(client->put(u"/api/platform/ofisler/1/ai-sinir"_s, OrderedJson{{"aylikUsd", 1}}));
    runTask(client->put(u"/api/platform/ofisler/3/ai-sinir"_s, OrderedJson{{"aylikUsd", 3}}));
    runTask(client->put(u"/api/platform/ofisler/1/ai-sinir"_s, OrderedJson{{"aylikUsd", 2}}));
    EXPECT_EQ(sentLog.nextBody("/api/platform/ofisler/3/ai-sinir", "PUT"), R"({"aylikUsd":3})");
    EXPECT_EQ(sentLog.nextBody("/api/platform/ofisler/1/ai-sinir", "PUT"), R"({"aylikUsd":1})");
    EXPECT_EQ(sentLog.nextBody("/api/platform/ofisler/1/ai-sinir", "PUT"), R"({"aylikUsd":2})");
    EXPECT_FALSE(sentLog.next("/api/platform/ofisler/1/ai-sinir", "PUT", std::chrono::milliseconds(0)));
    // what was sent before a fresh start is not looked at
    sentLog.skipSent();
    runTask(client->put(u"/api/platform/ofisler/1/ai-sinir"_s, OrderedJson{{"aylikUsd", 4}}));
    EXPECT_EQ(sentLog.nextBody("/api/platform/ofisler/1/ai-sinir", "PUT"), R"({"aylikUsd":4})");
}

} // namespace

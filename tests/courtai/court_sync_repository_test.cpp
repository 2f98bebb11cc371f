// Every court synchronisation call against the fake office server: the request as it reached
// the server (method, path, raw query, body with its key order) and the decoded answer.

#include "tests/courtai/repository_fixture.h"

#include "app/data/courtsync/court_sync_repository.h"
#include "testserver/demo_courtsync.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

using CourtSyncRepositoryTest = RepositoryFixture<CourtSyncRepository, &fake::DemoOffice::courtSync>;

TEST_F(CourtSyncRepositoryTest, EventPagesFollowTheFilter)
{
    // An untouched filter asks for page 1 with 30 entries and sends no other key.
    const CourtEventFilter first{};
    const auto page1 = runTask(repo->listEvents(first));
    auto sent = only("/api/court-events");
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.rawQuery, "page=1&pageSize=30");
    ASSERT_EQ(page1.items.size(), 30u);
    EXPECT_EQ(page1.totalCount, 160);
    EXPECT_TRUE(page1.hasNextPage);
    // The first entry is compared with the server's own first event, which checks the order of the
    // list as well as the decoding.
    const auto serverFirst = demo([](fake::CourtSyncDemo &d) { return d.events.front(); });
    EXPECT_EQ(page1.items[0].id, serverFirst["id"].get<qint64>());
    EXPECT_EQ(page1.items[0].title, QString::fromStdString(serverFirst["title"].get<std::string>()));

    // With 160 events at 30 a page, five pages hold 150 and the sixth has the remaining 10, with
    // no page after it. copyWith changes the page and keeps the rest of the filter.
    const auto page6 = runTask(repo->listEvents(first.copyWith(6)));
    EXPECT_EQ(page6.items.size(), 10u);
    EXPECT_EQ(page6.page, 6);
    EXPECT_FALSE(page6.hasNextPage);

    // "only unseen" must hold on every page of the list, not just the first
    server.clearLog();
    const CourtEventFilter unseen{.onlyUnseen = true, .pageSize = 5};
    const qint64 unseenOnServer = demo([](fake::CourtSyncDemo &d) {
        // The lambda's parameter is generic, so the compiler needs the word template to read
        // get<bool> as a template call.
        return qint64(std::count_if(d.events.begin(), d.events.end(), [](const auto &e) { return !e["isSeen"].template get<bool>(); }));
    });
    const auto unseen2 = runTask(repo->listEvents(unseen.copyWith(2)));
    EXPECT_EQ(only("/api/court-events").rawQuery, "onlyUnseen=true&page=2&pageSize=5");
    // The total counts the events that pass the filter, not all 160.
    EXPECT_EQ(unseen2.totalCount, unseenOnServer);
    EXPECT_TRUE(std::none_of(unseen2.items.begin(), unseen2.items.end(), [](const CourtEvent &e) { return e.isSeen; }));

    struct Case {
        CourtEventFilter filter;
        const char *query;
        // The number of hits expected from the server; -1 leaves it unchecked.
        qint64 total;
    };
    // The filter's keys come first and the paging keys last. In the search text İ becomes %C4%B0
    // and ş becomes %C5%9F, and the ampersand must go as %26, or the server would take the rest of
    // the text for another parameter.
    const Case cases[] = {
        {{.onlyUnmatched = true}, "onlyUnmatched=true&page=1&pageSize=30", 16},
        {{.caseId = 1007, .type = CourtEventType::karar}, "caseId=1007&type=Karar&page=1&pageSize=30", -1},
        {{.search = u"İş Mahkemesi & Ticaret"_s}, "search=%C4%B0%C5%9F%20Mahkemesi%20%26%20Ticaret&page=1&pageSize=30", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        server.clearLog();
        const auto page = runTask(repo->listEvents(c.filter));
        EXPECT_EQ(only("/api/court-events").rawQuery, c.query);
        if (c.total >= 0) {
            EXPECT_EQ(page.totalCount, c.total);
        }
        // Each line reads as "filter not set, or the event fits it", so one loop serves all the
        // cases.
        for (const auto &e : page.items) {
            EXPECT_TRUE(!c.filter.onlyUnmatched || !e.caseId);
            EXPECT_TRUE(!c.filter.caseId || e.caseId == c.filter.caseId);
            EXPECT_TRUE(!c.filter.type || e.type == *c.filter.type);
        }
    }
}

TEST_F(CourtSyncRepositoryTest, StatusLinksAccountsAndPermissionAreDecoded)
{
    const CourtSyncState state = runTask(repo->status());
    EXPECT_EQ(only("/api/court-sync/status").method, "GET");
    ASSERT_EQ(state.accounts.size(), 2u);
    EXPECT_EQ(state.accounts[0].name, u"Büro masaüstü (Selin)");
    // The demo office has one bridge that still reports and one that does not, so both outcomes of
    // isAlive() are seen.
    EXPECT_TRUE(state.accounts[0].isAlive());
    EXPECT_FALSE(state.accounts[1].isAlive());
    EXPECT_EQ(state.recentRuns.size(), 5u);
    EXPECT_EQ(state.recentRuns[1].triggeredBy->id, 2);
    EXPECT_FALSE(state.isStale()) << "synced two hours ago";
    // The badge count is checked against the events themselves, so it cannot drift from what the
    // list would show as unseen.
    EXPECT_EQ(state.unseenEventCount, demo([](fake::CourtSyncDemo &d) {
                  return qint64(std::count_if(d.events.begin(), d.events.end(),
                                              [](const auto &e) { return !e["isSeen"].template get<bool>(); }));
              }));
    EXPECT_GT(state.pendingTebligatCount, 0);
    EXPECT_EQ(state.linkedCaseCount, 20);

    const auto links = runTask(repo->links());
    EXPECT_EQ(only("/api/court-sync/links").rawQuery, "");
    ASSERT_EQ(links.size(), 20u);
    EXPECT_EQ(links[0].caseId, 1000);
    // The external id is court name and file number joined by a bar; an absent part counts as
    // empty text. The linking test builds its id in the same way.
    EXPECT_EQ(links[0].externalId, links[0].courtName.value_or(QString()) + u'|' + links[0].courtFileNumber.value_or(QString()));

    const auto accounts = runTask(repo->accounts());
    EXPECT_EQ(only("/api/court-sync/accounts").method, "GET");
    // The accounts inside the status and those from their own call must decode to equal values.
    EXPECT_EQ(accounts, state.accounts);

    const UyapPortalIzni izin = runTask(repo->uyapPortalIzni());
    EXPECT_EQ(only("/api/court-sync/uyap-portal/izin").method, "GET");
    // Compared as a whole, so a field that is missed or swapped in decoding shows up here.
    EXPECT_EQ(izin, (UyapPortalIzni{true, 25, 40, 2}));
}

// Reads answer from the cache while the server is away, except the portal permission: a
// stale "open" must not start a portal run.
TEST_F(CourtSyncRepositoryTest, OnlyThePortalPermissionBypassesTheCache)
{
    // The reads made while the server answers fill the cache; their results are what the offline
    // reads have to return.
    const auto state = runTask(repo->status());
    const auto links = runTask(repo->links());
    const auto accounts = runTask(repo->accounts());
    const auto events = runTask(repo->listEvents({.caseId = 1007}));
    // Read once with success while online: had this answer been stored, the offline read below
    // would find it.
    runTask(repo->uyapPortalIzni());
    server.goOffline();
    EXPECT_EQ(runTask(repo->status()), state);
    EXPECT_EQ(runTask(repo->links()), links);
    EXPECT_EQ(runTask(repo->accounts()), accounts);
    // The same filter as before, so this is the same request as the one already answered.
    EXPECT_EQ(runTask(repo->listEvents({.caseId = 1007})), events);
    const auto e = expectApiError(repo->uyapPortalIzni());
    EXPECT_TRUE(e.isConnectionError());
    // Looks into the store itself under the full address, to show that the permission was not even
    // written there.
    EXPECT_EQ(runTask(offline->readResponse(base() + u"/api/court-sync/uyap-portal/izin"_s)), std::nullopt);
}

TEST_F(CourtSyncRepositoryTest, MarkingSeenPostsWithoutBodyOrQueryUnlessACaseIsGiven)
{
    runTask(repo->markSeen(3));
    auto sent = only("/api/court-events/3/seen");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, "");
    EXPECT_EQ(sent.rawQuery, "");
    EXPECT_TRUE(demo([](fake::CourtSyncDemo &d) { return (*d.event(3))["isSeen"].get<bool>(); }));
    // An id that the server does not know is an error, not a silent success.
    EXPECT_EQ(expectApiError(repo->markSeen(99999)).message(), u"Hareket bulunamadı.");

    // Counted before the call, since marking the events brings this number down to zero.
    const qint64 unseenOfCase = demo([](fake::CourtSyncDemo &d) {
        return qint64(std::count_if(d.events.begin(), d.events.end(), [](const auto &e) {
            // An event without a case holds null here, which is not equal to 1007, so it drops out
            // without a check of its own.
            return e["caseId"] == 1007 && !e["isSeen"].template get<bool>();
        }));
    });
    ASSERT_GT(unseenOfCase, 0);
    // The answer is the number of events newly marked, not the number of events the case has.
    EXPECT_EQ(runTask(repo->markAllSeen(1007)), unseenOfCase);
    sent = only("/api/court-events/seen-all");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.rawQuery, "caseId=1007");
    EXPECT_EQ(sent.body, "");

    // Removes the request for the one case, so that the next one can be checked by itself.
    server.clearLog();
    // Without a case the call covers what is still unseen in the whole office and sends no query
    // at all.
    const qint64 rest = runTask(repo->markAllSeen());
    EXPECT_GT(rest, 0);
    EXPECT_EQ(only("/api/court-events/seen-all").rawQuery, "");
    EXPECT_EQ(runTask(repo->status()).unseenEventCount, 0);
    // Repeating the call is harmless: nothing is left to mark, so the count is 0.
    EXPECT_EQ(runTask(repo->markAllSeen()), 0);

    // This replaces the server's answer by a successful one without the count, which must read as
    // 0 and not as a decoding error.
    server.setFault("POST", "/api/court-events/seen-all", {.status = 200, .body = "{}"});
    EXPECT_EQ(runTask(repo->markAllSeen()), 0) << "no \"marked\" in the answer";
}

TEST_F(CourtSyncRepositoryTest, LinkingSendsItsFourKeysInOrder)
{
    // One unmatched event is enough, so the page is cut to a single entry. at() throws if the demo
    // has none, and the event is copied out of the temporary page.
    const auto unmatched = runTask(repo->listEvents({.onlyUnmatched = true, .pageSize = 1})).items.at(0);
    // Both values are optional in an event; the one taken here must have them, as its external id
    // is made of both.
    const QString externalId = *unmatched.courtName + u'|' + *unmatched.courtFileNumber;
    const CourtCaseLink link = runTask(repo->link(1004, unmatched.courtFileNumber, unmatched.courtName, externalId));
    const auto sent = only("/api/court-sync/links");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    // The expected text is put together by hand, because the order of the keys is part of the
    // check: externalId, caseId, courtName, courtFileNumber. The method takes its arguments in a
    // different order.
    EXPECT_EQ(QString::fromStdString(sent.body),
              u"{\"externalId\":\""_s + externalId + u"\",\"caseId\":1004,\"courtName\":\""_s + *unmatched.courtName
                  + u"\",\"courtFileNumber\":\""_s + *unmatched.courtFileNumber + u"\"}"_s);
    EXPECT_EQ(link.caseId, 1004);
    EXPECT_EQ(link.externalId, externalId);
    EXPECT_TRUE(link.isManuallyLinked);
    EXPECT_EQ(link.caseFileNumber, u"2025/112");
    // the court file's events now belong to the case
    const auto ofCase = runTask(repo->listEvents({.caseId = 1004, .pageSize = 100}));
    EXPECT_TRUE(std::any_of(ofCase.items.begin(), ofCase.items.end(),
                            [&](const CourtEvent &e) { return e.id == unmatched.id; }));

    // absent values go as null, an empty court name as an empty text
    server.clearLog();
    // The number is absent and the name is present but empty; the two must stay distinct on their
    // way to the server.
    runTask(repo->link(1005, std::nullopt, u""_s, u"bilinmeyen"_s));
    EXPECT_EQ(only("/api/court-sync/links").body,
              R"({"externalId":"bilinmeyen","caseId":1005,"courtName":"","courtFileNumber":null})");

    // There is no case 42, so the link is refused and the message names the missing case file.
    const auto e = expectApiError(repo->link(42, std::nullopt, std::nullopt, u"bilinmeyen"_s));
    EXPECT_EQ(e.statusCode(), 404);
    EXPECT_EQ(e.message(), u"Dosya bulunamadı.");
}

TEST_F(CourtSyncRepositoryTest, BridgeKeysAreIssuedRotatedAndRevoked)
{
    const CourtSyncToken made = runTask(repo->createAccount(u"Yeni köprü"_s, 3));
    auto sent = only("/api/court-sync/accounts");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, R"({"name":"Yeni köprü","userId":3,"provider":"UyapKoprusu"})");
    EXPECT_EQ(made.account.name, u"Yeni köprü");
    EXPECT_EQ(made.account.user.id, 3);
    EXPECT_EQ(made.account.provider, CourtSyncProvider::uyapKoprusu);
    EXPECT_EQ(made.token.size(), 32);
    // The account carries the first 8 of the key's 32 characters, so it must change along with the
    // key when that is rotated.
    EXPECT_EQ(made.account.tokenPrefix, made.token.left(8));

    server.clearLog();
    runTask(repo->createAccount(u"Benim köprüm"_s));
    // Without a user the key userId is still sent, as null, and the provider stays the same.
    EXPECT_EQ(only("/api/court-sync/accounts").body, R"({"name":"Benim köprüm","userId":null,"provider":"UyapKoprusu"})");

    // Rotation keeps the account and its id and replaces the key, so the prefix is compared with
    // the new key below.
    const CourtSyncToken rotated = runTask(repo->rotateToken(made.account.id));
    const auto path = "/api/court-sync/accounts/" + std::to_string(made.account.id);
    sent = only(path + "/rotate-token");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, "");
    EXPECT_NE(rotated.token, made.token);
    EXPECT_EQ(rotated.account.id, made.account.id);
    EXPECT_EQ(rotated.account.tokenPrefix, rotated.token.left(8));

    runTask(repo->revokeAccount(made.account.id));
    EXPECT_EQ(only(path).method, "DELETE");
    // A revoked account disappears from the list instead of staying there marked as revoked.
    const auto left = runTask(repo->accounts());
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [&](const auto &a) { return a.id == made.account.id; }));
    // Revoking a second time finds nothing and answers 404.
    EXPECT_EQ(expectApiError(repo->revokeAccount(made.account.id)).statusCode(), 404);
}

TEST_F(CourtSyncRepositoryTest, PortalUploadIsMatchedToCasesAndCountedOnce)
{
    // Case 1000 of the demo office: "İstanbul 3. Asliye Hukuk Mahkemesi", "2025/500 E."
    const auto body = OrderedJson::parse(R"({
        "kaynak": "Kovnel / Linux",
        "dosyalar": [
            {"satir": {"dosyaId": "a1", "birimAdi": "İstanbul 3. Asliye Hukuk Mahkemesi", "esasNo": "2025/500",
                       "dosyaDurum": "Açık"},
             "safahat": {"data": [{"islemTuru": "Bilirkişi raporu geldi", "aciklama": "Rapor dosyaya eklendi."},
                                  {"islemTuru": "Duruşma ertelendi"}]},
             "taraflar": [{"adi": "Ayşe"}]},
            {"satir": {"dosyaId": "b2", "birimAdi": "Rize 1. Asliye Hukuk Mahkemesi", "dosyaYil": "2023",
                       "dosyaSira": "77"}}
        ],
        "durusmalar": [{"birimAdi": "İstanbul 3. Asliye Hukuk Mahkemesi", "esasNo": "2025/500",
                        "durusmaTarihi": "15.04.2026 10:30"}]
    })");
    // The first file belongs to case 1000 although its number comes without the "E." that the case
    // has, and its two history steps give two events. The second file fits no case and gives one
    // event and one warning. That makes 2 files, 3 events, 1 unmatched file and, from the separate
    // list, 1 hearing.
    const CourtSyncResult result = runTask(repo->uyapPortalGonder(body));
    const auto sent = only("/api/court-sync/uyap-portal");
    EXPECT_EQ(sent.method, "POST");
    // The upload passes through as it was given, keys in the same order.
    EXPECT_EQ(sent.body, body.dump());
    EXPECT_EQ(result.filesSeen, 2);
    EXPECT_EQ(result.eventsCreated, 3) << "two history steps and the new unmatched file";
    EXPECT_EQ(result.hearingsCreated, 1);
    EXPECT_EQ(result.unmatchedFiles, 1);
    ASSERT_EQ(result.warnings.size(), 1);
    // This file came without a ready number, so the warning shows it put together from year 2023
    // and sequence 77.
    EXPECT_TRUE(result.warnings[0].contains(u"Rize 1. Asliye Hukuk Mahkemesi 2023/77"));

    const auto events = runTask(repo->listEvents({.caseId = 1000, .type = CourtEventType::durusma}));
    ASSERT_FALSE(events.items.empty());
    // The hearing must come back at the same wall-clock time it was uploaded with, not shifted by
    // a time zone.
    EXPECT_EQ(events.items[0].scheduledAt->toString(u"dd.MM.yyyy HH:mm"_s), u"15.04.2026 10:30");

    // the same upload again brings nothing new
    const CourtSyncResult again = runTask(repo->uyapPortalGonder(body));
    EXPECT_EQ(again.eventsCreated, 0);
    EXPECT_EQ(again.hearingsCreated, 0);
    // The known hearing is found again and counted as updated, so a repeated upload does not enter
    // it twice.
    EXPECT_EQ(again.hearingsUpdated, 1);
    const auto state = runTask(repo->status());
    // The newest run stands first. It is told apart from a bridge's run by its provider, and its
    // source is the text sent as "kaynak".
    EXPECT_EQ(state.recentRuns[0].provider, CourtSyncProvider::uygulamaIci);
    EXPECT_EQ(state.recentRuns[0].sourceInfo, u"Kovnel / Linux"_s);

    // Closing the portal shows in the permission, but the server also refuses the upload by
    // itself, so a client that asked earlier and sends later is still stopped.
    demo([](fake::CourtSyncDemo &d) { d.portalOpen = false; });
    EXPECT_FALSE(runTask(repo->uyapPortalIzni()).acik);
    const auto closed = expectApiError(repo->uyapPortalGonder(body));
    EXPECT_EQ(closed.statusCode(), 503);
    EXPECT_EQ(closed.message(), u"UYAP aktarımı şu an kapalı.");
}

// The server may take a while to match a large upload: it gets 120 s, not the ordinary 30 s;
// shown here with the ordinary time-outs shrunk below the server's delay.
TEST_F(CourtSyncRepositoryTest, PortalUploadHasItsOwnLongerTimeOut)
{
    // The 900 ms delay is longer than the 300 ms allowed to an ordinary call. The upload gets
    // through on its own limit, while the status call, delayed just as long, must fail.
    const auto impatient = makeClient(true, {.sendTimeout = std::chrono::milliseconds(300),
                                             .receiveTimeout = std::chrono::milliseconds(300)});
    CourtSyncRepository slow(impatient);
    server.setFault("", "/api/court-sync/uyap-portal", {.delayMs = 900});
    server.setFault("", "/api/court-sync/status", {.delayMs = 900});
    // Both lists are empty, which is a valid upload that reports 0 files.
    const auto body = OrderedJson::parse(R"({"kaynak": "Kovnel / Linux", "dosyalar": [], "durusmalar": []})");
    EXPECT_EQ(runTask(slow.uyapPortalGonder(body)).filesSeen, 0);
    EXPECT_TRUE(expectApiError(slow.status()).isConnectionError());
}

TEST_F(CourtSyncRepositoryTest, ImportSendsTheFileWithProgressAndAgainAfterARenewal)
{
    // Two rows follow the heading. The first is case 1000 of the demo office and the second fits
    // no case, which gives the 2 files seen and 1 unmatched below. The text is turned into UTF-8
    // here, as the received content is compared byte for byte.
    const QByteArray csv = QStringLiteral("Birim;Esas No\nİstanbul 3. Asliye Hukuk Mahkemesi;2025/500 E.\n"
                                          "Kartal 9. İş Mahkemesi;2024/1\n")
                               .toUtf8();
    std::vector<std::pair<qint64, qint64>> progress;
    // The callback writes into the list above by reference, so the list has to outlive the import.
    Progress record = [&progress](qint64 done, qint64 total) { progress.emplace_back(done, total); };

    // Makes the server refuse the first attempt, so the upload has to be built and sent a second
    // time after the token is renewed.
    server.expireAccessTokens();
    // The content comes either from a path, the first argument, or from bytes in memory, the
    // second; the name is given separately.
    const CourtSyncResult result = runTask(repo->import_(std::nullopt, csv, u"döküm.csv"_s, record));
    const auto sent = server.requestsTo("/api/court-sync/import");
    ASSERT_EQ(sent.size(), 2u) << "refused once, sent again with the renewed token";
    EXPECT_EQ(server.requestsTo("/api/auth/refresh").size(), 1u);
    for (const auto &request : sent) {
        EXPECT_EQ(request.method, "POST");
        // rfind with position 0 tests the beginning of the text; the boundary after it is not
        // fixed, so it is not compared.
        EXPECT_EQ(request.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
        ASSERT_EQ(request.parts.size(), 1u);
        EXPECT_EQ(request.parts[0].name, "file");
        EXPECT_EQ(request.parts[0].filename, "döküm.csv");
        EXPECT_EQ(request.parts[0].content, csv.toStdString()) << "the whole file, also the second time";
    }
    EXPECT_EQ(result.filesSeen, 2);
    EXPECT_EQ(result.unmatchedFiles, 1);
    ASSERT_FALSE(progress.empty());
    // The last report must have reached its own total, even though the upload was sent twice.
    EXPECT_EQ(progress.back().first, progress.back().second);
    // The total covers the whole request body with its boundaries and part headers, so it is
    // larger than the file.
    EXPECT_GT(progress.back().second, csv.size());

    // from a file on disk
    QTemporaryDir dir;
    const QString path = dir.filePath(u"liste.json"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"([{"birimAdi": "Kartal 9. İş Mahkemesi", "esasNo": "2024/2"}])");
    // Closed before the import, so that the content is written out and the upload reads the
    // complete file.
    file.close();
    server.clearLog();
    const CourtSyncResult fromDisk = runTask(repo->import_(path, std::nullopt, u"liste.json"_s));
    EXPECT_EQ(fromDisk.filesSeen, 1);
    EXPECT_EQ(fromDisk.unmatchedFiles, 1);
    const auto fromDiskSent = only("/api/court-sync/import");
    ASSERT_EQ(fromDiskSent.parts.size(), 1u);
    EXPECT_EQ(fromDiskSent.parts[0].filename, "liste.json");
    EXPECT_EQ(fromDiskSent.parts[0].content, R"([{"birimAdi": "Kartal 9. İş Mahkemesi", "esasNo": "2024/2"}])");
    // For an import the run's source is the file name that was passed along.
    EXPECT_EQ(runTask(repo->status()).recentRuns[0].sourceInfo, u"liste.json"_s);

    // The server refuses the file type with 415.
    const auto refused = expectApiError(repo->import_(std::nullopt, QByteArray("x"), u"karar.pdf"_s));
    EXPECT_EQ(refused.statusCode(), 415);
    // With neither a path nor bytes there is nothing to send, which is an error for the caller.
    EXPECT_THROW(runTask(repo->import_(std::nullopt, std::nullopt, u"x.csv"_s)), AppError);
}

TEST_F(CourtSyncRepositoryTest, RefusalsAndBadAnswersReachTheCaller)
{
    // the assistant may not see court data; a lawyer may see it but not manage bridges
    signIn(4);
    auto e = expectApiError(repo->status());
    EXPECT_EQ(e.statusCode(), 403);
    EXPECT_EQ(e.message(), u"Bu işlem için yetkiniz yok.");
    signIn(2);
    EXPECT_EQ(runTask(repo->status()).accounts.size(), 2u);
    // The same user has just read the status, so the refusal concerns managing the bridges and not
    // court data as such.
    EXPECT_EQ(expectApiError(repo->accounts()).statusCode(), 403);
    EXPECT_EQ(expectApiError(repo->link(1004, std::nullopt, std::nullopt, u"x"_s)).statusCode(), 403);
    EXPECT_EQ(expectApiError(repo->import_(std::nullopt, QByteArray("a;b"), u"a.csv"_s)).statusCode(), 403);

    struct Case {
        const char *path;
        const char *body;
        // As a task without a result each call fits the table, whatever its method returns.
        std::function<QCoro::Task<>(CourtSyncRepository &)> call;
    };
    // In order: an object where a list belongs, a link and an account without their other fields,
    // a number in place of an account, and an event whose id is a text. The text "5" must not be
    // taken for the number 5.
    const Case cases[] = {
        {"/api/court-sync/links", R"({"items": []})",
         [](CourtSyncRepository &r) -> QCoro::Task<> { co_await r.links(); }},
        {"/api/court-sync/links", R"([{"id": 1}])", [](CourtSyncRepository &r) -> QCoro::Task<> { co_await r.links(); }},
        {"/api/court-sync/accounts", R"([{"id": 1, "name": "x"}])",
         [](CourtSyncRepository &r) -> QCoro::Task<> { co_await r.accounts(); }},
        {"/api/court-sync/status", R"({"accounts": [7]})",
         [](CourtSyncRepository &r) -> QCoro::Task<> { co_await r.status(); }},
        {"/api/court-events", R"({"items": [{"id": "5"}]})",
         [](CourtSyncRepository &r) -> QCoro::Task<> { const CourtEventFilter filter; co_await r.listEvents(filter); }},
    };
    // Back to the user who could make all of these calls in the tests above, so a missing right
    // cannot be the cause of a failure.
    signIn(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        // Two cases use the links path, so the earlier answer has to be removed first.
        server.clearFaults();
        server.setFault("GET", c.path, {.status = 200, .body = c.body});
        // The answer arrives with status 200, so the error has to come from decoding, and it must
        // pass through the task to the caller.
        EXPECT_THROW(runTask(c.call(*repo)), DecodeError);
    }
}

} // namespace

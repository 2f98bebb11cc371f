/*
 * Each repository test makes calls against the fixture's local test server and checks two sides of
 * them: the decoded result, and the method, path, query and JSON body that went out. A table row
 * pairs a lambda, which runs the call and checks its result, with the request expected from it.
 * The rows of a test share one server that keeps their changes, so their order matters: an update
 * needs the id a create returned, and later reads see what earlier rows wrote. The last two tests
 * make the server misbehave instead, with wrongly shaped answers and with no answer.
 */
#include "app/data/case_repositories.h"
#include "tests/repos/repo_fixture.h"

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

using CaseRepositoriesTest = RepoFixture;

// The instant depends on the time zone of the machine. The expected bodies fix that zone at UTC+3:
// midnight of 7 March 2025 must come out as 21:00 UTC on 6 March.
QDateTime localMidnight(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime); }

TEST_F(CaseRepositoriesTest, CaseCallsAsSentAndDecoded)
{
    CaseRepository repo(client);
    // The optional fields not named here stay unset, and the expected POST body shows them as
    // explicit nulls, not as missing keys.
    CaseInput input{.fileNumber = u"2025/900"_s,
                    .title = u"Alacak davası - Deneme"_s,
                    .clientId = 100,
                    .category = CaseCategory::ticaret,
                    .status = CaseStatus::aktif,
                    .openedAt = localMidnight(2025, 3, 7)};
    // Filled by the create row and read once the table is done. The update needs a table of its
    // own because its expected path contains this id: rows are built before the first one runs, so
    // in the same table the path would still say 0.
    qint64 created = 0;
    runTable({
        {"first page of 25",
         [&] {
             // 60 cases in pages of 25 make 25, 25 and 10, so the first page is full and has a
             // successor.
             const auto page = runTask(repo.list(25));
             EXPECT_EQ(page.items.size(), 25u);
             EXPECT_EQ(page.totalCount, 60);
             EXPECT_TRUE(page.hasNextPage);
             EXPECT_EQ(page.items[0].id, 1000);
             EXPECT_EQ(page.items[0].clientName, u"Ahmet Yılmaz");
         },
         {"GET", "/api/cases", "page=1&pageSize=25", ""}},
        {"empty search is sent as an empty value",
         [&] { EXPECT_EQ(runTask(repo.list(25, u""_s)).totalCount, 60); },
         {"GET", "/api/cases", "search=&page=1&pageSize=25", ""}},
        {"status, lawyer and page, counting only",
         [&] {
             // The arguments are page size 1, no search text, status, lawyer 1 and page 2. The
             // total still counts the 10 matches although a single item comes back, which is how a
             // caller can count without loading the list.
             const auto page = runTask(repo.list(1, std::nullopt, CaseStatus::askida, 1, 2));
             EXPECT_EQ(page.totalCount, 10);
             // ASSERT, not EXPECT: the next line indexes the first item and must not run on an
             // empty page.
             ASSERT_EQ(page.items.size(), 1u);
             EXPECT_EQ(page.items[0].status, CaseStatus::askida);
             EXPECT_EQ(page.page, 2);
         },
         {"GET", "/api/cases", "status=Askida&lawyerId=1&page=2&pageSize=1", ""}},
        {"Turkish search text is percent-encoded",
         [&] { EXPECT_GT(runTask(repo.list(200, u"İşe iade"_s)).totalCount, 0); },
         {"GET", "/api/cases", "search=%C4%B0%C5%9Fe%20iade&page=1&pageSize=200", ""}},
        {"one case with its hearings",
         [&] {
             const CaseDetail k = runTask(repo.get(1003));
             EXPECT_EQ(k.id, 1003);
             EXPECT_EQ(k.status, CaseStatus::askida);
             EXPECT_EQ(k.clientId, 121);
             EXPECT_EQ(k.hearings.size(), 2u);
         },
         {"GET", "/api/cases/1003", "", ""}},
        {"create: local midnight goes out as the UTC instant",
         [&] {
             const CaseDetail k = runTask(repo.create(input));
             created = k.id;
             EXPECT_EQ(k.title, u"Alacak davası - Deneme");
             EXPECT_EQ(k.clientName, u"Ahmet Yılmaz");
             EXPECT_EQ(k.category, CaseCategory::ticaret);
             EXPECT_FALSE(k.responsibleLawyer.has_value());
         },
         {"POST", "/api/cases", "",
          R"({"fileNumber":"2025/900","title":"Alacak davası - Deneme","clientId":100,"category":"Ticaret","status":"Aktif",)"
          R"("responsibleLawyerId":null,"courtName":null,"courtFileNumber":null,"opposingParty":null,"description":null,)"
          R"("openedAt":"2025-03-06T21:00:00.000Z"})"}},
    });

    // the two search forms are cached apart
    EXPECT_TRUE(runTask(offline->readResponse(base() + u"/api/cases?page=1&pageSize=25"_s)).has_value());
    // The cache key orders the parameters differently from the request: search comes first on the
    // wire but last in the key. No search and an empty search give different keys, so neither can
    // answer for the other.
    EXPECT_TRUE(runTask(offline->readResponse(base() + u"/api/cases?page=1&pageSize=25&search="_s)).has_value());

    // An update sends the whole record, not a difference, so it starts from a copy of the created
    // values. Changing input later does not touch it.
    CaseInput change = input;
    change.status = CaseStatus::kapandi;
    change.responsibleLawyerId = 2;
    change.courtName = u"İstanbul 3. Asliye Hukuk Mahkemesi"_s;
    // An unset date goes out as "openedAt":null; the key stays in the body.
    change.openedAt.reset();
    runTable({{"update",
               [&] {
                   const CaseDetail k = runTask(repo.update(created, change));
                   EXPECT_EQ(k.status, CaseStatus::kapandi);
                   // The body sent has no closedAt, so this value comes from the server, as a
                   // result of the change to Kapandi.
                   EXPECT_TRUE(k.closedAt.has_value());
                   ASSERT_TRUE(k.responsibleLawyer.has_value());
                   EXPECT_EQ(k.responsibleLawyer->fullName, u"Av. Mehmet Kaya");
               },
               {"PUT", "/api/cases/" + std::to_string(created), "",
                R"({"fileNumber":"2025/900","title":"Alacak davası - Deneme","clientId":100,"category":"Ticaret",)"
                R"("status":"Kapandi","responsibleLawyerId":2,"courtName":"İstanbul 3. Asliye Hukuk Mahkemesi",)"
                R"("courtFileNumber":null,"opposingParty":null,"description":null,"openedAt":null})"}}});

    // a case for a client that does not exist is refused with the server's reason
    input.clientId = 999;
    // Only the client id differs from the input that was accepted above, so the refusal can be put
    // down to it. The server's own text must reach the caller unchanged.
    const auto e = expectApiError(repo.create(input));
    EXPECT_EQ(e.statusCode(), 400);
    EXPECT_EQ(e.message(), u"Müvekkil bulunamadı.");
}

TEST_F(CaseRepositoriesTest, ClientCallsAsSentAndDecoded)
{
    ClientRepository repo(client);
    // Shared by the create and the update row, which is why both expect the same body.
    const ClientInput input{.fullName = u"Çağla Öztürk"_s,
                            .type = ClientType::gercekKisi,
                            .phone = u"+90 532 000 00 00"_s,
                            .isActive = true};
    runTable({
        {"always the first 200 active clients",
         [&] {
             const auto page = runTask(repo.list());
             EXPECT_EQ(page.totalCount, 28); // two of the 30 are inactive
             // 28 clients fit in one page of 200, so there is no second page to ask for.
             EXPECT_FALSE(page.hasNextPage);
             for (const auto &c : page.items)
                 EXPECT_TRUE(c.isActive);
         },
         {"GET", "/api/clients", "includeInactive=false&page=1&pageSize=200", ""}},
        {"search",
         [&] {
             const auto page = runTask(repo.list(u"lojistik"_s));
             ASSERT_EQ(page.items.size(), 1u);
             EXPECT_EQ(page.items[0].type, ClientType::tuzelKisi);
         },
         {"GET", "/api/clients", "search=lojistik&includeInactive=false&page=1&pageSize=200", ""}},
        {"one client with its cases",
         [&] {
             const ClientDetail c = runTask(repo.get(121));
             EXPECT_EQ(c.fullName, u"Işıl Şahin");
             // Without this check the loop below would pass on an empty list and prove nothing.
             EXPECT_FALSE(c.cases.empty());
             for (const auto &k : c.cases)
                 EXPECT_EQ(k.clientName, u"Işıl Şahin");
         },
         {"GET", "/api/clients/121", "", ""}},
        {"create sends null for every unset text",
         [&] { EXPECT_TRUE(runTask(repo.create(input)).is_object()); },
         {"POST", "/api/clients", "",
          R"({"fullName":"Çağla Öztürk","type":"GercekKisi","identityNumber":null,"phone":"+90 532 000 00 00",)"
          R"("email":null,"address":null,"contactPerson":null,"notes":null,"isActive":true})"}},
        {"update",
         [&] { runTask(repo.update(101, input)); },
         {"PUT", "/api/clients/101", "",
          R"({"fullName":"Çağla Öztürk","type":"GercekKisi","identityNumber":null,"phone":"+90 532 000 00 00",)"
          R"("email":null,"address":null,"contactPerson":null,"notes":null,"isActive":true})"}},
    });
    // Reads client 101 back to show that the update changed that record and was not merely
    // accepted.
    EXPECT_EQ(runTask(repo.get(101)).fullName, u"Çağla Öztürk");
}

TEST_F(CaseRepositoriesTest, HearingCallsAsSentAndDecoded)
{
    HearingRepository repo(client);
    // The period moves with today's date: it starts 60 days back and, with 240 days added, ends
    // 180 days ahead. Its expected query is therefore computed from the same two values and not
    // written out.
    const QDateTime from(QDate::currentDate().addDays(-60), QTime(0, 0), Qt::LocalTime);
    const QDateTime to = from.addDays(240);
    // A fixed date lets the expected bodies be literals: 09:30 local time at UTC+3 is 06:30 UTC.
    const HearingInput input{.caseId = 1000,
                             .title = u"Bilirkişi incelemesi"_s,
                             .scheduledAt = QDateTime(QDate(2026, 1, 15), QTime(9, 30), Qt::LocalTime),
                             .status = HearingStatus::planlandi};
    runTable({
        {"hearings of a period, past ones included",
         [&] {
             const auto hearings = runTask(repo.list(from, to));
             ASSERT_GT(hearings.size(), 30u);
             // Collected over the loop because a single held hearing is enough; testing the status
             // of each one would fail on those still planned.
             bool past = false;
             for (const auto &h : hearings) {
                 EXPECT_GE(h.scheduledAt, from);
                 EXPECT_LE(h.scheduledAt, to);
                 past = past || h.status == HearingStatus::yapildi;
             }
             EXPECT_TRUE(past);
         },
         {"GET", "/api/hearings",
          "from=" + QUrl::toPercentEncoding(formatUtcIso(from)).toStdString() +
              "&to=" + QUrl::toPercentEncoding(formatUtcIso(to)).toStdString() + "&includePast=true",
          ""}},
        {"create keeps the unset fields as null",
         [&] { EXPECT_TRUE(runTask(repo.create(input)).is_object()); },
         {"POST", "/api/hearings", "",
          R"({"caseId":1000,"title":"Bilirkişi incelemesi","scheduledAt":"2026-01-15T06:30:00.000Z","status":"Planlandi",)"
          R"("location":null,"attendingLawyerId":null,"notes":null})"}},
        {"update",
         [&] { runTask(repo.update(3001, input)); },
         {"PUT", "/api/hearings/3001", "",
          R"({"caseId":1000,"title":"Bilirkişi incelemesi","scheduledAt":"2026-01-15T06:30:00.000Z","status":"Planlandi",)"
          R"("location":null,"attendingLawyerId":null,"notes":null})"}},
        {"delete", [&] { runTask(repo.delete_(3001)); }, {"DELETE", "/api/hearings/3001", "", ""}},
    });
    // Relies on the delete row having run: the same id must now be unknown to the server.
    EXPECT_EQ(expectApiError(repo.delete_(3001)).statusCode(), 404);
}

TEST_F(CaseRepositoriesTest, UserCallsAsSentAndDecoded)
{
    UserRepository repo(client);
    // Sets both the e-mail and isActive, so that the create and update rows can show which of the
    // two each request leaves out.
    UserInput input{.fullName = u"Av. Gökçe Şen"_s,
                    .role = UserRole::avukat,
                    .email = u"gokce@kovnel.test"_s,
                    .barNumber = u"61234"_s,
                    .isActive = false};
    runTable({
        {"active users",
         [&] {
             const auto users = runTask(repo.list(false));
             ASSERT_EQ(users.size(), 6u);
             EXPECT_EQ(users[0].fullName, u"Av. Selin Aydın");
             EXPECT_EQ(users[0].role, UserRole::ortak);
         },
         {"GET", "/api/users", "includeInactive=false", ""}},
        {"all users", [&] { EXPECT_EQ(runTask(repo.list(true)).size(), 6u); },
         {"GET", "/api/users", "includeInactive=true", ""}},
        {"assignable",
         [&] {
             const auto people = runTask(repo.assignable());
             ASSERT_EQ(people.size(), 6u);
             EXPECT_EQ(people[1].title, u"Kıdemli Avukat");
         },
         {"GET", "/api/users/assignable", "", ""}},
        {"workload",
         [&] {
             const auto load = runTask(repo.workload());
             ASSERT_EQ(load.size(), 6u);
             qint64 open = 0;
             for (const auto &t : load)
                 open += t.openCount;
             EXPECT_GT(open, 0);
         },
         {"GET", "/api/users/workload", "", ""}},
        {"create never sends isActive",
         [&] { runTask(repo.create(input)); },
         {"POST", "/api/users", "",
          R"({"fullName":"Av. Gökçe Şen","email":"gokce@kovnel.test","role":"Avukat","title":null,"phone":null,"barNumber":"61234"})"}},
        {"update never sends the e-mail",
         [&] { runTask(repo.update(5, input)); },
         {"PUT", "/api/users/5", "",
          R"({"fullName":"Av. Gökçe Şen","role":"Avukat","title":null,"phone":null,"barNumber":"61234","isActive":false})"}},
        {"deactivate", [&] { runTask(repo.deactivate(6)); }, {"DELETE", "/api/users/6", "", ""}},
        {"invite again", [&] { runTask(repo.invite(4)); }, {"POST", "/api/users/4/invite", "", ""}},
    });
    // the changes landed: two closed accounts, one new
    EXPECT_EQ(runTask(repo.list(false)).size(), 5u);
    // Starting from 6 accounts, users 5 and 6 were closed and one was added: 6 - 2 + 1 = 5 active,
    // and 6 + 1 = 7 in total. The new account counts as active although the input said isActive =
    // false, since create does not send that field.
    EXPECT_EQ(runTask(repo.list(true)).size(), 7u);
    // the same e-mail twice is refused
    input.email = u"selin@kovnel.test"_s;
    // This address was not used by the create above, so the clash is with an account that was
    // there from the start.
    EXPECT_EQ(expectApiError(repo.create(input)).statusCode(), 409);
}

TEST_F(CaseRepositoriesTest, AWrongAnswerShapeIsADecodeErrorNotAnApiError)
{
    // Both answers have status 200, so only the JSON shape is wrong: an object where the user list
    // expects an array, and an array where one case expects an object.
    server.setFault("GET", "/api/users", {.status = 200, .body = R"({"items":[]})"});
    server.setFault("GET", "/api/cases/1000", {.status = 200, .body = R"([1,2])"});
    // The temporary repository lives until the end of the full expression, so it outlasts the wait
    // in runTask.
    EXPECT_THROW(runTask(UserRepository(client).list(false)), DecodeError);
    EXPECT_THROW(runTask(CaseRepository(client).get(1000)), DecodeError);
}

TEST_F(CaseRepositoriesTest, CachedReadsAnswerWhileTheServerIsAway)
{
    CaseRepository repo(client);
    // This online read fills the cache; the same call after goOffline must then give an equal
    // page.
    const auto fresh = runTask(repo.list(25, u"kira"_s));
    server.goOffline();
    EXPECT_EQ(runTask(repo.list(25, u"kira"_s)), fresh);
    // A search that was not made before has no stored answer, so the lost connection shows.
    EXPECT_TRUE(expectApiError(repo.list(25, u"boşanma"_s)).isConnectionError());
    // A write cannot be answered from the cache and has to fail, or the user would believe the
    // case was saved.
    EXPECT_TRUE(expectApiError(repo.create(CaseInput{})).isConnectionError());
}

} // namespace

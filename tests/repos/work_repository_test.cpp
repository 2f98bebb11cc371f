/*
 * Checks work items from the values a caller fills in to the text the server receives. The filter
 * and input tests need no server and compare the query or JSON directly. The fixture tests then
 * take one item from creation to deletion, write while the server is offline, and write what the
 * server refuses. The last two read the outbox, where a waiting write keeps its label, method,
 * path and body: a lost connection puts a queueable write there, a refusal does not.
 */
#include "app/data/work_repository.h"
#include "tests/repos/repo_fixture.h"

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

using WorkRepositoryTest = RepoFixture;

// The query as the client writes it on the workWire, null entries dropped.
std::string workWire(const Query &q)
{
    // Nothing is escaped, so the expected strings hold plain text. Only a null text is dropped; an
    // empty one would still be written as "name=".
    std::string out;
    for (const auto &[name, value] : q) {
        if (!value.text())
            continue;
        // Looks at the output, not the position, so a dropped first entry leaves no leading '&'.
        if (!out.empty())
            out += '&';
        out += ss(name) + "=" + ss(*value.text());
    }
    return out;
}

TEST(WorkFilter, QueryCopyAndCount)
{
    const WorkFilter initial{.scope = u"mine"_s};
    EXPECT_EQ(workWire(initial.toQuery()), "scope=mine&includeClosed=false&sort=due&page=1&pageSize=25");
    // The defaults are sent with the query but do not count as active filters, and neither does
    // this scope.
    EXPECT_EQ(initial.activeFilterCount(), 0);

    // Fields not named here keep their value, so pageSize stays 25. The spaces around the search
    // text are gone by the time it is sent, as search=kira.
    const WorkFilter full = initial.copyWith({.scope = u"all"_s,
                                              .status = WorkStatus::devamEdiyor,
                                              .kind = WorkKind::dilekce,
                                              .priority = WorkPriority::acil,
                                              .assignedToId = 2,
                                              .overdue = true,
                                              .dueToday = false,
                                              .includeClosed = true,
                                              .search = u"  kira  "_s,
                                              .sort = u"priority"_s,
                                              .page = 3});
    EXPECT_EQ(workWire(full.toQuery()), "scope=all&status=DevamEdiyor&kind=Dilekce&priority=Acil&assignedToId=2&overdue=true&"
                                    "dueToday=false&includeClosed=true&search=kira&sort=priority&page=3&pageSize=25");
    // a flag holding false counts: picking "overdue" sets "due today" to false
    EXPECT_EQ(full.activeFilterCount(), 6);

    struct Case {
        const char *name;
        WorkFilter::Changes changes;
        std::string query;
    };
    const Case cases[] = {
        {"blank search is no search", {.search = u"   "_s},
         "scope=all&status=DevamEdiyor&kind=Dilekce&priority=Acil&assignedToId=2&overdue=true&dueToday=false&"
         "includeClosed=true&sort=priority&page=3&pageSize=25"},
        {"clear wins over a value given in the same call", {.kind = WorkKind::icra, .clearKind = true},
         "scope=all&status=DevamEdiyor&priority=Acil&assignedToId=2&overdue=true&dueToday=false&includeClosed=true&"
         "search=kira&sort=priority&page=3&pageSize=25"},
        {"clearFlags drops both flags, overdue given or not", {.overdue = true, .clearFlags = true},
         "scope=all&status=DevamEdiyor&kind=Dilekce&priority=Acil&assignedToId=2&includeClosed=true&search=kira&"
         "sort=priority&page=3&pageSize=25"},
        {"the other clears", {.clearStatus = true, .clearPriority = true, .clearAssignee = true},
         "scope=all&kind=Dilekce&overdue=true&dueToday=false&includeClosed=true&search=kira&sort=priority&page=3&"
         "pageSize=25"},
        {"nothing given keeps everything", {}, workWire(full.toQuery())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // copyWith must leave full itself alone: the rows all start from it, and a change kept
        // from one row would show up in the next.
        EXPECT_EQ(workWire(full.copyWith(c.changes).toQuery()), c.query);
    }

    // equal values are the same filter, also for the hash a provider family keys on
    const WorkFilter again = WorkFilter{.scope = u"mine"_s}.copyWith({.page = 1});
    EXPECT_EQ(again, initial);
    // Equal filters with different hashes could end up in different places of a hash table, and a
    // lookup would miss the stored entry.
    EXPECT_EQ(qHash(again), qHash(initial));
    EXPECT_NE(initial.copyWith({.page = 2}), initial);
}

TEST(WorkItemInput, CreateAndChangeBodies)
{
    // Due at local midnight on 7 March, which the bodies give as 21:00 UTC on 6 March, so the
    // local zone has to be three hours ahead of UTC.
    const WorkItemInput input{.title = u"Cevap dilekçesi"_s,
                              .kind = WorkKind::dilekce,
                              .priority = WorkPriority::yuksek,
                              .caseId = 1000,
                              .assignedToId = 2,
                              .dueAt = QDateTime(QDate(2025, 3, 7), QTime(0, 0), Qt::LocalTime)};
    // Unlike the filter's query, a body writes unset fields as null instead of leaving them out.
    EXPECT_EQ(dumpJson(input.toCreateJson()),
              R"({"title":"Cevap dilekçesi","description":null,"kind":"Dilekce","priority":"Yuksek","caseId":1000,)"
              R"("assignedToId":2,"dueAt":"2025-03-06T21:00:00.000Z","reminderAt":null,"estimatedMinutes":null,)"
              R"("requiresApproval":null})");
    // a change never moves the item to someone else, and sends the approval flag as false when unset
    EXPECT_EQ(dumpJson(input.toUpdateJson()),
              R"({"title":"Cevap dilekçesi","description":null,"kind":"Dilekce","priority":"Yuksek","caseId":1000,)"
              R"("dueAt":"2025-03-06T21:00:00.000Z","reminderAt":null,"estimatedMinutes":null,"requiresApproval":false})");
}

TEST_F(WorkRepositoryTest, CallsAsSentAndDecoded)
{
    WorkRepository repo(client);
    const WorkItemInput input{.title = u"Bilirkişi raporuna itiraz"_s,
                              .kind = WorkKind::dilekce,
                              .priority = WorkPriority::acil,
                              .caseId = 1003,
                              .assignedToId = 2,
                              .estimatedMinutes = 90,
                              .requiresApproval = true};
    qint64 id = 0;
    std::string idPath;
    runTable({
        {"my work",
         [&] {
             const auto page = runTask(repo.list(WorkFilter{.scope = u"mine"_s}));
             // An empty page would let the loop below pass without checking anything.
             ASSERT_FALSE(page.items.empty());
             for (const auto &w : page.items) {
                 EXPECT_EQ(w.assignedTo.id, 1);
                 EXPECT_NE(w.status, WorkStatus::tamamlandi);
             }
         },
         {"GET", "/api/work-items", "scope=mine&includeClosed=false&sort=due&page=1&pageSize=25", ""}},
        {"the whole office, filtered",
         [&] {
             const auto page = runTask(repo.list(WorkFilter{.scope = u"all"_s, .status = WorkStatus::devamEdiyor,
                                                            .assignedToId = 2, .search = u" itiraz"_s}));
             ASSERT_FALSE(page.items.empty());
             for (const auto &w : page.items) {
                 EXPECT_EQ(w.status, WorkStatus::devamEdiyor);
                 EXPECT_EQ(w.assignedTo.id, 2);
                 EXPECT_TRUE(w.title.contains(u"itiraz"));
             }
         },
         {"GET", "/api/work-items", "scope=all&status=DevamEdiyor&assignedToId=2&includeClosed=false&search=itiraz&sort=due&page=1&pageSize=25", ""}},
        {"create",
         [&] {
             const WorkItemDetail w = runTask(repo.create(input));
             id = w.id;
             idPath = "/api/work-items/" + std::to_string(id);
             EXPECT_EQ(w.assignedTo.id, 2);
             EXPECT_EQ(w.assignedBy.id, 1);
             EXPECT_EQ(w.status, WorkStatus::yeni);
             EXPECT_EQ(w.caseFileNumber, u"2025/109");
             EXPECT_TRUE(w.abilities.canReassign);
         },
         {"POST", "/api/work-items", "",
          R"({"title":"Bilirkişi raporuna itiraz","description":null,"kind":"Dilekce","priority":"Acil","caseId":1003,)"
          R"("assignedToId":2,"dueAt":null,"reminderAt":null,"estimatedMinutes":90,"requiresApproval":true})"}},
    });
    // A table copies its expected strings when it is built, so this one can only be built after
    // the create row has filled idPath. The order of its rows counts as well: the comment and the
    // time entry must come before approve, which expects to find both, and delete comes last.
    runTable({
        {"one item", [&] { EXPECT_EQ(runTask(repo.get(id)).title, u"Bilirkişi raporuna itiraz"); }, {"GET", idPath, "", ""}},
        {"change",
         [&] { EXPECT_EQ(runTask(repo.update(id, input)).estimatedMinutes, 90); },
         {"PUT", idPath, "",
          R"({"title":"Bilirkişi raporuna itiraz","description":null,"kind":"Dilekce","priority":"Acil","caseId":1003,)"
          R"("dueAt":null,"reminderAt":null,"estimatedMinutes":90,"requiresApproval":true})"}},
        {"comment", [&] { EXPECT_TRUE(runTask(repo.addComment(id, u"Taslak hazır."_s))); },
         {"POST", idPath + "/comments", "", R"({"body":"Taslak hazır."})"}},
        {"status to review",
         [&] {
             // The result is optional: it holds the item when the server answered and is empty
             // when the write was queued, as the offline test shows.
             const auto w = runTask(repo.changeStatus(id, WorkStatus::incelemede));
             ASSERT_TRUE(w.has_value());
             EXPECT_EQ(w->status, WorkStatus::incelemede);
             EXPECT_TRUE(w->abilities.canApprove);
         },
         {"POST", idPath + "/status", "", R"({"status":"Incelemede","note":null})"}},
        {"time entry", [&] { EXPECT_TRUE(runTask(repo.addTimeEntry(id, 90))); },
         {"POST", idPath + "/time-entries", "", R"({"minutes":90,"note":null,"workDate":null})"}},
        {"approve",
         [&] {
             const WorkItemDetail w = runTask(repo.approve(id, true, u"Uygun"_s));
             EXPECT_EQ(w.status, WorkStatus::tamamlandi);
             ASSERT_TRUE(w.approvedBy.has_value());
             EXPECT_EQ(w.approvedBy->id, 1);
             // This is the comment added two rows after the first read; the approval's note does
             // not become a second one. The 90 minutes below are those of the time entry.
             EXPECT_EQ(w.comments.size(), 1u);
             EXPECT_EQ(w.spentMinutes, 90);
         },
         {"POST", idPath + "/approve", "", R"({"approved":true,"note":"Uygun"})"}},
        {"reassign always sends a null note",
         [&] { EXPECT_EQ(runTask(repo.reassign(id, 3)).assignedTo.id, 3); },
         {"POST", idPath + "/reassign", "", R"({"assignedToId":3,"note":null})"}},
        {"delete", [&] { runTask(repo.delete_(id)); }, {"DELETE", idPath, "", ""}},
    });
    // The item was read successfully earlier, yet after the delete the caller gets the 404 and no
    // older copy.
    EXPECT_EQ(expectApiError(repo.get(id)).statusCode(), 404);
}

TEST_F(WorkRepositoryTest, QueueableWritesWaitInTheOutboxWhileOffline)
{
    WorkRepository repo(client);
    server.goOffline();
    // Longer than the 30 units a label keeps, so its label stops after "ertele" and gets an
    // ellipsis.
    const QString comment = u"Müvekkil aradı, duruşma ertelendi; yeni gün bekleniyor."_s; // 55 UTF-16 units
    // The sentence has 29 units and is padded with one dot to 30, the limit itself, so its label
    // appears whole and without an ellipsis.
    const QString thirty = u"Müvekkil aradı, yeni gün yok."_s.leftJustified(30, u'.');
    // False means kept for later, not delivered; with a connection the same call returns true.
    EXPECT_FALSE(runTask(repo.addComment(2000, comment)));
    EXPECT_FALSE(runTask(repo.addComment(2000, thirty)));
    EXPECT_FALSE(runTask(repo.changeStatus(2000, WorkStatus::incelemede)).has_value());
    EXPECT_FALSE(runTask(repo.addTimeEntry(2000, 90)));

    const auto queued = runTask(offline->pending());
    // Stops on a wrong count, because the loop below uses the position in queued as the index into
    // expected.
    ASSERT_EQ(queued.size(), 4u);
    struct Expected {
        QString label, path, body;
    };
    // Entries are expected in the order of the calls. Label and data can differ: the label says
    // "Onay bekliyor" where the body sends Incelemede.
    const Expected expected[] = {
        {u"Yorum: "_s + comment.left(30) + u"…"_s, u"/api/work-items/2000/comments"_s,
         u"{\"body\":\""_s + comment + u"\"}"_s},
        {u"Yorum: "_s + thirty, u"/api/work-items/2000/comments"_s, u"{\"body\":\""_s + thirty + u"\"}"_s},
        {u"İş durumu: Onay bekliyor"_s, u"/api/work-items/2000/status"_s, uR"({"status":"Incelemede","note":null})"_s},
        {u"Süre kaydı: 90 dk"_s, u"/api/work-items/2000/time-entries"_s,
         uR"({"minutes":90,"note":null,"workDate":null})"_s},
    };
    for (size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(queued[i].etiket, expected[i].label);
        EXPECT_EQ(queued[i].yontem, u"POST");
        EXPECT_EQ(queued[i].yol, expected[i].path);
        // Only the label is shortened; the body keeps the full comment for the later delivery.
        EXPECT_EQ(queued[i].govde, expected[i].body);
    }
    EXPECT_EQ(thirty.size(), 30);

    // writes that are not queueable fail at once, and nothing else is queued
    EXPECT_TRUE(expectApiError(repo.reassign(2000, 3)).isConnectionError());
    EXPECT_EQ(runTask(offline->pendingCount()), 4);
}

// Both writes are of the kind that waits in the outbox when offline. Here the server does answer,
// so the caller gets its error and no entry is added.
TEST_F(WorkRepositoryTest, RefusedQueueableWritesAreNotQueued)
{
    WorkRepository repo(client);
    const auto e = expectApiError(repo.addComment(2000, u"   "_s));
    EXPECT_EQ(e.statusCode(), 400);
    EXPECT_EQ(e.message(), u"Yorum boş olamaz.");
    // an item the user may not see does not exist for them
    signIn(4);
    EXPECT_EQ(expectApiError(repo.changeStatus(2001, WorkStatus::iptal)).statusCode(), 404);
    EXPECT_EQ(runTask(offline->pendingCount()), 0);
}

} // namespace

/*
 * Answers the work-item HTTP calls of the fake office server out of the demo office's workItems
 * list. A request is authorized first, then the item named by the path is looked up through
 * visibleItem, which hides what the caller may not see, and the handler changes or copies it
 * inside the office callback. Rights come from abilities(), which both fills the reply and guards
 * the routes that need a right. Status moves are judged by impossibleMove, field edits by
 * applyWork, and successful changes are logged through addActivity, which also moves updatedAt.
 * Deleting an item is the exception, as its log goes with it.
 */
#include "testserver/record_helpers.h"
#include "testserver/route_helpers.h"

#include <map>

namespace kovnel::fake {

using namespace routes;
using namespace records;

namespace {

// The two end states. The list leaves these items out unless asked for them, and no time can be
// logged on them; leaving them again is ruled by impossibleMove.
bool isClosed(const OJson &w) { return w["status"] == "Tamamlandi" || w["status"] == "Iptal"; }

// The gate for the routes that name one item. It is the same test as boss || mine in abilities(),
// so a change to one of the two needs the other looked at. The list route does not call it and
// filters by scope instead.
bool canSeeWorkItem(const Account &me, const OJson &w)
{
    const long long uid = userId(me);
    return can(me, "work.readAll") || w["assignedTo"]["id"] == uid || w["assignedBy"]["id"] == uid;
}

// Works out what this caller may do with this item in its present state, so the result must be
// built again after a change. A plain assignee gets canChangeStatus and canLogTime but not
// canEdit, canReassign or canDelete; the assigner and a holder of work.readAll get those too.
OJson abilities(const Account &me, const OJson &w)
{
    const long long uid = userId(me);
    const bool boss = w["assignedBy"]["id"] == uid || can(me, "work.readAll");
    const bool mine = w["assignedTo"]["id"] == uid;
    OJson a;
    a["canEdit"] = boss;
    a["canChangeStatus"] = boss || mine;
    a["canReassign"] = boss;
    // The one ability that depends on the item's state as well as on the caller: it turns true
    // while an approval is pending and false again once the decision has moved the status on.
    a["canApprove"] = boss && w["requiresApproval"] == true && w["status"] == "Incelemede";
    // No condition is needed, since a caller who cannot see the item never gets as far as this.
    a["canComment"] = true;
    a["canLogTime"] = mine || boss;
    a["canDelete"] = boss;
    return a;
}

OJson workItemDetail(const Account &me, const OJson &w)
{
    OJson o = publicView(w);
    // Taken from the list form of the item, so that list and detail cannot disagree about what is
    // overdue.
    o["isOverdue"] = workListItemOf(w)["isOverdue"];
    o["abilities"] = abilities(me, w);
    return o;
}

// Gives the sort key for the list, lowest first: "Acil" is 0 and "Normal" is 2. A value outside
// the three named ones ranks 3, together with "Dusuk".
int priorityRank(const OJson &w)
{
    const std::string p = w["priority"];
    return p == "Acil" ? 0 : p == "Yuksek" ? 1 : p == "Normal" ? 2 : 3;
}

const char *const kWorkItemKinds[] = {"Dilekce", "Durusma", "Icra", "Arastirma", "Evrak", "Muvekkil", "Uyap", "Idari",
                              "Mutfak", "Diger"};

// The match is exact and case-sensitive, so "dilekce" is refused where "Dilekce" passes, and an
// empty kind matches nothing.
bool validWorkKind(const std::string &k)
{
    return std::any_of(std::begin(kWorkItemKinds), std::end(kWorkItemKinds), [&](const char *x) { return k == x; });
}

void addActivity(OJson &w, DemoOffice &office, long long actor, const char *type, const std::string &text)
{
    OJson a;
    // Items, comments, time entries and activities all draw on this one counter, so an id is not
    // repeated between them.
    a["id"] = office.nextId++;
    a["type"] = type;
    a["description"] = text;
    a["createdAt"] = isoNow();
    a["actor"] = office.userSummary(actor);
    w["activities"].push_back(a);
    // Uses the activity's own stamp rather than a second isoNow(), so the two times are equal.
    // Because of this line a logged change also brings the item forward when the list is sorted by
    // "updated".
    w["updatedAt"] = a["createdAt"];
}

// Turns the stored status into the words shown in messages and activity lines. A status without an
// entry comes back as it is, so a new one still reads as something until it gets a label.
std::string workStatusLabel(const std::string &wire)
{
    static const std::map<std::string, std::string> labels{{"Yeni", "Yeni"},
                                                           {"DevamEdiyor", "Devam ediyor"},
                                                           {"Beklemede", "Beklemede"},
                                                           {"Incelemede", "Onay bekliyor"},
                                                           {"Tamamlandi", "Tamamlandı"},
                                                           {"Iptal", "İptal"}};
    const auto it = labels.find(wire);
    return it == labels.end() ? wire : it->second;
}

// Why a status move cannot be made from where the item stands, if it cannot.
std::optional<std::string> impossibleMove(const std::string &from, const std::string &to, const OJson &a)
{
    // The checks below run from top to bottom and the first that fits gives the reason, so their
    // order decides which message the caller sees. The target is the status asked for, before the
    // status route may turn it into "Incelemede".
    const bool closed = from == "Tamamlandi" || from == "Iptal";
    if (from == to)
        return "İş zaten " + workStatusLabel(to) + " durumunda.";
    if (to == "Yeni")
        return std::string("Bir iş yeniye döndürülemez.");
    if (to == "Incelemede" && closed)
        return std::string("Kapanmış bir iş onaya gönderilemez.");
    // Out of a pending approval this route allows cancelling and nothing else. The approve route
    // sets the status itself without coming through here, which is how an item leaves "Incelemede"
    // by decision.
    if (from == "Incelemede" && to != "Iptal")
        return std::string("İş onay bekliyor; önce onaylanmalı ya da geri gönderilmeli.");
    if (to == "DevamEdiyor" && closed && !a["canEdit"].get<bool>())
        return std::string("Kapanmış bir işi yeniden açma yetkiniz yok.");
    // Reopening to "DevamEdiyor" is the only way out of a closed state. "Tamamlandi" to "Iptal"
    // therefore stops here, before the question of who may cancel comes up.
    if (closed && to != "DevamEdiyor")
        return std::string("Kapanmış bir işin durumu değiştirilemez.");
    // A new item has to be started before it can be paused: "Yeni" to "Beklemede" is refused,
    // "DevamEdiyor" to "Beklemede" passes.
    if (to == "Beklemede" && from != "DevamEdiyor")
        return std::string("Yalnızca süren bir iş beklemeye alınabilir.");
    if (to == "Iptal" && !a["canEdit"].get<bool>())
        return std::string("Bu işi iptal etme yetkiniz yok.");
    // What is left is allowed, including the direct step from "Yeni" to "Tamamlandi".
    return std::nullopt;
}

// Fills the editable fields; the reason when the body is not acceptable.
std::optional<std::string> applyWork(DemoOffice &office, OJson &w, const OJson &body)
{
    // All checks come before the first write to w, so a refused body leaves the item's fields as
    // they were. Keep new checks above the assignments.
    const std::string title = text(body, "title");
    if (trimmedEmpty(title))
        return "İş başlığı boş olamaz.";
    const std::string kind = text(body, "kind");
    if (!validWorkKind(kind))
        return "Geçersiz iş türü.";
    const std::string priority = text(body, "priority");
    if (!oneOf(priority, {"Dusuk", "Normal", "Yuksek", "Acil"}))
        return "Geçersiz öncelik.";
    // Stays null when the body names no case, which later clears the four case fields. An id that
    // is given but unknown refuses the whole body instead.
    OJson *k = nullptr;
    if (const auto caseId = optLong(body, "caseId")) {
        k = office.caseById(*caseId);
        if (!k)
            return "Dosya bulunamadı.";
    }
    // A first pass that only checks. The same two keys are read again further down to be written,
    // once nothing can be refused any more.
    for (const char *key : {"dueAt", "reminderAt"}) {
        const OJson v = optText(body, key);
        if (v.is_string() && normaliseIso(v.get<std::string>()).empty())
            return "Tarih geçersiz.";
    }
    // The body replaces the editable fields as a whole. An optional field left out is not kept
    // from before: description goes through optText, while the case, dates and estimate become
    // null.
    w["title"] = title;
    w["description"] = optText(body, "description");
    w["kind"] = kind;
    w["priority"] = priority;
    // The case's number, title and client name are written into the item beside its id, so the
    // list can show and search them without looking the case up.
    w["caseId"] = k ? (*k)["id"] : OJson();
    w["caseFileNumber"] = k ? (*k)["fileNumber"] : OJson();
    w["caseTitle"] = k ? (*k)["title"] : OJson();
    w["clientName"] = k ? (*k)["clientName"] : OJson();
    for (const char *key : {"dueAt", "reminderAt"}) {
        const OJson v = optText(body, key);
        w[key] = v.is_string() ? OJson(normaliseIso(v.get<std::string>())) : OJson();
    }
    const auto minutes = optLong(body, "estimatedMinutes");
    w["estimatedMinutes"] = minutes ? OJson(*minutes) : OJson();
    auto approval = body.find("requiresApproval");
    // The test against end() must stay first, as the iterator may not be read otherwise. A missing
    // or non-boolean value counts as false.
    w["requiresApproval"] = approval != body.end() && approval->is_boolean() && approval->get<bool>();
    return std::nullopt;
}

// The work item the path names, if the caller may see it.
auto visibleItem(const Req &req, const Account &me)
{
    // The id is held by value but the account by reference, so the returned function must not
    // outlive the handler that owns the account. An unseen item gives the same null as a missing
    // one, and the caller cannot tell the two apart.
    return [id = pathId(req), &me](DemoOffice &office) -> OJson * {
        OJson *w = office.workItemById(id);
        return w && canSeeWorkItem(me, *w) ? w : nullptr;
    };
}

// Callers send their own reply on true and nothing at all on false, so the not-found answer must
// already have been given by then.
template<typename Fn>
bool withItem(FakeOfficeServer &server, const Req &req, Res &res, const Account &me, Fn fn)
{
    return withRecord(server, res, "İş bulunamadı.", visibleItem(req, me), fn);
}

// fn(office, item, out) fills `out` or returns why not.
template<typename Fn>
void answerItem(FakeOfficeServer &server, const Req &req, Res &res, const Account &me, int status, Fn fn)
{
    // The status passed in is the one for success: 201 from the routes that add a comment or a
    // time entry, 200 from the others.
    answerRecord(server, res, status, "İş bulunamadı.", visibleItem(req, me), fn);
}

} // namespace

// The handlers keep a reference to server, so it has to live as long as srv can still call them.
void installWorkRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    srv.Get("/api/work-items", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res);
        if (!me)
            return;
        const long long uid = userId(*me);
        const std::string scope = req.has_param("scope") ? param(req, "scope") : "mine";
        if (!oneOf(scope, {"mine", "byme", "all"}))
            return sendTitle(res, 400, "Geçersiz kapsam.");
        // Only the scope "all" needs the wide right. "mine" and "byme" are limited by the caller's
        // own id in the loop below.
        if (scope == "all" && !can(*me, "work.readAll"))
            return sendTitle(res, 403, "Bütün büronun işlerini görme yetkiniz yok.");
        const std::string status = param(req, "status"), kind = param(req, "kind"), priority = param(req, "priority");
        const auto assignee = longParam(req, "assignedToId");
        const bool includeClosed = flagParam(req, "includeClosed", false);
        const std::string search = req.has_param("search") ? lowerTr(param(req, "search")) : "";
        const std::string sort = req.has_param("sort") ? param(req, "sort") : "due";
        // Read once, so that all rows of one answer are measured against the same day.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        std::vector<OJson> rows;
        server.withOffice([&](DemoOffice &office) {
            for (const auto &w : office.workItems) {
                if (scope == "mine" && w["assignedTo"]["id"] != uid)
                    continue;
                if (scope == "byme" && w["assignedBy"]["id"] != uid)
                    continue;
                // A status filter takes the place of the closed-item rule: status=Tamamlandi lists
                // finished items even when includeClosed is not given.
                if (!status.empty() ? w["status"] != status : (!includeClosed && isClosed(w)))
                    continue;
                if ((!kind.empty() && w["kind"] != kind) || (!priority.empty() && w["priority"] != priority))
                    continue;
                if (assignee && w["assignedTo"]["id"] != *assignee)
                    continue;
                const OJson item = workListItemOf(w);
                const QDateTime due = parseIso(w["dueAt"]);
                // The parameter has three states. Absent, it filters nothing; true keeps the
                // overdue items; false keeps only those that are not overdue. dueToday works the
                // same way.
                if (req.has_param("overdue") && item["isOverdue"].get<bool>() != flagParam(req, "overdue", false))
                    continue;
                // Compares calendar days in Istanbul, not in UTC. An item due at 2025-03-03T21:30Z
                // falls on 4 March there, at half past midnight. An item without a valid due date
                // is never due today.
                const bool today = due.isValid() && istanbulDate(due) == istanbulDate(now);
                if (req.has_param("dueToday") && today != flagParam(req, "dueToday", false))
                    continue;
                if (!search.empty() && !contains(w, "title", search) && !contains(w, "code", search) &&
                    !contains(w, "caseFileNumber", search) && !contains(w, "clientName", search))
                    continue;
                // Rows are copied out here, so sorting and paging run after the callback without
                // touching the office.
                rows.push_back(item);
            }
        });
        const auto textOf = [](const OJson &v) { return v.is_string() ? v.get<std::string>() : std::string(); };
        // The stable sort keeps items that compare equal in the office's order, so pages of equal
        // priorities do not shuffle between requests. An unknown sort name falls through to the
        // due date.
        std::stable_sort(rows.begin(), rows.end(), [&](const OJson &a, const OJson &b) {
            if (sort == "priority")
                return priorityRank(a) < priorityRank(b);
            // Dates are compared as text, which follows time order as long as they share one ISO
            // form. Newest comes first, and a missing date, read as empty text, comes last.
            if (sort == "updated")
                return textOf(a["updatedAt"]) > textOf(b["updatedAt"]);
            if (sort == "created")
                return textOf(a["createdAt"]) > textOf(b["createdAt"]);
            // by due date, items without one last
            const std::string da = textOf(a["dueAt"]), db = textOf(b["dueAt"]);
            // Reached when exactly one side has no date; a goes first if b is the one without. Two
            // empty dates fall to the comparison below, which is false both ways, as the sort
            // requires of equals.
            if (da.empty() != db.empty())
                return db.empty();
            return da < db;
        });
        // Pages are cut after filtering and sorting, so page two continues the same ordered
        // result.
        sendJson(res, 200, paged(rows, req));
    });

    srv.Get(R"(/api/work-items/(\d+))", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res);
        if (!me)
            return;
        OJson out;
        if (withItem(server, req, res, *me, [&](DemoOffice &, OJson &w) { out = workItemDetail(*me, w); }))
            sendJson(res, 200, out);
    });

    srv.Post("/api/work-items", withBody(server, "work.create", [&server](const Req &, Res &res, const Account &me, const OJson &body) {
        const long long uid = userId(me);
        answerLocked(server, res, 201, [&](DemoOffice &office, OJson &out) -> Refused {
            // Without an assignee in the body, the creator gets the work.
            const long long to = optLong(body, "assignedToId").value_or(uid);
            const Account *assignee = office.accountById(to);
            if (!assignee || assignee->user["isActive"] != true)
                return refuse(400, "Atanacak kişi bulunamadı.");
            OJson w;
            // The number is taken before the body is checked, so a refused request can leave a gap
            // in the ids. The code below is built from the same number: id 42 gives "İŞ-42".
            w["id"] = office.nextId++;
            w["code"] = "İŞ-" + std::to_string(w["id"].get<long long>());
            w["status"] = "Yeni";
            w["assignedTo"] = office.userSummary(to);
            w["assignedBy"] = office.userSummary(uid);
            w["createdAt"] = isoNow();
            w["updatedAt"] = w["createdAt"];
            w["startedAt"] = OJson();
            w["completedAt"] = OJson();
            w["approvedBy"] = OJson();
            w["approvedAt"] = OJson();
            w["isArchived"] = false;
            // The lists start empty and spentMinutes starts as a number because later routes
            // append to them and add to it without checking the type.
            w["comments"] = OJson::array();
            w["activities"] = OJson::array();
            w["timeEntries"] = OJson::array();
            w["spentMinutes"] = 0;
            if (auto error = applyWork(office, w, body))
                return refuse(400, *error);
            // Must come before push_back, which stores a copy: an activity added to w afterwards
            // would be missing from the office.
            addActivity(w, office, uid, "Olusturuldu", "İş oluşturuldu.");
            office.workItems.push_back(w);
            out = workItemDetail(me, w);
            return {};
        });
    }));

    srv.Put(R"(/api/work-items/(\d+))", withBody(server, "", [&server](const Req &req, Res &res, const Account &me, const OJson &body) {
        answerItem(server, req, res, me, 200, [&](DemoOffice &office, OJson &w, OJson &out) -> Refused {
            if (!abilities(me, w)["canEdit"].get<bool>())
                return refuse(403, "Bu işi değiştirme yetkiniz yok.");
            // Starting from a copy keeps what applyWork does not touch, such as status, assignee,
            // comments and time entries. The stored item is replaced in one assignment once the
            // body is accepted.
            OJson changed = w;
            if (auto e = applyWork(office, changed, body))
                return refuse(400, *e);
            addActivity(changed, office, userId(me), "Guncellendi", "İş güncellendi.");
            w = changed;
            out = workItemDetail(me, w);
            return {};
        });
    }));

    srv.Delete(R"(/api/work-items/(\d+))", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res);
        if (!me)
            return;
        // Carried out of the callback because withItem only tells whether the item was found. A
        // visible item the caller may not delete, such as one merely assigned to them, ends in 403
        // further down.
        bool allowed = false;
        const long long id = pathId(req);
        if (!withItem(server, req, res, *me, [&](DemoOffice &office, OJson &w) {
                allowed = abilities(*me, w)["canDelete"].get<bool>();
                // The rights are read before this and w is not used after it, since erasing
                // removes or moves the element it refers to. The id is held by value for the same
                // reason.
                if (allowed)
                    std::erase_if(office.workItems, [id](const OJson &x) { return x["id"] == id; });
            }))
            return;
        if (!allowed)
            return sendTitle(res, 403, "Bu işi silme yetkiniz yok.");
        sendNoContent(res);
    });

    srv.Post(R"(/api/work-items/(\d+)/comments)", withBody(server, "", [&server](const Req &req, Res &res, const Account &me, const OJson &body) {
        // The text is checked before the item is looked up, so a blank comment gets 400 even when
        // the item does not exist.
        const std::string comment = text(body, "body");
        if (trimmedEmpty(comment))
            return sendTitle(res, 400, "Yorum boş olamaz.");
        answerItem(server, req, res, me, 201, [&](DemoOffice &office, OJson &w, OJson &out) -> Refused {
            OJson c;
            c["id"] = office.nextId++;
            c["author"] = office.userSummary(userId(me));
            c["body"] = comment;
            c["createdAt"] = isoNow();
            w["comments"].push_back(c);
            addActivity(w, office, userId(me), "YorumEklendi", "Yorum eklendi.");
            // Answers with the new comment alone, not with the whole item.
            out = c;
            return {};
        });
    }));

    srv.Post(R"(/api/work-items/(\d+)/status)", withBody(server, "", [&server](const Req &req, Res &res, const Account &me, const OJson &body) {
        const std::string status = text(body, "status");
        // A status name that does not exist is a bad request, 400. A known one that cannot be
        // reached from here is a conflict, 409, decided below.
        if (!oneOf(status, {"Yeni", "DevamEdiyor", "Beklemede", "Incelemede", "Tamamlandi", "Iptal"}))
            return sendTitle(res, 400, "Geçersiz iş durumu.");
        answerItem(server, req, res, me, 200, [&](DemoOffice &office, OJson &w, OJson &out) -> Refused {
            const OJson a = abilities(me, w);
            if (!a["canChangeStatus"].get<bool>())
                return refuse(403, "Bu işin durumunu değiştirme yetkiniz yok.");
            const std::string from = w["status"];
            if (auto why = impossibleMove(from, status, a))
                return refuse(409, *why);
            // An item that needs approval waits for its assigner when someone else finishes it.
            std::string reached = status;
            // With requiresApproval set, an assignee who asks for "Tamamlandi" ends in
            // "Incelemede", while the assigner or a holder of work.readAll finishes the item
            // directly. From here on the code must use reached, not status.
            if (status == "Tamamlandi" && w["requiresApproval"] == true && w["assignedBy"]["id"] != userId(me) &&
                !can(me, "work.readAll"))
                reached = "Incelemede";
            w["status"] = reached;
            // Stamped the first time the item leaves "Yeni", even if it is finished or cancelled
            // at once. Later moves find it filled, so pausing or reopening keeps the first start.
            if (reached != "Yeni" && w["startedAt"].is_null())
                w["startedAt"] = isoNow();
            // Written on each move, so that reopening or cancelling a finished item also clears
            // its completion time.
            w["completedAt"] = reached == "Tamamlandi" ? OJson(isoNow()) : OJson();
            // Work that goes on again no longer carries an earlier approval; it has to be given
            // anew.
            if (reached == "DevamEdiyor") {
                w["approvedBy"] = OJson();
                w["approvedAt"] = OJson();
            }
            const OJson note = optText(body, "note");
            std::string line = reached == "Incelemede" ? std::string("İş onaya gönderildi.")
                                                       : "Durum değişti: " + workStatusLabel(reached) + ".";
            if (note.is_string() && !trimmedEmpty(note.get<std::string>()))
                line += " Not: " + note.get<std::string>();
            addActivity(w, office, userId(me), reached == "Tamamlandi" ? "Tamamlandi" : "DurumDegisti", line);
            out = workItemDetail(me, w);
            return {};
        });
    }));

    srv.Post(R"(/api/work-items/(\d+)/time-entries)", withBody(server, "", [&server](const Req &req, Res &res, const Account &me, const OJson &body) {
        const auto minutes = optLong(body, "minutes");
        // The missing value is tested first, before it is read. One entry may cover at most a full
        // day: 1440 passes, 1441 does not.
        if (!minutes || *minutes <= 0 || *minutes > 24 * 60)
            return sendTitle(res, 400, "Süre 1 ile 1440 dakika arasında olmalı.");
        answerItem(server, req, res, me, 201, [&](DemoOffice &office, OJson &w, OJson &out) -> Refused {
            if (!abilities(me, w)["canLogTime"].get<bool>())
                return refuse(403, "Bu işe süre kaydetme yetkiniz yok.");
            if (isClosed(w))
                return refuse(409, "Kapanmış bir işe süre eklenemez.");
            OJson t;
            t["id"] = office.nextId++;
            t["user"] = office.userSummary(userId(me));
            t["minutes"] = *minutes;
            // A missing or unreadable date is not refused: normaliseIso gives an empty text and
            // the entry is dated now.
            const std::string day = normaliseIso(text(body, "workDate"));
            t["workDate"] = day.empty() ? isoNow() : day;
            t["note"] = optText(body, "note");
            w["timeEntries"].push_back(t);
            // A running total kept beside the entries: 45 minutes already spent and 90 more give
            // 135. Code that removes or changes an entry would have to correct it too.
            w["spentMinutes"] = w["spentMinutes"].get<long long>() + *minutes;
            addActivity(w, office, userId(me), "SureKaydi", std::to_string(*minutes) + " dakika kaydedildi.");
            out = t;
            return {};
        });
    }));

    srv.Post(R"(/api/work-items/(\d+)/reassign)", withBody(server, "", [&server](const Req &req, Res &res, const Account &me, const OJson &body) {
        const auto to = optLong(body, "assignedToId");
        answerItem(server, req, res, me, 200, [&](DemoOffice &office, OJson &w, OJson &out) -> Refused {
            if (!abilities(me, w)["canReassign"].get<bool>())
                return refuse(403, "Bu işi başkasına atama yetkiniz yok.");
            // A missing id, an unknown account and an inactive one all end in the same 400.
            const Account *a = to ? office.accountById(*to) : nullptr;
            if (!a || a->user["isActive"] != true)
                return refuse(400, "Atanacak kişi bulunamadı.");
            // Only the assignee changes. Status and assigner stay, so the caller who reassigned
            // keeps the rights that come from being the assigner.
            w["assignedTo"] = office.userSummary(*to);
            addActivity(w, office, userId(me), "Atandi",
                        "İş " + a->user["fullName"].get<std::string>() + " kişisine atandı.");
            out = workItemDetail(me, w);
            return {};
        });
    }));

    srv.Post(R"(/api/work-items/(\d+)/approve)", withBody(server, "", [&server](const Req &req, Res &res, const Account &me, const OJson &body) {
        auto approvedIt = body.find("approved");
        // The decision must be stated as a real boolean, so that a body without it is not taken
        // for a rejection.
        if (approvedIt == body.end() || !approvedIt->is_boolean())
            return sendTitle(res, 400, "Onay kararı eksik.");
        const bool approved = approvedIt->get<bool>();
        answerItem(server, req, res, me, 200, [&](DemoOffice &office, OJson &w, OJson &out) -> Refused {
            // canApprove joins the caller's right with the item's state, so lacking either gives
            // this same 409.
            if (!abilities(me, w)["canApprove"].get<bool>())
                return refuse(409, "Bu iş onay beklemiyor.");
            // A rejection puts the item back to "DevamEdiyor" and clears the approval and
            // completion fields; an approval fills all of them and closes the item.
            w["status"] = approved ? "Tamamlandi" : "DevamEdiyor";
            w["approvedBy"] = approved ? office.userSummary(userId(me)) : OJson();
            w["approvedAt"] = approved ? OJson(isoNow()) : OJson();
            w["completedAt"] = approved ? OJson(isoNow()) : OJson();
            std::string line = approved ? "İş onaylandı." : "İş geri gönderildi.";
            const OJson note = optText(body, "note");
            if (note.is_string() && !trimmedEmpty(note.get<std::string>()))
                line += " Not: " + note.get<std::string>();
            addActivity(w, office, userId(me), approved ? "Onaylandi" : "Reddedildi", line);
            out = workItemDetail(me, w);
            return {};
        });
    }));
}

} // namespace kovnel::fake

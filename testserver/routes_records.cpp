/*
 * Answers the hearing and user requests of the fake office server, then has the other route groups
 * registered on the same server. Handlers check the caller's right, validate what was sent, and
 * then read or change the shared DemoOffice inside withOffice or one of the answer helpers.
 * Creating and editing a hearing both go through applyHearing, so they accept the same bodies; a
 * new user and a changed role both take their rights from permissionsFor.
 */
#include "testserver/record_helpers.h"
#include "testserver/route_helpers.h"

namespace kovnel::fake {

using namespace routes;
using namespace records;

namespace {

// Cuts a full work item down to a list row: the keys below are copied, with null for one the item
// lacks, so a row has the same shape for every item. Expects "comments", "dueAt" and "status" to
// be present, since they are read without that check.
OJson workListItem(const OJson &w)
{
    OJson o;
    // "isOverdue" is copied here but overwritten below, so a stored value never reaches the list.
    for (const char *key : {"id", "code", "title", "kind", "priority", "status", "isOverdue", "assignedTo", "assignedBy",
                            "requiresApproval", "createdAt", "updatedAt", "dueAt", "caseId", "caseFileNumber",
                            "caseTitle", "clientName"})
        o[key] = w.contains(key) ? w[key] : OJson();
    o["commentCount"] = w["comments"].size();
    // Overdue is worked out against the clock at each call. An item due yesterday is overdue while
    // it is "Incelemede", but not once it is "Tamamlandi" or "Iptal"; one without a readable due
    // date never is.
    const QDateTime due = parseIso(w["dueAt"]);
    o["isOverdue"] = due.isValid() && due < QDateTime::currentDateTimeUtc() && w["status"] != "Tamamlandi" &&
                     w["status"] != "Iptal";
    return o;
}

// Checks the body and, if it passes, writes it into h. The checks all come before the first write,
// so a refusal leaves h as it was. Returns the message to show on refusal and nullopt on success.
std::optional<std::string> applyHearing(DemoOffice &office, OJson &h, const OJson &body)
{
    const auto caseId = optLong(body, "caseId");
    // A body without a caseId and a caseId that matches no case end in the same refusal.
    OJson *k = caseId ? office.caseById(*caseId) : nullptr;
    if (!k)
        return "Dosya bulunamadı.";
    // Measured as a QString, so letters are counted and not UTF-8 bytes: "İşe" is 3 here but 5
    // bytes. Blanks at the ends don't count towards the three.
    if (QString::fromStdString(text(body, "title")).trimmed().size() < 3)
        return "Konu en az 3 karakter olmalı.";
    // The normalised text is what gets stored; the hearing list sorts these values as plain
    // strings and depends on their common form.
    const std::string when = normaliseIso(text(body, "scheduledAt"));
    if (when.empty())
        return "Duruşma tarihi geçersiz.";
    const std::string status = text(body, "status");
    if (!oneOf(status, {"Planlandi", "Yapildi", "Ertelendi", "Iptal"}))
        return "Geçersiz duruşma durumu.";
    // The lawyer is optional: without an id the field is stored as null, but an id that matches
    // nobody is refused.
    OJson lawyer;
    if (const auto lawyerId = optLong(body, "attendingLawyerId")) {
        lawyer = office.userSummary(*lawyerId);
        if (lawyer.is_null())
            return "Avukat bulunamadı.";
    }
    // The case's details are copied into the hearing, so lists and reports need not look the case
    // up. Each save takes them afresh from the case.
    h["caseId"] = *caseId;
    h["caseFileNumber"] = (*k)["fileNumber"];
    h["caseTitle"] = (*k)["title"];
    h["clientName"] = (*k)["clientName"];
    h["title"] = text(body, "title");
    h["scheduledAt"] = when;
    h["status"] = status;
    h["location"] = optText(body, "location");
    h["attendingLawyer"] = lawyer;
    h["notes"] = optText(body, "notes");
    // A new hearing has no source yet and becomes "Elle". Only one that already came from
    // "UyapAktarim" is marked as manually edited, which is why the missing key is tested first.
    if (!h.contains("source"))
        h["source"] = "Elle";
    else if (h["source"] == "UyapAktarim")
        h["isManuallyEdited"] = true;
    // Filled in only when missing, so a mark set by an earlier edit survives later saves.
    if (!h.contains("isManuallyEdited"))
        h["isManuallyEdited"] = false;
    if (!h.contains("lastSyncedAt"))
        h["lastSyncedAt"] = OJson();
    return std::nullopt;
}

// The full set of rights for a role, meant to replace an account's list and not to be merged into
// it. A role not named here gets the four read rights at the end, so callers check the role name
// beforehand.
std::vector<std::string> permissionsFor(const std::string &role)
{
    if (role == "Ortak")
        return allPermissions();
    if (role == "Avukat")
        return {"cases.read",      "cases.write", "clients.read", "clients.write", "hearings.read", "hearings.write",
                "documents.read",  "documents.write", "documents.share", "work.create", "reports.read", "courtSync.read"};
    if (role == "Stajyer")
        return {"cases.read", "clients.read", "hearings.read", "documents.read", "work.create"};
    return {"cases.read", "clients.read", "hearings.read", "documents.read"};
}

} // namespace

// Counts one user's work in a single pass over all items. The open counts overlap: an item in
// "Incelemede" that was due an hour ago today adds one to open, review, overdue and due today
// alike.
OJson workloadOf(DemoOffice &office, long long uid)
{
    OJson t;
    t["user"] = office.userSummary(uid);
    long long open = 0, overdue = 0, today = 0, review = 0, done = 0;
    // Read once, so that every item is measured against the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto &w : office.workItems) {
        if (w["assignedTo"]["id"] != uid)
            continue;
        const std::string status = w["status"];
        // Finished work counts only if it was completed within the last 30 days, and never as
        // open. The comparison adds 0 or 1; an unreadable completion date adds 0.
        if (status == "Tamamlandi") {
            const QDateTime completed = parseIso(w["completedAt"]);
            done += completed.isValid() && completed > now.addDays(-30);
            continue;
        }
        // Cancelled work appears in none of the counts.
        if (status == "Iptal")
            continue;
        ++open;
        review += status == "Incelemede";
        const QDateTime due = parseIso(w["dueAt"]);
        overdue += due.isValid() && due < now;
        // "Today" is compared as a day in Istanbul, because the UTC day changes three hours later:
        // 21:30 UTC on 1 May is already 00:30 on 2 May there.
        today += due.isValid() && istanbulDate(due) == istanbulDate(now);
    }
    t["openCount"] = open;
    t["overdueCount"] = overdue;
    t["dueTodayCount"] = today;
    t["inReviewCount"] = review;
    t["completedLast30Days"] = done;
    return t;
}

// Makes workListItem reachable from other sources, as the function itself is local to this one.
OJson workListItemOf(const OJson &w) { return workListItem(w); }

// The handlers keep a reference to server, so it has to outlive srv's use of them.
void installRecordRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    // ---- hearings
    srv.Get("/api/hearings", [&server](const Req &req, Res &res) {
        // authorize has already answered when it fails, so the handler only has to return.
        if (!server.authorize(req, res, "hearings.read"))
            return;
        const QDateTime from = parseIso(param(req, "from"));
        const QDateTime to = parseIso(param(req, "to"));
        // A missing bound leaves its date invalid, which the filter below reads as "no limit". A
        // bound that was sent but can't be read is refused, or it would silently widen the list.
        if ((req.has_param("from") && !from.isValid()) || (req.has_param("to") && !to.isValid()))
            return sendTitle(res, 400, "Tarih aralığı geçersiz.");
        // Without includePast the list starts at the present moment, even if "from" lies a week
        // back.
        const bool includePast = flagParam(req, "includePast", false);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        std::vector<OJson> rows;
        server.withOffice([&](DemoOffice &office) {
            for (const auto &h : office.hearings) {
                const QDateTime at = parseIso(h["scheduledAt"]);
                if ((from.isValid() && at < from) || (to.isValid() && at > to) || (!includePast && at < now))
                    continue;
                rows.push_back(h);
            }
        });
        // Text order equals time order only while all values share one format. Hearings at the
        // same moment keep the order they have in the office.
        std::stable_sort(rows.begin(), rows.end(), [](const OJson &a, const OJson &b) {
            return a["scheduledAt"].get<std::string>() < b["scheduledAt"].get<std::string>();
        });
        sendJson(res, 200, OJson(rows));
    });

    srv.Post("/api/hearings", withBody(server, "hearings.write", [&server](const Req &, Res &res, const Account &, const OJson &body) {
        answerLocked(server, res, 201, [&](DemoOffice &office, OJson &out) -> Refused {
            OJson h;
            // The number is only borrowed here and used up after the checks pass. If nextId is 12
            // and the body is refused, the next accepted hearing still gets 12.
            h["id"] = office.nextId;
            if (auto error = applyHearing(office, h, body))
                return refuse(400, *error);
            ++office.nextId;
            office.hearings.push_back(h);
            out = h;
            return {};
        });
    }));

    srv.Put(R"(/api/hearings/(\d+))", withBody(server, "hearings.write", [&server](const Req &req, Res &res, const Account &, const OJson &body) {
        // Points into the office's own vector, so the result holds only until a hearing is added
        // or removed. Null stands for a missing hearing.
        const auto hearing = [id = pathId(req)](DemoOffice &office) -> OJson * {
            const auto it = std::find_if(office.hearings.begin(), office.hearings.end(),
                                         [id](const OJson &h) { return h["id"] == id; });
            return it == office.hearings.end() ? nullptr : &*it;
        };
        answerRecord(server, res, 200, "Duruşma bulunamadı.", hearing, [&](DemoOffice &office, OJson &h, OJson &out) -> Refused {
            // Edits a copy and stores it once accepted. Starting from the stored hearing keeps
            // what applyHearing doesn't set, such as the id.
            OJson changed = h;
            if (auto error = applyHearing(office, changed, body))
                return refuse(400, *error);
            h = changed;
            out = h;
            return {};
        });
    }));

    srv.Delete(R"(/api/hearings/(\d+))", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res, "hearings.write"))
            return;
        const long long id = pathId(req);
        // The result says whether a hearing was removed, so deleting the same id a second time
        // yields false.
        answerChanged(server, res, "Duruşma bulunamadı.", [id](DemoOffice &office) {
            return std::erase_if(office.hearings, [id](const OJson &h) { return h["id"] == id; }) > 0;
        });
    });

    // ---- users
    srv.Get("/api/users", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res, "users.read"))
            return;
        const bool includeInactive = flagParam(req, "includeInactive", false);
        OJson out = OJson::array();
        server.withOffice([&](DemoOffice &office) {
            // Only the user part of an account is sent; its password and permissions are separate
            // fields and stay behind.
            for (const auto &a : office.accounts)
                if (includeInactive || a.user["isActive"] == true)
                    out.push_back(a.user);
        });
        sendJson(res, 200, out);
    });

    srv.Get("/api/users/assignable", [&server](const Req &req, Res &res) {
        // Needs a signed-in caller but no particular right, and so gives out summaries instead of
        // whole user records.
        if (!server.authorize(req, res))
            return;
        OJson out = OJson::array();
        server.withOffice([&](DemoOffice &office) {
            for (const auto &a : office.accounts)
                if (a.user["isActive"] == true)
                    out.push_back(office.userSummary(a.user["id"].get<long long>()));
        });
        sendJson(res, 200, out);
    });

    srv.Get("/api/users/workload", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res, "users.read"))
            return;
        OJson out = OJson::array();
        server.withOffice([&](DemoOffice &office) {
            // Each active account costs one pass over all work items.
            for (const auto &a : office.accounts)
                if (a.user["isActive"] == true)
                    out.push_back(workloadOf(office, a.user["id"].get<long long>()));
        });
        sendJson(res, 200, out);
    });

    srv.Post("/api/users", withBody(server, "users.manage", [&server](const Req &, Res &res, const Account &, const OJson &body) {
        const std::string name = text(body, "fullName");
        const std::string email = text(body, "email");
        const std::string role = text(body, "role");
        if (trimmedEmpty(name) || email.find('@') == std::string::npos)
            return sendTitle(res, 400, "Ad soyad ve geçerli bir e-posta adresi gerekli.");
        // Must come before permissionsFor, which would give an unknown role the default read
        // rights.
        if (!oneOf(role, {"Ortak", "Avukat", "Stajyer", "Asistan", "Mutfak"}))
            return sendTitle(res, 400, "Geçersiz rol.");
        bool taken = false;
        OJson out;
        // The duplicate check and the insertion share one withOffice call, so keep them together.
        // The answer waits until after it, which is what "taken" is for.
        server.withOffice([&](DemoOffice &office) {
            if (office.accountByEmail(email)) {
                taken = true;
                return;
            }
            Account a;
            // The counter is shared with hearings, so a user and a hearing created here never get
            // the same id.
            a.user["id"] = office.nextId++;
            a.user["fullName"] = name;
            a.user["email"] = email;
            a.user["role"] = role;
            a.user["isActive"] = true;
            a.user["mustChangePassword"] = true;
            a.user["createdAt"] = isoNow();
            a.user["title"] = optText(body, "title");
            a.user["phone"] = optText(body, "phone");
            a.user["barNumber"] = optText(body, "barNumber");
            a.user["lastLoginAt"] = OJson();
            a.user["invitePending"] = true;
            a.user["yapayZekaRizasi"] = OJson();
            a.user["platformSahibi"] = false;
            // Built from the id, which must therefore be assigned first.
            a.password = "Davet-" + std::to_string(a.user["id"].get<long long>());
            a.permissions = permissionsFor(role);
            office.accounts.push_back(a);
            out = a.user;
        });
        if (taken)
            return sendTitle(res, 409, "Bu e-posta adresiyle bir kullanıcı zaten var.");
        sendJson(res, 201, out);
    }));

    srv.Put(R"(/api/users/(\d+))", withBody(server, "users.manage", [&server](const Req &req, Res &res, const Account &me, const OJson &body) {
        const long long id = pathId(req);
        const std::string name = text(body, "fullName");
        const std::string role = text(body, "role");
        if (trimmedEmpty(name))
            return sendTitle(res, 400, "Ad soyad boş olamaz.");
        if (!oneOf(role, {"Ortak", "Avukat", "Stajyer", "Asistan", "Mutfak"}))
            return sendTitle(res, 400, "Geçersiz rol.");
        // A body that leaves out isActive counts as true, so saving it also reopens a closed
        // account.
        const bool active = body.value("isActive", true);
        // Callers can't close their own account, neither here nor through the delete route.
        if (id == userId(me) && !active)
            return sendTitle(res, 400, "Kendi hesabınızı kapatamazsınız.");
        // Stays null when no account has this id, which is how the 404 below is recognised.
        OJson out;
        server.withOffice([&](DemoOffice &office) {
            Account *a = office.accountById(id);
            if (!a)
                return;
            a->user["fullName"] = name;
            // Compared before the role is overwritten below. Rights are replaced only when the
            // role changes, so an edit of the name or phone leaves the account's current
            // permissions alone.
            if (a->user["role"] != role)
                a->permissions = permissionsFor(role);
            a->user["role"] = role;
            a->user["title"] = optText(body, "title");
            a->user["phone"] = optText(body, "phone");
            a->user["barNumber"] = optText(body, "barNumber");
            a->user["isActive"] = active;
            out = a->user;
        });
        if (out.is_null())
            return sendTitle(res, 404, "Kullanıcı bulunamadı.");
        sendJson(res, 200, out);
    }));

    // Closes the account instead of removing it, so records that refer to this user can still find
    // it. Closing it again succeeds as well.
    srv.Delete(R"(/api/users/(\d+))", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res, "users.manage");
        if (!me)
            return;
        const long long id = pathId(req);
        if (id == userId(*me))
            return sendTitle(res, 400, "Kendi hesabınızı kapatamazsınız.");
        answerChanged(server, res, "Kullanıcı bulunamadı.", [id](DemoOffice &office) {
            Account *a = office.accountById(id);
            if (a)
                a->user["isActive"] = false;
            return a != nullptr;
        });
    });

    srv.Post(R"(/api/users/(\d+)/invite)", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res, "users.manage"))
            return;
        const long long id = pathId(req);
        // Only raises the flag; repeating the call changes nothing further.
        answerChanged(server, res, "Kullanıcı bulunamadı.", [id](DemoOffice &office) {
            Account *a = office.accountById(id);
            if (a)
                a->user["invitePending"] = true;
            return a != nullptr;
        });
    });

    installCaseRoutes(server, srv);
    installWorkRoutes(server, srv);
    installDocumentRoutes(server, srv);
    installOverviewRoutes(server, srv);
    installSearchRoutes(server, srv);
    installReportRoutes(server, srv);
    installCalendarRoutes(server, srv);
}

} // namespace kovnel::fake

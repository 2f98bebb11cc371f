/*
 * Answers the notification and dashboard requests of the test server from the office data it holds
 * in memory. Each handler first has the request authorised, then reads or changes the data inside
 * a withOffice or answerChanged callback. A notification belongs to the user in its _userId, and
 * the same ownership test serves the list, the unread counts and the marking as read, so their
 * figures agree. The dashboard gives every signed-in user a personal part and adds the office part
 * only with the oversight.read permission, which the lawyers' table requires outright. Both take
 * their workload figures from workloadOf.
 */
#include "testserver/demo_courtsync.h"
#include "testserver/record_helpers.h"
#include "testserver/route_helpers.h"

namespace kovnel::fake {

using namespace routes;
using namespace records;

namespace {

bool mineNote(const OJson &n, long long uid) { return n["_userId"] == uid; }

// Gives an empty string for null or any other type, where a direct get would throw; the title of a
// lawyer's next hearing is joined from fields read this way.
std::string str(const OJson &v) { return v.is_string() ? v.get<std::string>() : std::string(); }

} // namespace

// The handlers keep a reference to server and run long after this function returns, so server must
// outlive the routes registered on srv.
void installOverviewRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    // ---- notifications
    srv.Get("/api/notifications", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res);
        if (!me)
            return;
        const bool onlyUnread = flagParam(req, "onlyUnread", false);
        // Without the parameter there is no lower bound. The comparison below is strict, so a
        // client that passes the highest id it has, say 12, gets 13 and up.
        const auto afterId = longParam(req, "afterId");
        OJson out = OJson::array();
        server.withOffice([&](DemoOffice &office) {
            // Runs from back to front, so the notification added last comes first in the reply.
            for (auto it = office.notifications.rbegin(); it != office.notifications.rend(); ++it) {
                if (!mineNote(*it, userId(*me)) || (onlyUnread && (*it)["isRead"] == true) ||
                    (afterId && (*it)["id"].get<long long>() <= *afterId))
                    continue;
                out.push_back(publicView(*it));
            }
        });
        sendJson(res, 200, out);
    });

    srv.Get("/api/notifications/unread-count", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res);
        if (!me)
            return;
        long long count = 0;
        server.withOffice([&](DemoOffice &office) {
            // The condition adds 0 or 1 for each notification. The dashboard counts with the same
            // condition, so both show the same number.
            for (const auto &n : office.notifications)
                count += mineNote(n, userId(*me)) && n["isRead"] == false;
        });
        sendJson(res, 200, OJson(count));
    });

    srv.Post(R"(/api/notifications/(\d+)/read)", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res);
        if (!me)
            return;
        const long long id = pathId(req);
        // The callback reports whether the notification was found, not whether it changed: marking
        // a read one again still returns true. One that belongs to another user counts as not
        // found.
        answerChanged(server, res, "Bildirim bulunamadı.", [&](DemoOffice &office) {
            bool found = false;
            for (auto &n : office.notifications)
                if (n["id"] == id && mineNote(n, userId(*me))) {
                    n["isRead"] = true;
                    found = true;
                }
            return found;
        });
    });

    srv.Post("/api/notifications/read-all", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res);
        if (!me)
            return;
        // Having nothing to mark is no error; the reply is the same empty success.
        server.withOffice([&](DemoOffice &office) {
            for (auto &n : office.notifications)
                if (mineNote(n, userId(*me)))
                    n["isRead"] = true;
        });
        sendNoContent(res);
    });

    // ---- dashboard
    srv.Get("/api/dashboard", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res);
        if (!me)
            return;
        const long long uid = userId(*me);
        // Taken once, so that the seven-day windows and the upcoming hearings of one reply are
        // measured from the same moment.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        OJson out;
        server.withOffice([&](DemoOffice &office) {
            const OJson load = workloadOf(office, uid);
            OJson mine;
            mine["openCount"] = load["openCount"];
            mine["dueTodayCount"] = load["dueTodayCount"];
            mine["overdueCount"] = load["overdueCount"];
            mine["inReviewCount"] = load["inReviewCount"];
            long long week = 0;
            OJson urgent = OJson::array(), approval = OJson::array(), hearings = OJson::array();
            for (const auto &w : office.workItems) {
                const OJson item = workListItemOf(w);
                const QDateTime completed = parseIso(w["completedAt"]);
                if (w["assignedTo"]["id"] == uid) {
                    // The time of completion alone decides here, and an item without one gives an
                    // invalid date and adds nothing. Completed exactly seven days ago is already
                    // too old, as the comparison is strict.
                    week += completed.isValid() && completed > now.addDays(-7);
                    // Keeps the first five matches in the office's own order, without sorting by
                    // urgency. Finished and cancelled items are left out even when their priority
                    // is Acil.
                    if (urgent.size() < 5 && (item["isOverdue"] == true || w["priority"] == "Acil") &&
                        w["status"] != "Tamamlandi" && w["status"] != "Iptal")
                        urgent.push_back(item);
                }
                // Looks at who assigned the work, not who does it, and stands outside the test
                // above: an item users assigned to themselves can appear in both lists. This list
                // has no limit of five.
                if (w["assignedBy"]["id"] == uid && w["status"] == "Incelemede" && w["requiresApproval"] == true)
                    approval.push_back(item);
            }
            mine["completedLast7Days"] = week;
            // Holds copies, so that sorting does not reorder the office's own hearings.
            std::vector<OJson> coming;
            // the same hearings as the user's own calendar, which the section's link opens
            for (const auto &h : office.hearings)
                if (parseIso(h["scheduledAt"]) >= now && hearingOnCalendarOf(h, uid))
                    coming.push_back(h);
            // Compares the timestamps as text, which gives the order in time only while all of
            // them are written in one ISO format and time zone.
            std::sort(coming.begin(), coming.end(), [](const OJson &a, const OJson &b) {
                return a["scheduledAt"].get<std::string>() < b["scheduledAt"].get<std::string>();
            });
            for (size_t i = 0; i < coming.size() && i < 5; ++i)
                hearings.push_back(coming[i]);
            long long unread = 0;
            for (const auto &n : office.notifications)
                unread += mineNote(n, uid) && n["isRead"] == false;
            out["mine"] = mine;
            out["urgentWork"] = urgent;
            out["awaitingMyApproval"] = approval;
            out["upcomingHearings"] = hearings;
            out["unreadNotificationCount"] = unread;
            // The null tells the client that there is no office part. The return leaves only the
            // callback, so the personal part is still sent below.
            if (!can(*me, "oversight.read")) {
                out["office"] = OJson();
                return;
            }
            OJson o;
            long long open = 0, overdue = 0, review = 0, activeCases = 0, activeClients = 0, week7 = 0;
            std::map<std::string, long long> byStatus;
            for (const auto &w : office.workItems) {
                const OJson item = workListItemOf(w);
                // Counted before finished items are skipped: with four items in Incelemede and two
                // in Tamamlandi, byStatus shows both while openWorkCount is 4. The map also puts
                // the statuses in alphabetical order.
                ++byStatus[w["status"].get<std::string>()];
                if (w["status"] == "Tamamlandi" || w["status"] == "Iptal")
                    continue;
                ++open;
                overdue += item["isOverdue"] == true;
                review += w["status"] == "Incelemede";
            }
            for (const auto &k : office.cases)
                activeCases += k["status"] == "Aktif";
            for (const auto &c : office.clients)
                activeClients += c["isActive"] == true;
            for (const auto &h : office.hearings) {
                const QDateTime at = parseIso(h["scheduledAt"]);
                // The start counts and the end does not, so a hearing exactly seven days from now
                // is left out.
                week7 += at >= now && at < now.addDays(7);
            }
            o["openWorkCount"] = open;
            o["overdueWorkCount"] = overdue;
            o["unassignedReviewCount"] = review;
            o["activeCaseCount"] = activeCases;
            o["activeClientCount"] = activeClients;
            o["hearingsNext7Days"] = week7;
            OJson counts = OJson::array();
            for (const auto &[status, count] : byStatus) {
                OJson c;
                c["status"] = status;
                c["count"] = count;
                counts.push_back(c);
            }
            o["byStatus"] = counts;
            OJson team = OJson::array();
            // Takes active accounts of every role, including those with no work at all.
            for (const auto &a : office.accounts)
                if (a.user["isActive"] == true)
                    team.push_back(workloadOf(office, a.user["id"].get<long long>()));
            o["teamWorkload"] = team;
            out["office"] = o;
        });
        sendJson(res, 200, out);
    });

    // Here the permission is part of the authorisation, so a user without it gets no table,
    // whereas the dashboard only leaves its office part null.
    srv.Get("/api/dashboard/lawyers", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res, "oversight.read"))
            return;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        OJson out = OJson::array();
        server.withOffice([&](DemoOffice &office) {
            for (const auto &a : office.accounts) {
                const std::string role = a.user["role"];
                if ((role != "Avukat" && role != "Ortak") || a.user["isActive"] != true)
                    continue;
                const long long uid = a.user["id"];
                OJson l;
                l["lawyer"] = office.userSummary(uid);
                std::map<std::string, long long> byStatus;
                long long total = 0;
                for (const auto &k : office.cases)
                    if (k["responsibleLawyer"].is_object() && k["responsibleLawyer"]["id"] == uid) {
                        ++total;
                        ++byStatus[k["status"].get<std::string>()];
                    }
                const OJson load = workloadOf(office, uid);
                // The lookup adds an Aktif entry of 0 when the lawyer has no active case. The loop
                // below skips zero counts for that reason.
                l["activeCaseCount"] = byStatus["Aktif"];
                l["totalCaseCount"] = total;
                OJson counts = OJson::array();
                for (const auto &[status, count] : byStatus) {
                    if (count == 0)
                        continue;
                    OJson c;
                    c["status"] = status;
                    c["count"] = count;
                    counts.push_back(c);
                }
                l["casesByStatus"] = counts;
                l["openWorkCount"] = load["openCount"];
                l["overdueWorkCount"] = load["overdueCount"];
                l["inReviewCount"] = load["inReviewCount"];
                // Points into office.hearings, so it may be used only inside this callback and
                // while the hearings stay unchanged.
                const OJson *next = nullptr;
                long long upcoming = 0;
                for (const auto &h : office.hearings) {
                    if (!h["attendingLawyer"].is_object() || h["attendingLawyer"]["id"] != uid ||
                        parseIso(h["scheduledAt"]) < now)
                        continue;
                    ++upcoming;
                    // Finds the earliest hearing in one pass, by text as in the dashboard's sort;
                    // of two at the same time the first one stays.
                    if (!next || h["scheduledAt"].get<std::string>() < (*next)["scheduledAt"].get<std::string>())
                        next = &h;
                }
                l["upcomingHearingCount"] = upcoming;
                long long unseen = 0;
                if (office.courtSync)
                    for (const auto &e : office.courtSync->events) {
                        // An event without a numeric caseId belongs to no case, and so to no
                        // lawyer's count.
                        if (e["isSeen"] == true || !e["caseId"].is_number())
                            continue;
                        const OJson *k = office.caseById(e["caseId"].get<long long>());
                        // caseById can return null, so k is tested before the case is read. An
                        // office without court sync leaves the count at 0.
                        unseen += k && (*k)["responsibleLawyer"].is_object() && (*k)["responsibleLawyer"]["id"] == uid;
                    }
                l["unseenCourtEventCount"] = unseen;
                l["nextHearingAt"] = next ? (*next)["scheduledAt"] : OJson();
                l["nextHearingTitle"] = next ? OJson(str((*next)["caseFileNumber"]) + " · " + str((*next)["title"])) : OJson();
                out.push_back(l);
            }
        });
        sendJson(res, 200, out);
    });
}

} // namespace kovnel::fake

#include "testserver/record_helpers.h"
#include "testserver/route_helpers.h"

namespace kovnel::fake {

using namespace routes;
using namespace records;

namespace {

bool mineNote(const OJson &n, long long uid) { return n["_userId"] == uid; }

OJson hit(const char *tur, const OJson &id, const std::string &title, const std::string &subtitle)
{
    OJson h;
    h["tur"] = tur;
    h["id"] = id;
    h["baslik"] = title;
    h["altBaslik"] = subtitle;
    return h;
}

std::string str(const OJson &v) { return v.is_string() ? v.get<std::string>() : std::string(); }

struct Law {
    const char *name, *number;
};
const Law kLaws[] = {{"Türk Borçlar Kanunu", "6098"},       {"Türk Medeni Kanunu", "4721"},
                     {"Hukuk Muhakemeleri Kanunu", "6100"}, {"İcra ve İflas Kanunu", "2004"},
                     {"İş Kanunu", "4857"},                 {"Türk Ticaret Kanunu", "6102"},
                     {"Türk Ceza Kanunu", "5237"},          {"Tüketicinin Korunması Hakkında Kanun", "6502"},
                     {"İdari Yargılama Usulü Kanunu", "2577"}, {"Avukatlık Kanunu", "1136"}};

struct Decision {
    const char *court, *number, *summary;
};
const Decision kDecisions[] = {
    {"Yargıtay 9. Hukuk Dairesi", "2023/1456 E., 2023/8871 K.", "İşe iade davasında feshin geçerli nedene dayanmadığı."},
    {"Yargıtay 3. Hukuk Dairesi", "2022/5521 E., 2023/102 K.", "Kira tespit davasında hak ve nesafet indirimi."},
    {"Yargıtay 12. Hukuk Dairesi", "2021/9087 E., 2022/3310 K.", "İtirazın iptali davasında icra inkâr tazminatı."},
    {"Yargıtay 2. Hukuk Dairesi", "2023/77 E., 2023/2290 K.", "Boşanma davasında kusur belirlemesi ve nafaka."},
    {"Danıştay 10. Daire", "2020/4410 E., 2022/5012 K.", "İdari işlemin iptali davasında menfaat ilgisi."},
    {"Yargıtay Hukuk Genel Kurulu", "2019/11-600 E., 2021/45 K.", "Haksız rekabet ve marka hakkına tecavüz."},
    {"Yargıtay 13. Hukuk Dairesi", "2018/3321 E., 2020/1190 K.", "Ayıplı mal nedeniyle bedel indirimi."}};

} // namespace

void installOverviewRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    // ---- notifications
    srv.Get("/api/notifications", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res);
        if (!me)
            return;
        const bool onlyUnread = flagParam(req, "onlyUnread", false);
        const auto afterId = longParam(req, "afterId");
        OJson out = OJson::array();
        server.withOffice([&](DemoOffice &office) {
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
                    week += completed.isValid() && completed > now.addDays(-7);
                    if (urgent.size() < 5 && (item["isOverdue"] == true || w["priority"] == "Acil") &&
                        w["status"] != "Tamamlandi" && w["status"] != "Iptal")
                        urgent.push_back(item);
                }
                if (w["assignedBy"]["id"] == uid && w["status"] == "Incelemede" && w["requiresApproval"] == true)
                    approval.push_back(item);
            }
            mine["completedLast7Days"] = week;
            std::vector<OJson> coming;
            for (const auto &h : office.hearings)
                if (parseIso(h["scheduledAt"]) >= now &&
                    (can(*me, "oversight.read") || (h["attendingLawyer"].is_object() && h["attendingLawyer"]["id"] == uid)))
                    coming.push_back(h);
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
            if (!can(*me, "oversight.read")) {
                out["office"] = OJson();
                return;
            }
            OJson o;
            long long open = 0, overdue = 0, review = 0, activeCases = 0, activeClients = 0, week7 = 0;
            std::map<std::string, long long> byStatus;
            for (const auto &w : office.workItems) {
                const OJson item = workListItemOf(w);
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
            for (const auto &a : office.accounts)
                if (a.user["isActive"] == true)
                    team.push_back(workloadOf(office, a.user["id"].get<long long>()));
            o["teamWorkload"] = team;
            out["office"] = o;
        });
        sendJson(res, 200, out);
    });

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
                const OJson *next = nullptr;
                long long upcoming = 0;
                for (const auto &h : office.hearings) {
                    if (!h["attendingLawyer"].is_object() || h["attendingLawyer"]["id"] != uid ||
                        parseIso(h["scheduledAt"]) < now)
                        continue;
                    ++upcoming;
                    if (!next || h["scheduledAt"].get<std::string>() < (*next)["scheduledAt"].get<std::string>())
                        next = &h;
                }
                l["upcomingHearingCount"] = upcoming;
                l["unseenCourtEventCount"] = 0;
                l["nextHearingAt"] = next ? (*next)["scheduledAt"] : OJson();
                l["nextHearingTitle"] = next ? OJson(str((*next)["caseFileNumber"]) + " · " + str((*next)["title"])) : OJson();
                out.push_back(l);
            }
        });
        sendJson(res, 200, out);
    });

    // ---- search
    srv.Get("/api/search", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res);
        if (!me)
            return;
        const std::string raw = param(req, "q");
        if (QString::fromStdString(raw).trimmed().size() < 2)
            return sendTitle(res, 400, "Arama metni en az 2 karakter olmalı.");
        const std::string q = lowerTr(QString::fromStdString(raw).trimmed().toStdString());
        OJson out;
        out["dosyalar"] = OJson::array();
        out["muvekkiller"] = OJson::array();
        out["belgeler"] = OJson::array();
        out["isler"] = OJson::array();
        out["mevzuat"] = OJson::array();
        server.withOffice([&](DemoOffice &office) {
            if (can(*me, "cases.read"))
                for (const auto &k : office.cases)
                    if (out["dosyalar"].size() < 10 &&
                        (contains(k, "title", q) || contains(k, "fileNumber", q) || contains(k, "clientName", q)))
                        out["dosyalar"].push_back(hit("dosya", k["id"], str(k["fileNumber"]) + " · " + str(k["title"]),
                                                      str(k["clientName"])));
            if (can(*me, "clients.read"))
                for (const auto &c : office.clients)
                    if (out["muvekkiller"].size() < 10 && contains(c, "fullName", q))
                        out["muvekkiller"].push_back(hit("muvekkil", c["id"], str(c["fullName"]),
                                                         c["type"] == "TuzelKisi" ? "Tüzel kişi" : "Gerçek kişi"));
            for (const auto &d : office.documents)
                if (out["belgeler"].size() < 10 &&
                    (can(*me, "documents.readAll") || d["uploadedBy"]["id"] == userId(*me)) &&
                    (contains(d, "fileName", q) || contains(d, "description", q)))
                    out["belgeler"].push_back(hit("belge", d["id"], str(d["fileName"]), str(d["caseFileNumber"])));
            for (const auto &w : office.workItems)
                if (out["isler"].size() < 10 &&
                    (can(*me, "work.readAll") || w["assignedTo"]["id"] == userId(*me) ||
                     w["assignedBy"]["id"] == userId(*me)) &&
                    (contains(w, "title", q) || contains(w, "code", q)))
                    out["isler"].push_back(hit("is", w["id"], str(w["title"]), str(w["code"])));
        });
        for (const auto &law : kLaws)
            if (lowerTr(law.name).find(q) != std::string::npos || q == law.number)
                out["mevzuat"].push_back(hit("mevzuat", OJson(), law.name, std::string(law.number) + " sayılı kanun"));
        sendJson(res, 200, out);
    });

    srv.Get("/api/search/ictihat", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res))
            return;
        const std::string raw = param(req, "q");
        if (QString::fromStdString(raw).trimmed().size() < 2)
            return sendTitle(res, 400, "Arama metni en az 2 karakter olmalı.");
        const std::string q = lowerTr(QString::fromStdString(raw).trimmed().toStdString());
        OJson out = OJson::array();
        for (const auto &d : kDecisions)
            if (lowerTr(d.summary).find(q) != std::string::npos || lowerTr(d.court).find(q) != std::string::npos) {
                OJson h = hit("ictihat", OJson(), std::string(d.court) + " " + d.number, d.summary);
                h["ikincil"] = "Emsal karar";
                out.push_back(h);
            }
        sendJson(res, 200, out);
    });
}

} // namespace kovnel::fake

// The calendar of the fake office: the merged month view, appointments, sharing, the feed link
// and the feed itself (iCalendar text at the link, readable by any calendar program on this
// machine while the server runs).

#include "testserver/record_helpers.h"
#include "testserver/route_helpers.h"

#include <QRandomGenerator>

namespace kovnel::fake {

using namespace routes;
using namespace records;

namespace {

// Null and other non-text values become an empty string, so optional record fields can be read
// without get throwing.
std::string calendarText(const OJson &v) { return v.is_string() ? v.get<std::string>() : std::string(); }

// Sets every key of an event, with null or false where the caller has nothing to add. Readers such
// as icsFeed index const events without checking for the key, so a new key they use must get a
// default here.
OJson calendarEventOf(const char *source, const OJson &sourceId, const std::string &title, const OJson &startsAt)
{
    OJson e;
    e["sourceId"] = sourceId;
    e["source"] = source;
    e["title"] = title;
    e["description"] = OJson();
    e["startsAt"] = startsAt;
    e["endsAt"] = OJson();
    e["isAllDay"] = false;
    e["location"] = OJson();
    e["caseId"] = OJson();
    e["caseFileNumber"] = OJson();
    e["clientName"] = OJson();
    e["statusLabel"] = OJson();
    e["fromCourtSync"] = false;
    e["isOverdue"] = false;
    return e;
}

// The feed token of a user, made (or replaced) on demand: 32 random hex digits.
std::string calendarFeedToken(DemoOffice &office, long long uid, bool renew)
{
    // Indexing creates an empty entry for a user without a token, which is why the next test takes
    // empty to mean not made yet.
    auto &token = office.feedTokens[uid];
    if (token.empty() || renew) {
        static const char hex[] = "0123456789abcdef";
        token.clear();
        // Length and alphabet have to match the pattern of the /ical route, which accepts exactly
        // 32 lowercase hex digits. Change one and the other must follow, or the links stop
        // resolving.
        for (int i = 0; i < 32; ++i)
            token += hex[QRandomGenerator::global()->bounded(16)];
        // The read time belonged to the old link. Replacing the token also ends that link, since
        // the feed route compares with the stored token only.
        office.feedLastRead.erase(uid);
    }
    return token;
}

OJson calendarFeedOf(DemoOffice &office, const std::string &base, long long uid, bool renew)
{
    OJson f;
    // Has to run before the read time is looked up, because making a new token erases it. A link
    // that was just renewed thus reports lastAccessedAt as null.
    f["url"] = base + "/ical/" + calendarFeedToken(office, uid, renew) + ".ics";
    f["createdAt"] = isoNow();
    const auto read = office.feedLastRead.find(uid);
    f["lastAccessedAt"] = read == office.feedLastRead.end() ? OJson() : OJson(read->second);
    return f;
}

// Everything on one person's calendar between two moments, earliest first.
std::vector<OJson> calendarEventsOf(DemoOffice &office, long long owner, const QDateTime &from, const QDateTime &to)
{
    std::vector<OJson> events;
    // Both ends count as inside. A time that does not parse is outside, so records without a
    // usable date never reach the calendar.
    const auto inRange = [&](const OJson &v) {
        const QDateTime t = parseIso(v);
        return t.isValid() && t >= from && t <= to;
    };
    for (const auto &h : office.hearings) {
        if (!hearingOnCalendarOf(h, owner) || !inRange(h["scheduledAt"]))
            continue;
        OJson e = calendarEventOf("Durusma", h["id"], calendarText(h["title"]), h["scheduledAt"]);
        e["location"] = h["location"];
        e["caseId"] = h["caseId"];
        e["caseFileNumber"] = h["caseFileNumber"];
        e["clientName"] = h["clientName"];
        static const std::map<std::string, std::string> labels = {
            {"Planlandi", "Planlandı"}, {"Yapildi", "Yapıldı"}, {"Ertelendi", "Ertelendi"}, {"Iptal", "İptal"}};
        const std::string status = calendarText(h["status"]);
        // A status that is not in the table gives a null label instead of an exception from at().
        e["statusLabel"] = labels.count(status) ? OJson(labels.at(status)) : OJson();
        e["fromCourtSync"] = h["source"] == "UyapAktarim";
        events.push_back(e);
    }
    for (const auto &w : office.workItems) {
        // Selects by the person the work is assigned to and by its due time. Cancelled work is
        // left out altogether.
        if (w["assignedTo"]["id"] != owner || !inRange(w["dueAt"]) || w["status"] == "Iptal")
            continue;
        OJson e = calendarEventOf("IsTeslimi", w["id"], calendarText(w["title"]), w["dueAt"]);
        e["caseId"] = w["caseId"];
        e["caseFileNumber"] = w["caseFileNumber"];
        e["clientName"] = w["clientName"];
        // delivered and waiting for approval: late no longer on the calendar of the one who did it
        e["isOverdue"] = w["status"] != "Incelemede" && workListItemOf(w)["isOverdue"] == true;
        events.push_back(e);
    }
    // Appointments were stored in the event shape by the entries route, so they need no
    // conversion, only publicView.
    for (const auto &c : office.calendarEntries)
        if (c["_ownerId"] == owner && inRange(c["startsAt"]))
            events.push_back(publicView(c));
    // Compares the times as text, which matches their order in time only while all sources write
    // the same ISO form. The sort is stable, so at equal times hearings come before work items and
    // those before appointments.
    std::stable_sort(events.begin(), events.end(), [](const OJson &a, const OJson &b) {
        return a["startsAt"].get<std::string>() < b["startsAt"].get<std::string>();
    });
    return events;
}

// ---- iCalendar text

std::string icsEscape(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == ';' || c == ',')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

// One content line, folded at 75 octets without splitting a UTF-8 sequence.
void icsLine(std::string &out, const std::string &line)
{
    // The first piece may hold 75 octets and later ones 74, so 200 ASCII characters are split into
    // 75, 74 and 51.
    size_t start = 0, width = 75;
    while (line.size() - start > width) {
        size_t cut = start + width;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to its
        // first byte. If a two-byte letter takes octets 75 and 76, the line ends after 74 and the
        // letter opens the next one.
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.substr(start, cut - start) + "\r\n ";
        start = cut;
        width = 74; // the leading space of a continuation counts
    }
    out += line.substr(start) + "\r\n";
}

// The quoted T and Z are literal characters, so the conversion to UTC must come first for the Z to
// be true: 12:30 at +03:00 is written as T093000Z.
std::string icsUtc(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toStdString();
}

std::string icsFeed(const std::vector<OJson> &events, const std::string &ownerName)
{
    std::string out;
    icsLine(out, "BEGIN:VCALENDAR");
    icsLine(out, "VERSION:2.0");
    icsLine(out, "PRODID:-//Kovnel//Takvim//TR");
    icsLine(out, "CALSCALE:GREGORIAN");
    icsLine(out, "METHOD:PUBLISH");
    icsLine(out, "X-WR-CALNAME:" + icsEscape("Kovnel · " + ownerName));
    const std::string stamp = icsUtc(QDateTime::currentDateTimeUtc());
    for (const auto &e : events) {
        const QDateTime start = parseIso(e["startsAt"]);
        if (!start.isValid())
            continue;
        const std::string source = calendarText(e["source"]);
        icsLine(out, "BEGIN:VEVENT");
        // Source and id together keep the UID the same on each read, so a calendar program updates
        // an event instead of adding it again. The source is needed because a hearing and a work
        // item could share a number.
        icsLine(out, "UID:" + source + "-" + e["sourceId"].dump() + "@kovnel");
        icsLine(out, "DTSTAMP:" + stamp);
        if (e.value("isAllDay", false)) {
            // The day is taken in the server's local time. Midnight at +03:00 is 21:00 UTC on the
            // day before, so the UTC date would be one day early.
            const QDate day = start.toLocalTime().date();
            icsLine(out, "DTSTART;VALUE=DATE:" + day.toString(QStringLiteral("yyyyMMdd")).toStdString());
            // DTEND is exclusive in iCalendar, so a one-day event ends on the following date.
            icsLine(out, "DTEND;VALUE=DATE:" + day.addDays(1).toString(QStringLiteral("yyyyMMdd")).toStdString());
        } else {
            const QDateTime end = parseIso(e["endsAt"]);
            icsLine(out, "DTSTART:" + icsUtc(start));
            // Without a valid end later than the start, the event lasts one hour. That covers
            // hearings and work items, whose endsAt stays null, and appointments entered with
            // equal start and end.
            icsLine(out, "DTEND:" + icsUtc(end.isValid() && end > start ? end : start.addSecs(3600)));
        }
        const char *kind = source == "Durusma" ? "Duruşma" : source == "IsTeslimi" ? "İş teslimi" : "Randevu";
        icsLine(out, "SUMMARY:" + icsEscape(std::string(kind) + ": " + calendarText(e["title"])));
        if (e["location"].is_string())
            icsLine(out, "LOCATION:" + icsEscape(calendarText(e["location"])));
        // Collects file number and client on one line, separated by a dot, with the description
        // below. A separator is added only when something precedes it. The line break is a real
        // one here and is escaped with the rest when written.
        std::string about;
        for (const char *key : {"caseFileNumber", "clientName"})
            if (e[key].is_string())
                about += (about.empty() ? "" : " · ") + calendarText(e[key]);
        if (e["description"].is_string())
            about += (about.empty() ? "" : "\n") + calendarText(e["description"]);
        if (!about.empty())
            icsLine(out, "DESCRIPTION:" + icsEscape(about));
        icsLine(out, "END:VEVENT");
    }
    icsLine(out, "END:VCALENDAR");
    return out;
}

} // namespace

void installCalendarRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    srv.Get("/api/calendar", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res);
        if (!me)
            return;
        const QDateTime from = parseIso(param(req, "from"));
        const QDateTime to = parseIso(param(req, "to"));
        // Equal ends are accepted and select a single moment.
        if (!from.isValid() || !to.isValid() || to < from)
            return sendTitle(res, 400, "Tarih aralığı geçersiz.");
        const long long uid = userId(*me);
        const long long owner = longParam(req, "ownerId").value_or(uid);
        answerLocked(server, res, 200, [&](DemoOffice &office, OJson &out) -> Refused {
            if (!office.accountById(owner))
                return refuse(404, "Kullanıcı bulunamadı.");
            // Three things open a calendar: it is one's own, the oversight.read permission, or a
            // share from its owner. For reading, any share will do, whatever its canEdit says.
            bool allowed = owner == uid || can(*me, "oversight.read");
            for (const auto &s : office.calendarShares)
                allowed = allowed || (s["owner"]["id"] == owner && s["viewer"]["id"] == uid);
            if (!allowed)
                return refuse(403, "Bu takvimi görme yetkiniz yok.");
            out["from"] = normaliseIso(param(req, "from"));
            out["to"] = normaliseIso(param(req, "to"));
            out["owner"] = office.userSummary(owner);
            out["events"] = OJson(calendarEventsOf(office, owner, from, to));
            return {};
        });
    });

    srv.Post("/api/calendar/entries", withBody(server, "", [&server](const Req &, Res &res, const Account &me, const OJson &body) {
        const std::string title = text(body, "title");
        const std::string starts = normaliseIso(text(body, "startsAt"));
        if (trimmedEmpty(title))
            return sendTitle(res, 400, "Başlık boş olamaz.");
        if (starts.empty())
            return sendTitle(res, 400, "Başlangıç zamanı geçersiz.");
        const std::string ends = normaliseIso(text(body, "endsAt"));
        // A text comparison, so it relies on normaliseIso bringing both times to one form. An end
        // equal to the start is allowed.
        if (!ends.empty() && ends < starts)
            return sendTitle(res, 400, "Bitiş, başlangıçtan önce olamaz.");
        const long long uid = userId(me);
        const long long owner = optLong(body, "ownerId").value_or(uid);
        answerLocked(server, res, 201, [&](DemoOffice &office, OJson &out) -> Refused {
            if (!office.accountById(owner))
                return refuse(400, "Takvim sahibi bulunamadı.");
            // Stricter than reading: oversight.read does not help here, and a share counts only
            // with canEdit set.
            bool allowed = owner == uid;
            for (const auto &s : office.calendarShares)
                allowed = allowed || (s["owner"]["id"] == owner && s["viewer"]["id"] == uid && s["canEdit"] == true);
            if (!allowed)
                return refuse(403, "Bu takvime kayıt ekleme yetkiniz yok.");
            OJson *k = nullptr;
            // Without a caseId k stays null and the entry has no case, while an id that is not
            // found is refused. The assignment inside the condition runs only when an id was sent.
            if (const auto caseId = optLong(body, "caseId"); caseId && !(k = office.caseById(*caseId)))
                return refuse(400, "Dosya bulunamadı.");
            // All refusals come before this point, so a rejected request neither uses up an id nor
            // stores anything.
            OJson e = calendarEventOf("Randevu", office.nextId++, title, starts);
            e["description"] = optText(body, "description");
            e["kind"] = text(body, "kind");
            e["endsAt"] = ends.empty() ? OJson() : OJson(ends);
            e["isAllDay"] = body.value("isAllDay", false);
            e["location"] = optText(body, "location");
            e["owner"] = office.userSummary(owner);
            e["caseId"] = k ? (*k)["id"] : OJson();
            e["caseFileNumber"] = k ? (*k)["fileNumber"] : OJson();
            e["clientName"] = k ? (*k)["clientName"] : OJson();
            // The client is considered only when no case was given, as a case brings its own
            // client name. An unknown client id is not refused; the name just stays null.
            if (const auto clientId = optLong(body, "clientId"); !k && clientId)
                if (OJson *c = office.clientById(*clientId))
                    e["clientName"] = (*c)["fullName"];
            // calendarEventsOf picks entries by this key, so an entry stored without it would show
            // on nobody's calendar.
            e["_ownerId"] = owner;
            office.calendarEntries.push_back(e);
            out = publicView(e);
            return {};
        });
    }));

    // Reading the feed link and renewing it answer alike. The link points at this server, so a
    // calendar program on this machine can subscribe to it.
    const auto feed = [&server](bool rotate) {
        return [&server, rotate](const Req &req, Res &res) {
            const auto me = server.authorize(req, res);
            if (!me)
                return;
            OJson out;
            const std::string base = server.baseUrl();
            server.withOffice([&](DemoOffice &office) { out = calendarFeedOf(office, base, userId(*me), rotate); });
            sendJson(res, 200, out);
        };
    };
    srv.Get("/api/calendar/feed", feed(false));
    srv.Post("/api/calendar/feed/rotate", feed(true));

    // The feed: the token is the only key. Thirty days back and half a year ahead.
    srv.Get(R"(/ical/([0-9a-f]{32})\.ics)", [&server](const Req &req, Res &res) {
        const std::string token = req.matches[1].str();
        std::optional<std::string> body;
        server.withOffice([&](DemoOffice &office) {
            for (const auto &[uid, t] : office.feedTokens) {
                if (t != token)
                    continue;
                const QDateTime now = QDateTime::currentDateTimeUtc();
                const OJson owner = office.userSummary(uid);
                // The window moves with each request: 30 days back and 183 ahead of the current
                // moment.
                body = icsFeed(calendarEventsOf(office, uid, now.addDays(-30), now.addDays(183)),
                               owner.is_object() ? calendarText(owner["fullName"]) : std::string());
                // Noted only when a token matched; the feed routes report it to the owner as
                // lastAccessedAt.
                office.feedLastRead[uid] = isoNow();
                return;
            }
        });
        if (!body) {
            res.status = 404;
            res.set_content("Takvim bulunamadı.", "text/plain; charset=utf-8");
            return;
        }
        res.status = 200;
        res.set_content(*body, "text/calendar; charset=utf-8");
    });

    srv.Get("/api/calendar/sharing", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res);
        if (!me)
            return;
        OJson out;
        out["sharedByMe"] = OJson::array();
        out["sharedWithMe"] = OJson::array();
        server.withOffice([&](DemoOffice &office) {
            for (const auto &s : office.calendarShares) {
                if (s["owner"]["id"] == userId(*me))
                    out["sharedByMe"].push_back(s);
                if (s["viewer"]["id"] == userId(*me))
                    out["sharedWithMe"].push_back(s);
            }
        });
        sendJson(res, 200, out);
    });

    srv.Post("/api/calendar/sharing", withBody(server, "", [&server](const Req &, Res &res, const Account &me, const OJson &body) {
        const auto viewer = optLong(body, "viewerId");
        const long long uid = userId(me);
        if (!viewer)
            return sendTitle(res, 400, "Paylaşılacak kişi seçilmedi.");
        if (*viewer == uid)
            return sendTitle(res, 400, "Takviminizi kendinizle paylaşamazsınız.");
        const bool canEdit = body.value("canEdit", false);
        // Stays false when the viewer does not exist, which lets the 400 be sent after the
        // callback instead of from inside it.
        bool found = false;
        OJson out;
        server.withOffice([&](DemoOffice &office) {
            if (!office.accountById(*viewer))
                return;
            found = true;
            // There is one share per owner and viewer. Sharing again only changes canEdit and
            // keeps the id and creation time, and it is answered with 201 like a new share.
            for (auto &s : office.calendarShares)
                if (s["owner"]["id"] == uid && s["viewer"]["id"] == *viewer) {
                    s["canEdit"] = canEdit;
                    out = s;
                    return;
                }
            OJson s;
            s["id"] = office.nextId++;
            s["owner"] = office.userSummary(uid);
            s["viewer"] = office.userSummary(*viewer);
            s["canEdit"] = canEdit;
            s["createdAt"] = isoNow();
            office.calendarShares.push_back(s);
            out = s;
        });
        if (!found)
            return sendTitle(res, 400, "Paylaşılacak kişi bulunamadı.");
        sendJson(res, 201, out);
    }));

    // A share is addressed by its viewer: the signed-in owner stops sharing with that person.
    srv.Delete(R"(/api/calendar/sharing/(\d+))", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res);
        if (!me)
            return;
        const long long viewer = pathId(req);
        answerChanged(server, res, "Paylaşım bulunamadı.", [&](DemoOffice &office) {
            // erase_if returns how many shares were removed, so the result is true only if one
            // existed. Matching on the signed-in owner keeps shares made by other people
            // untouched.
            return std::erase_if(office.calendarShares, [&](const OJson &s) {
                return s["owner"]["id"] == userId(*me) && s["viewer"]["id"] == viewer;
            }) > 0;
        });
    });
}

} // namespace kovnel::fake

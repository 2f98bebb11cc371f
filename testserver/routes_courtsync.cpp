/*
 * Takes in court files, their steps and hearings from a portal upload or an imported file, and
 * serves the resulting events, links, runs and bridge accounts. Both ways in reduce their rows to
 * a court and a file number, which takeFile counts and matches to an office case; addEvent then
 * stores the news, recordRun logs the run and resultJson forms the answer. The state lives in
 * office.courtSync and is reached inside withOffice. Its sets of known files and movements keep a
 * repeated upload from creating the same events twice.
 */
#include "testserver/demo_courtsync.h"
#include "testserver/route_helpers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <set>

namespace kovnel::fake {

using namespace routes;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

// The limit itself is still accepted: 33,554,432 bytes pass and one more is refused.
constexpr size_t kMaxImportBytes = 32u * 1024 * 1024;
// Limits only the warning texts; unmatchedFiles goes on counting beyond it.
constexpr size_t kMaxWarnings = 20;

std::string lowerAscii(std::string s)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // UTF-8 bytes above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// A field of a portal row by any of the given keys, compared without case; numbers count as
// their text. Empty when none holds a value.
std::string field(const OJson &row, std::initializer_list<const char *> keys)
{
    if (!row.is_object())
        return {};
    // The order of the keys is their priority: the first wanted key that holds a value wins,
    // wherever it stands in the row. An empty string, null or a fraction does not count, and the
    // search goes on. With the keys "esasNo" and "dosyaNo", a row of {"dosyaNo": 15, "esasNo": ""}
    // gives "15".
    for (const char *wanted : keys) {
        const std::string key = lowerAscii(wanted);
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (lowerAscii(it.key()) != key)
                continue;
            if (it->is_string() && !it->get<std::string>().empty())
                return it->get<std::string>();
            if (it->is_number_integer())
                return std::to_string(it->get<long long>());
        }
    }
    return {};
}

// The rows of a portal answer, whatever wrapper they came in.
void rowsOf(const OJson &value, std::vector<OJson> &out)
{
    // Arrays are walked recursively, so nested lists come out flat. Plain values and null add
    // nothing, which means an unexpected answer gives no rows instead of an error.
    if (value.is_array()) {
        for (const auto &element : value)
            rowsOf(element, out);
    } else if (value.is_object()) {
        // The first of these keys that holds an array marks the object as a wrapper: its elements
        // are taken and its other fields dropped. {"data": [{...}, {...}]} gives two rows, and
        // {"data": []} gives none. An object without such an array is a row itself.
        for (const char *key : {"rows", "data", "list", "items"}) {
            auto it = value.find(key);
            if (it != value.end() && it->is_array())
                return rowsOf(*it, out);
        }
        out.push_back(value);
    }
}

std::string fileNumberOf(const OJson &row)
{
    std::string number = field(row, {"esasNo", "dosyaNo"});
    // Falls back to the year and the sequence number, so 2024 and 15 become "2024/15". If just one
    // is known the slash stays, as in "2024/"; if both are missing the result is empty.
    if (number.empty()) {
        const std::string year = field(row, {"dosyaYil"});
        const std::string seq = field(row, {"dosyaSira"});
        if (!year.empty() || !seq.empty())
            number = year + "/" + seq;
    }
    return number;
}

std::string courtOf(const OJson &row) { return field(row, {"birimAdi", "yerelBirimAd", "mahkeme", "birim"}); }

// The counts of one run. A handler creates it inside withOffice, takeFile and the handler fill it,
// and the run record and the answer are both written from it.
struct Tally {
    int filesSeen = 0, eventsCreated = 0, eventsUpdated = 0, hearingsCreated = 0, hearingsUpdated = 0,
        unmatchedFiles = 0;
    std::vector<std::string> warnings;

    void warn(const std::string &text)
    {
        if (warnings.size() < kMaxWarnings)
            warnings.push_back(text);
    }
};

// Returns a copy of the case, or null when no case has the id; callers test the result with
// is_object before reading from it.
OJson linkedCase(const DemoOffice &office, long long id)
{
    for (const auto &k : office.cases)
        if (k["id"] == id)
            return k;
    return OJson();
}

// A new event at the head of the list, filled from the case it belongs to (if any).
OJson &addEvent(DemoOffice &office, CourtSyncDemo &d, const char *type, const std::string &title,
                const std::string &body, long long caseId, const std::string &court, const std::string &number)
{
    // The fields that do not apply are set to null so that events share one set of keys. The
    // hearing branch of the portal route fills scheduledAt and location afterwards through the
    // returned reference.
    OJson e;
    e["id"] = d.nextEventId++;
    e["type"] = type;
    e["title"] = title;
    e["body"] = body.empty() ? OJson() : OJson(body);
    e["occurredAt"] = isoFromNow(0);
    e["scheduledAt"] = OJson();
    e["location"] = OJson();
    e["deliveredAt"] = OJson();
    e["tebligatStatus"] = OJson();
    // Must be a boolean from the start, as the routes below read it with get<bool>() and no type
    // check.
    e["isSeen"] = false;
    // A caseId of 0 stands for no case and is stored as null, which the onlyUnmatched filter and
    // the linking route look for. The case's number, title and client name are copied in as they
    // are now.
    const OJson k = caseId ? linkedCase(office, caseId) : OJson();
    e["caseId"] = caseId ? OJson(caseId) : OJson();
    e["caseFileNumber"] = k.is_object() ? k["fileNumber"] : OJson();
    e["caseTitle"] = k.is_object() ? k["title"] : OJson();
    e["courtName"] = court.empty() ? OJson() : OJson(court);
    e["courtFileNumber"] = number.empty() ? OJson() : OJson(number);
    e["hearingId"] = OJson();
    e["documentId"] = OJson();
    e["barcode"] = OJson();
    e["senderUnit"] = court.empty() ? OJson() : OJson(court);
    e["clientName"] = k.is_object() ? k["clientName"] : OJson();
    e["createdAt"] = isoFromNow(0);
    // Inserting at the front keeps the newest event first. The reference returned is to that first
    // element, so finish with it before the next event is added.
    d.events.insert(d.events.begin(), e);
    return d.events.front();
}

// Counts a court file in and reports its case (0 when the office has none for it).
long long takeFile(DemoOffice &office, CourtSyncDemo &d, Tally &t, const std::string &court, const std::string &number,
                   bool createEventWhenNew)
{
    // Counts each row, so a file listed twice in one upload is seen twice, and its second row
    // counts as an update.
    ++t.filesSeen;
    const long long caseId = d.matchCase(office, court, number);
    // An unmatched file is not rejected: it is counted, warned about and still gets its event,
    // only without a case, so that it can be linked by hand later.
    if (!caseId) {
        ++t.unmatchedFiles;
        t.warn("Eşleşmeyen dosya: " + (court.empty() ? std::string("birimi bilinmiyor") : court) + " " + number);
    }
    // insert reports whether the key was new, which makes the test and the marking one step. The
    // number is normalised but the court's name is taken as it stands, so another spelling of the
    // court makes another file.
    const bool fresh = d.knownFiles.insert(court + "|" + normalizeFileNumber(number)).second;
    // There are three outcomes. A new file gets an event if the caller wants one, and a known file
    // only raises eventsUpdated while its events stay untouched. A new file whose caller passes
    // false changes neither count, because that caller adds events for the steps itself.
    if (fresh && createEventWhenNew) {
        addEvent(office, d, "DosyaDurumu", "Dosya UYAP'tan alındı", "Dosya ilk kez aktarıldı.", caseId, court, number);
        ++t.eventsCreated;
    } else if (!fresh) {
        ++t.eventsUpdated;
    }
    return caseId;
}

// The counts of a run, in the order the answers list them.
void putTally(OJson &r, const Tally &t)
{
    r["filesSeen"] = t.filesSeen;
    r["eventsCreated"] = t.eventsCreated;
    r["eventsUpdated"] = t.eventsUpdated;
    r["hearingsCreated"] = t.hearingsCreated;
    r["hearingsUpdated"] = t.hearingsUpdated;
    r["unmatchedFiles"] = t.unmatchedFiles;
}

// runId comes from recordRun, so the run has to be recorded first. The status passed in should
// follow the same rule recordRun applies: "KismenBasarili" as soon as one file is unmatched.
// Unlike the run record, this answer also carries the warnings.
OJson resultJson(const Tally &t, long long runId, const char *status)
{
    OJson r;
    r["runId"] = runId;
    r["status"] = status;
    putTally(r, t);
    r["warnings"] = t.warnings;
    r["errorMessage"] = OJson();
    return r;
}

long long recordRun(const DemoOffice &office, CourtSyncDemo &d, const char *provider, const Tally &t,
                    const std::string &source, long long userId)
{
    OJson r;
    r["id"] = d.nextRunId++;
    r["provider"] = provider;
    r["status"] = t.unmatchedFiles ? "KismenBasarili" : "Basarili";
    r["startedAt"] = isoFromNow(0);
    r["finishedAt"] = isoFromNow(0);
    putTally(r, t);
    r["errorMessage"] = OJson();
    r["sourceInfo"] = source;
    r["triggeredBy"] = office.userSummary(userId);
    // Runs are kept newest first; the status route relies on this when it takes the first ten.
    d.runs.insert(d.runs.begin(), r);
    d.lastSyncAt = isoFromNow(0);
    return r["id"].get<long long>();
}

// "15.03.2025 10:30" (the portal's form) as ISO 8601 in Turkish time; null when it is not one.
OJson portalTime(const std::string &text)
{
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
    // Three numbers are enough, since a date may come without a time. Hour and minute then keep
    // their zeros, and "15.03.2025" becomes "2025-03-15T00:00:00+03:00".
    if (std::sscanf(text.c_str(), "%d.%d.%d %d:%d", &day, &month, &year, &hour, &minute) < 3 || day < 1 || month < 1 ||
        year < 2000)
        return OJson();
    // Large enough even if the five numbers each print as an eleven-character int: 55 characters,
    // 13 fixed ones and the terminator make 69.
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:00+03:00", year, month, day, hour, minute);
    return OJson(std::string(buffer));
}

// Accepts a key that is missing, null or a string, and rejects other types, so the linking route
// can copy the value without a further check.
bool optionalText(const OJson &body, const char *key)
{
    auto it = body.find(key);
    return it == body.end() || it->is_null() || it->is_string();
}

// Only the exact text "true" switches a flag on; "1" or "True" leave it off.
bool queryFlag(const httplib::Request &req, const char *name)
{
    return req.has_param(name) && req.get_param_value(name) == "true";
}

// Hands out only the account part of each bridge. The full token sits beside it in the bridge and
// leaves the server only in the answers that create or rotate it.
OJson accountList(const CourtSyncDemo &d)
{
    OJson out = OJson::array();
    for (const auto &b : d.bridges)
        out.push_back(b.account);
    return out;
}

} // namespace

void installCourtSyncRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    srv.Get("/api/court-sync/uyap-portal/izin", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res, "courtSync.read"))
            return;
        OJson out;
        server.withOffice([&](DemoOffice &office) {
            // The settings are only reported here; the upload route looks at portalOpen again by
            // itself, since it may have changed in between.
            const CourtSyncDemo &d = *office.courtSync;
            out["acik"] = d.portalOpen;
            out["enAzSaniye"] = d.enAzSaniye;
            out["enCokSaniye"] = d.enCokSaniye;
            out["dakikadaEnCok"] = d.dakikadaEnCok;
        });
        sendJson(res, 200, out);
    });

    srv.Post("/api/court-sync/uyap-portal", withBody(server, "courtSync.read", [&server](const Req &, Res &res, const Account &account, const OJson &body) {
        const OJson &files = body["dosyalar"];
        const OJson &hearings = body["durusmalar"];
        if (!body["kaynak"].is_string() || !files.is_array() || !hearings.is_array())
            return sendTitle(res, 400, "Gönderilen bilgiler geçersiz.");
        // The rows are all checked before any state is touched, so one bad entry refuses the
        // upload without leaving half of it stored.
        for (const auto &item : files)
            if (!item.is_object() || !item.contains("satir") || !item["satir"].is_object())
                return sendTitle(res, 400, "Her dosya kaydında \"satir\" bulunmalı.");
        const long long userId = account.user["id"].get<long long>();
        OJson out;
        const bool open = server.withOffice([&](DemoOffice &office) {
            CourtSyncDemo &d = *office.courtSync;
            // Returning false here leaves the state unchanged and becomes the 503 after the
            // callback.
            if (!d.portalOpen)
                return false;
            Tally t;
            for (const auto &item : files) {
                const OJson &row = item["satir"];
                const std::string court = courtOf(row);
                const std::string number = fileNumberOf(row);
                // A file sent with its steps gets one event for each new step, so takeFile is told
                // not to add the general one. A file without steps gets that single event the
                // first time it is seen.
                const long long caseId = takeFile(office, d, t, court, number, !item.contains("safahat"));
                if (!item.contains("safahat"))
                    continue;
                std::vector<OJson> steps;
                rowsOf(item["safahat"], steps);
                for (const auto &step : steps) {
                    // A step is recognised by its complete JSON text together with its file.
                    // Sending the same step again adds nothing, but a step with any changed field
                    // counts as new.
                    const std::string key = court + "|" + normalizeFileNumber(number) + "|" + step.dump();
                    if (!d.knownMovements.insert(key).second)
                        continue;
                    // Prefers the kind of step, then its name, then the description, which may
                    // therefore appear both as title and as body. A step with none of them gets
                    // the fixed text below.
                    std::string title = field(step, {"islemTuru", "islemAdi", "aciklama"});
                    if (title.empty())
                        title = "Dosyada yeni işlem";
                    addEvent(office, d, "Islem", title, field(step, {"aciklama", "detay"}), caseId, court, number);
                    ++t.eventsCreated;
                }
            }
            std::vector<OJson> hearingRows;
            rowsOf(hearings, hearingRows);
            for (const auto &row : hearingRows) {
                const std::string court = courtOf(row);
                const std::string number = fileNumberOf(row);
                const std::string when = field(row, {"durusmaTarihi", "tarih", "durusmaTarihSaat"});
                // The prefix keeps hearings apart from steps, which share the set. The time is
                // part of the key, so a hearing moved to another day becomes a new event, while
                // the same row sent again only raises hearingsUpdated.
                const std::string key = "durusma|" + court + "|" + normalizeFileNumber(number) + "|" + when;
                if (!d.knownMovements.insert(key).second) {
                    ++t.hearingsUpdated;
                    continue;
                }
                // Asks matchCase directly and not through takeFile, so a hearing row does not
                // raise filesSeen or unmatchedFiles and cannot turn the run into "KismenBasarili".
                const long long caseId = d.matchCase(office, court, number);
                OJson &e = addEvent(office, d, "Durusma", "Duruşma günü verildi", "UYAP duruşma listesinden alındı.",
                                    caseId, court, number);
                // A time that portalTime cannot read leaves scheduledAt null; the event is still
                // kept.
                e["scheduledAt"] = portalTime(when);
                e["location"] = field(row, {"salon", "yer"}).empty() ? OJson() : OJson(field(row, {"salon", "yer"}));
                ++t.hearingsCreated;
            }
            const long long runId = recordRun(office, d, "UygulamaIci", t, body["kaynak"].get<std::string>(), userId);
            out = resultJson(t, runId, t.unmatchedFiles ? "KismenBasarili" : "Basarili");
            return true;
        });
        if (!open)
            return sendTitle(res, 503, "UYAP aktarımı şu an kapalı.");
        sendJson(res, 200, out);
    }));

    srv.Post("/api/court-sync/import", [&server](const httplib::Request &req, httplib::Response &res) {
        const auto account = server.authorize(req, res, "courtSync.manage");
        if (!account)
            return;
        if (!req.has_file("file"))
            return sendTitle(res, 400, "Yüklenecek dosya bulunamadı.");
        const auto file = req.get_file_value("file");
        const std::string name = lowerAscii(file.filename);
        // The name must be longer than the ending, so a file called just ".csv" is refused; the
        // same test keeps the subtraction from wrapping below zero.
        const auto endsWith = [&name](const std::string &ext) {
            return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
        };
        if (!endsWith(".csv") && !endsWith(".json") && !endsWith(".txt"))
            return sendTitle(res, 415, "Bu dosya türü desteklenmiyor; CSV, JSON ya da TXT yükleyin.");
        if (file.content.size() > kMaxImportBytes)
            return sendTitle(res, 413, "Dosya 32 MB sınırını aşıyor.");
        // A zero byte marks content that is not plain text, such as a binary file with a changed
        // ending. UTF-16 text is caught as well, since its ASCII letters carry a zero byte.
        if (file.content.find('\0') != std::string::npos)
            return sendTitle(res, 400, "Döküm bir metin dosyası değil; UYAP'tan indirdiğiniz CSV, JSON ya da TXT dosyasını seçin.");

        // Each court file as (court, number).
        std::vector<std::pair<std::string, std::string>> rows;
        if (endsWith(".json")) {
            try {
                std::vector<OJson> parsed;
                // parse throws on malformed text and the catch turns that into a 400, before
                // anything has been stored.
                rowsOf(OJson::parse(file.content), parsed);
                for (const auto &row : parsed)
                    rows.emplace_back(courtOf(row), fileNumberOf(row));
            } catch (const std::exception &) {
                return sendTitle(res, 400, "JSON dökümü okunamadı.");
            }
        } else {
            size_t start = 0;
            // Stays true up to the first line that is not blank; only that line may be dropped as
            // a header, such as "Mahkeme;Esas No". A later line containing "esas" is kept as data.
            bool first = true;
            // With the length set to the end for the last line, start becomes size + 1 and the
            // loop stops. For "a\nb" start takes the values 0, 2 and 4. A final newline only
            // yields an empty line, which is skipped as blank.
            while (start <= file.content.size()) {
                size_t end = file.content.find('\n', start);
                if (end == std::string::npos)
                    end = file.content.size();
                std::string line = file.content.substr(start, end - start);
                start = end + 1;
                // Files with Windows line ends leave a "\r" behind, which would otherwise become
                // part of the last column.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line.find_first_not_of(" \t") == std::string::npos)
                    continue;
                // Chosen for each line, semicolon before tab before comma, so a comma in a court's
                // name does no harm when a semicolon separates the columns.
                const char separator = line.find(';') != std::string::npos ? ';' : (line.find('\t') != std::string::npos ? '\t' : ',');
                const size_t cut = line.find(separator);
                // The first column is the court and the second the number; further ones are
                // dropped, so "A;2024/15;x" gives "A" and "2024/15". A line without a separator is
                // taken as a number with no court.
                std::string court = cut == std::string::npos ? std::string() : line.substr(0, cut);
                std::string rest = cut == std::string::npos ? line : line.substr(cut + 1);
                const size_t cut2 = rest.find(separator);
                std::string number = cut2 == std::string::npos ? rest : rest.substr(0, cut2);
                // A header line names its columns instead of a court file.
                if (first && number.size() < 256 && lowerTr(number).find("esas") != std::string::npos) {
                    first = false;
                    continue;
                }
                first = false;
                rows.emplace_back(court, number);
            }
        }
        if (rows.empty())
            return sendTitle(res, 400, "Dökümde okunabilir dosya satırı yok.");
        const long long userId = account->user["id"].get<long long>();
        OJson out;
        server.withOffice([&](DemoOffice &office) {
            CourtSyncDemo &d = *office.courtSync;
            Tally t;
            // An import carries no steps, so each file that is new gets the general event.
            for (const auto &[court, number] : rows)
                takeFile(office, d, t, court, number, true);
            const long long runId = recordRun(office, d, "DosyaAktarim", t, file.filename, userId);
            out = resultJson(t, runId, t.unmatchedFiles ? "KismenBasarili" : "Basarili");
        });
        sendJson(res, 200, out);
    });

    srv.Get("/api/court-events", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res, "courtSync.read"))
            return;
        const bool byCase = req.has_param("caseId");
        // An unreadable caseId becomes -1 while byCase stays true, so the filter still applies and
        // the answer does not widen to all events.
        const long long caseId = intParam(req, "caseId", -1);
        const std::string type = req.has_param("type") ? req.get_param_value("type") : "";
        const bool onlyUnseen = queryFlag(req, "onlyUnseen");
        const bool onlyUnmatched = queryFlag(req, "onlyUnmatched");
        // Lowered once here, because contains lowers only the field it looks at.
        const std::string search = req.has_param("search") ? lowerTr(req.get_param_value("search")) : "";
        std::vector<OJson> rows;
        server.withOffice([&](DemoOffice &office) {
            for (const auto &e : office.courtSync->events) {
                // An event without a case holds null, which differs from any number, so it drops
                // out when a case is asked for.
                if (byCase && e["caseId"] != caseId)
                    continue;
                if (!type.empty() && e["type"] != type)
                    continue;
                if (onlyUnseen && e["isSeen"].get<bool>())
                    continue;
                if (onlyUnmatched && !e["caseId"].is_null())
                    continue;
                if (!search.empty() && !contains(e, "title", search) && !contains(e, "courtFileNumber", search) &&
                    !contains(e, "caseTitle", search) && !contains(e, "courtName", search))
                    continue;
                rows.push_back(e);
            }
        });
        sendJson(res, 200, paged(rows, req, 30));
    });

    srv.Post(R"(/api/court-events/(\d+)/seen)", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res, "courtSync.read"))
            return;
        const long long id = std::stoll(req.matches[1].str());
        const bool found = server.withOffice([&](DemoOffice &office) {
            // The lookup and the change happen in one callback. Marking an event that is already
            // seen succeeds again with 204.
            OJson *e = office.courtSync->event(id);
            if (e)
                (*e)["isSeen"] = true;
            return e != nullptr;
        });
        if (!found)
            return sendTitle(res, 404, "Hareket bulunamadı.");
        res.status = 204;
    });

    srv.Post("/api/court-events/seen-all", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res, "courtSync.read"))
            return;
        const bool byCase = req.has_param("caseId");
        const long long caseId = intParam(req, "caseId", -1);
        int marked = 0;
        server.withOffice([&](DemoOffice &office) {
            for (auto &e : office.courtSync->events) {
                // Events already seen are passed over, so marked tells how many really changed and
                // a second call answers 0.
                if ((byCase && e["caseId"] != caseId) || e["isSeen"].get<bool>())
                    continue;
                e["isSeen"] = true;
                ++marked;
            }
        });
        OJson out;
        out["marked"] = marked;
        sendJson(res, 200, out);
    });

    srv.Get("/api/court-sync/links", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res, "courtSync.read"))
            return;
        // Starts as an array so that an office without links answers [] and not null.
        OJson out = OJson::array();
        server.withOffice([&](DemoOffice &office) {
            for (const auto &l : office.courtSync->links)
                out.push_back(l);
        });
        sendJson(res, 200, out);
    });

    srv.Post("/api/court-sync/links", withBody(server, "courtSync.manage", [&server](const Req &, Res &res, const Account &, const OJson &body) {
        const OJson &b = body;
        if (!b.contains("externalId") || !b["externalId"].is_string() || b["externalId"].get<std::string>().empty() ||
            !b.contains("caseId") || !b["caseId"].is_number_integer() || !optionalText(b, "courtName") ||
            !optionalText(b, "courtFileNumber"))
            return sendTitle(res, 400, "Gönderilen bilgiler geçersiz.");
        const long long caseId = b["caseId"].get<long long>();
        const std::string externalId = b["externalId"].get<std::string>();
        const OJson courtName = b.contains("courtName") ? b["courtName"] : OJson();
        const OJson courtFileNumber = b.contains("courtFileNumber") ? b["courtFileNumber"] : OJson();
        OJson link;
        const bool caseFound = server.withOffice([&](DemoOffice &office) {
            // The case is looked up before any link is touched, so an unknown id ends in 404 with
            // nothing stored.
            const OJson k = linkedCase(office, caseId);
            if (!k.is_object())
                return false;
            CourtSyncDemo &d = *office.courtSync;
            // externalId identifies a link: posting a known one updates that link and keeps its
            // id, and only an unknown one adds an entry.
            OJson *existing = nullptr;
            for (auto &l : d.links)
                if (l["externalId"] == externalId)
                    existing = &l;
            if (!existing) {
                OJson l;
                l["id"] = d.nextLinkId++;
                l["externalId"] = externalId;
                d.links.push_back(l);
                // Taken after push_back, since adding an element may move the others and leave an
                // earlier pointer dangling.
                existing = &d.links.back();
            }
            OJson &l = *existing;
            l["courtName"] = courtName;
            l["courtFileNumber"] = courtFileNumber;
            l["isManuallyLinked"] = true;
            l["lastSyncedAt"] = isoFromNow(0);
            l["caseId"] = caseId;
            l["caseFileNumber"] = k["fileNumber"];
            l["caseTitle"] = k["title"];
            l["clientName"] = k["clientName"];
            // The court file's events move to the case.
            int count = 0;
            for (auto &e : d.events) {
                // Builds court and number in the form externalId is expected to have, such as
                // "A|2024/15", with an empty part for null. The comparison is exact, so a
                // different spelling or spacing does not match.
                const std::string eventId = (e["courtName"].is_string() ? e["courtName"].get<std::string>() : "") + "|" +
                                            (e["courtFileNumber"].is_string() ? e["courtFileNumber"].get<std::string>() : "");
                // Only events that have no case yet are attached; one that already belongs to a
                // case keeps it.
                if (e["caseId"].is_null() && eventId == externalId) {
                    e["caseId"] = caseId;
                    e["caseFileNumber"] = k["fileNumber"];
                    e["caseTitle"] = k["title"];
                    e["clientName"] = k["clientName"];
                }
                // Tested after the assignment above, so that the events just attached are counted
                // too.
                if (e["caseId"] == caseId)
                    ++count;
            }
            l["eventCount"] = count;
            link = l;
            return true;
        });
        if (!caseFound)
            return sendTitle(res, 404, "Dosya bulunamadı.");
        sendJson(res, 200, link);
    }));

    srv.Get("/api/court-sync/status", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res, "courtSync.read"))
            return;
        OJson out;
        server.withOffice([&](DemoOffice &office) {
            const CourtSyncDemo &d = *office.courtSync;
            out["accounts"] = accountList(d);
            OJson runs = OJson::array();
            for (size_t i = 0; i < d.runs.size() && i < 10; ++i)
                runs.push_back(d.runs[i]);
            out["recentRuns"] = runs;
            int unseen = 0, pending = 0;
            for (const auto &e : d.events) {
                unseen += e["isSeen"].get<bool>() ? 0 : 1;
                pending += e["tebligatStatus"] == "Bekliyor" ? 1 : 0;
            }
            // A set, because several links may lead to one case: links to cases 4, 4 and 7 count
            // as two.
            std::set<long long> linked;
            for (const auto &l : d.links)
                linked.insert(l["caseId"].get<long long>());
            out["unseenEventCount"] = unseen;
            out["pendingTebligatCount"] = pending;
            out["linkedCaseCount"] = linked.size();
            out["lastSyncAt"] = d.lastSyncAt;
        });
        sendJson(res, 200, out);
    });

    srv.Get("/api/court-sync/accounts", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res, "courtSync.manage"))
            return;
        OJson out;
        server.withOffice([&](DemoOffice &office) { out = accountList(*office.courtSync); });
        sendJson(res, 200, out);
    });

    srv.Post("/api/court-sync/accounts", withBody(server, "courtSync.manage", [&server](const Req &, Res &res, const Account &account, const OJson &body) {
        const OJson &b = body;
        if (!b.contains("name") || !b["name"].is_string() || b["name"].get<std::string>().empty() ||
            (b.contains("userId") && !b["userId"].is_null() && !b["userId"].is_number_integer()) ||
            (b.contains("provider") && !b["provider"].is_null() && !b["provider"].is_string()))
            return sendTitle(res, 400, "Köprü için bir ad girin.");
        // Without a userId, or with null, the bridge belongs to the account that sends the
        // request.
        const long long userId = b.contains("userId") && b["userId"].is_number_integer() ? b["userId"].get<long long>()
                                                                                          : account.user["id"].get<long long>();
        OJson out;
        const bool userFound = server.withOffice([&](DemoOffice &office) {
            const OJson user = office.userSummary(userId);
            if (user.is_null())
                return false;
            CourtSyncDemo &d = *office.courtSync;
            CourtSyncDemo::Bridge bridge;
            bridge.token = d.newToken();
            bridge.account["id"] = d.nextAccountId++;
            bridge.account["name"] = b["name"];
            bridge.account["user"] = user;
            bridge.account["provider"] = b.contains("provider") && b["provider"].is_string() ? b["provider"] : OJson("UyapKoprusu");
            // The first eight characters let a reader tell bridges apart in the lists, which do
            // not carry the full token.
            bridge.account["tokenPrefix"] = bridge.token.substr(0, 8);
            bridge.account["isActive"] = true;
            bridge.account["linkedCaseCount"] = 0;
            bridge.account["lastSeenAt"] = OJson();
            bridge.account["lastSyncAt"] = OJson();
            bridge.account["createdAt"] = isoFromNow(0);
            d.bridges.push_back(bridge);
            out["account"] = bridge.account;
            out["token"] = bridge.token;
            return true;
        });
        if (!userFound)
            return sendTitle(res, 404, "Kullanıcı bulunamadı.");
        sendJson(res, 201, out);
    }));

    srv.Delete(R"(/api/court-sync/accounts/(\d+))", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res, "courtSync.manage"))
            return;
        const long long id = std::stoll(req.matches[1].str());
        const bool removed = server.withOffice([&](DemoOffice &office) {
            auto &bridges = office.courtSync->bridges;
            // erase_if may find nothing, so comparing the sizes tells a removal from an unknown
            // id. The token goes together with its bridge.
            const auto before = bridges.size();
            std::erase_if(bridges, [id](const CourtSyncDemo::Bridge &b) { return b.account["id"] == id; });
            return bridges.size() != before;
        });
        if (!removed)
            return sendTitle(res, 404, "Köprü bulunamadı.");
        res.status = 204;
    });

    srv.Post(R"(/api/court-sync/accounts/(\d+)/rotate-token)", [&server](const httplib::Request &req,
                                                                        httplib::Response &res) {
        if (!server.authorize(req, res, "courtSync.manage"))
            return;
        const long long id = std::stoll(req.matches[1].str());
        OJson out;
        server.withOffice([&](DemoOffice &office) {
            CourtSyncDemo &d = *office.courtSync;
            for (auto &b : d.bridges) {
                if (b.account["id"] != id)
                    continue;
                // The prefix is copied from the token, so both have to be replaced together or the
                // lists would show the old one.
                b.token = d.newToken();
                b.account["tokenPrefix"] = b.token.substr(0, 8);
                out["account"] = b.account;
                out["token"] = b.token;
            }
        });
        // out is filled only when a bridge matched, so a null value here means the id is unknown.
        if (out.is_null())
            return sendTitle(res, 404, "Köprü bulunamadı.");
        sendJson(res, 200, out);
    });
}

} // namespace kovnel::fake

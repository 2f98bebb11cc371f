/*
 * Builds an in-memory set of court-sync data for the demo office and answers lookups on it.
 * Seeding reads the office's cases, creates links first, then events that point at those cases or
 * at none, and then fills the event counts of the links, which need both lists. Sync accounts and
 * past runs come last. Nearly every value is derived from the loop index or a counter, so only the
 * timestamps differ between runs. Lookups match a court and file number to a case, comparing
 * numbers in one normalized form.
 */
#include "testserver/demo_courtsync.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cctype>

namespace kovnel::fake {

namespace {

// The type strings double as switches: seeding compares them with "Durusma", "Kesif" and
// "Tebligat" to decide which optional fields an event gets, so renaming one here silently drops
// those fields.
struct EventKind {
    const char *type;
    const char *title;
    const char *body;
};

// Seeding picks a row with i % 8 and uses i / 8 as the round number, both written as literals. A
// ninth row would never be picked unless those change too.
const EventKind kKinds[] = {
    {"Durusma", "Duruşma günü verildi", "Tarafların duruşmaya davetine, tanıkların dinlenmesine karar verildi."},
    {"Karar", "Karar verildi", "Davanın kısmen kabulüne, fazlaya ilişkin hakların saklı tutulmasına karar verildi."},
    {"AraKarar", "Ara karar", "Dosyanın hesap bilirkişisine tevdiine, rapor için iki hafta süre verilmesine."},
    {"Tebligat", "Tebligat", "Karşı taraf cevap dilekçesinin tebliği."},
    {"Evrak", "Evrak sunuldu", "Karşı taraf vekili tarafından cevaba cevap dilekçesi sunuldu."},
    {"Kesif", "Keşif günü belirlendi", "Taşınmaz başında keşif yapılmasına, fen bilirkişisinin hazır bulunmasına."},
    {"DosyaDurumu", "Dosya durumu değişti", "Dosya istinaf incelemesi için Bölge Adliye Mahkemesine gönderildi."},
    {"Islem", "Harç tahsil edildi", "Tamamlama harcı vezneye yatırıldı."},
};

// Must stay above 60, because seeding later writes to events[60] directly.
const int kSeededEvents = 160;

// "Bekliyor" is the one status that leaves deliveredAt null; the other two get a time.
const char *const kTebligat[] = {"Bekliyor", "Teblig", "Iade"};

const char *const kUnmatchedCourts[] = {"Kartal 2. Asliye Hukuk Mahkemesi", "Antalya 1. İş Mahkemesi",
                                        "Bursa 4. Asliye Ticaret Mahkemesi", "Üsküdar 3. Sulh Hukuk Mahkemesi",
                                        "Gaziantep 6. İcra Dairesi"};

const char *const kLocations[] = {"Çağlayan Adliyesi, C Blok 4. kat, Duruşma Salonu 12",
                                  "Ankara Adliyesi, 2. kat, Duruşma Salonu 7",
                                  "İzmir Adliyesi, B Blok, Duruşma Salonu 3",
                                  "Bakırköy Adliyesi, A Blok 6. kat, Duruşma Salonu 21"};

// A court's working hours: the given day from today (moved off the weekend) at the given
// Istanbul time, as ISO 8601 UTC.
std::string courtTime(int daysFromNow, int hour, int minute)
{
    // The day is taken from Istanbul's calendar, since late in the UTC evening it is already
    // tomorrow there.
    const QTimeZone istanbul("Europe/Istanbul");
    QDate day = QDateTime::currentDateTimeUtc().toTimeZone(istanbul).date().addDays(daysFromNow);
    // Qt numbers Monday 1 to Sunday 7, so a Saturday moves two days and a Sunday one. Several
    // offsets can therefore land on the same Monday.
    while (day.dayOfWeek() > 5)
        day = day.addDays(1);
    const QDateTime at(day, QTime(hour, minute), istanbul);
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

// Linear search that returns a copy, or a null value when the id is absent. Seeding reads strings
// from the result without checking, so cases 1000 to 1059 have to exist for the events that use
// them.
OJson caseById(const DemoOffice &office, long long id)
{
    for (const auto &k : office.cases)
        if (k["id"] == id)
            return k;
    return OJson();
}

} // namespace

// Removes whitespace before looking at the ending, so "2024/827 E." and "2024/827E." both become
// "2024/827". Each suffix is tried once in the listed order, and the length check leaves a bare
// "E." as it is.
std::string normalizeFileNumber(const std::string &number)
{
    std::string out;
    for (char c : number)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += c;
    for (const char *suffix : {"E.", "K.", "e.", "k."})
        if (out.size() > 2 && out.compare(out.size() - 2, 2, suffix) == 0)
            out.resize(out.size() - 2);
    return out;
}

// Returns the case id, or 0 when nothing matches. Links are tried before the office's own cases,
// so a link decides even where a case's own data would point elsewhere. The first hit wins in both
// lists.
long long CourtSyncDemo::matchCase(const DemoOffice &office, const std::string &courtName,
                                   const std::string &fileNumber) const
{
    const std::string number = normalizeFileNumber(fileNumber);
    for (const auto &l : links) {
        const std::string linkedCourt = l["courtName"].is_string() ? l["courtName"].get<std::string>() : "";
        const std::string linkedNumber =
            l["courtFileNumber"].is_string() ? normalizeFileNumber(l["courtFileNumber"].get<std::string>()) : "";
        if (linkedCourt == courtName && linkedNumber == number)
            return l["caseId"].get<long long>();
    }
    // Comes after the links on purpose: a link may still match an empty number if the court is
    // equal, but an empty number must not be compared with the cases.
    if (number.empty())
        return 0;
    for (const auto &k : office.cases) {
        // a new file has no court number yet ("Esas no" left empty): it matches nothing
        const OJson &own = k["courtFileNumber"];
        if (!own.is_string() || normalizeFileNumber(own.get<std::string>()) != number)
            continue;
        // Without a court name the number alone is enough, and the first case carrying it is
        // returned even if another court uses the same number.
        if (courtName.empty() || k["courtName"] == courtName)
            return k["id"].get<long long>();
    }
    return 0;
}

// Points into the stored list, so edits through it change the event itself. Don't keep the pointer
// across additions to the list.
OJson *CourtSyncDemo::event(long long id)
{
    for (auto &e : events)
        if (e["id"] == id)
            return &e;
    return nullptr;
}

// An xorshift generator seeded from the counter, giving "kvb_" plus 28 characters. The seed must
// not be zero, as the shifts would then yield zero forever.
std::string CourtSyncDemo::newToken()
{
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyz23456789";
    ++tokenCounter;
    // Deterministic for the demo; a real server draws these from a secure random source.
    unsigned long long x = 0x2545F4914F6CDD1DULL * (unsigned long long)(tokenCounter + 7);
    std::string token = "kvb_";
    for (int i = 0; i < 28; ++i) {
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        // The multiplication binds before the shift, so the top six bits give 0 to 63, reduced to
        // the 33 letters and digits; the -1 leaves out the terminating zero.
        token += alphabet[(x * 0x2545F4914F6CDD1DULL >> 58) % (sizeof alphabet - 1)];
    }
    return token;
}

std::shared_ptr<CourtSyncDemo> seedCourtSync(const DemoOffice &office)
{
    auto d = std::make_shared<CourtSyncDemo>();

    // Links: every third case's court file was matched by the server, a few by hand.
    for (int i = 0; i < 60; i += 3) {
        // Indexes run to 57 and the court fields are read as strings, so the office needs at least
        // 58 cases, with both fields filled in on the ones picked here.
        const OJson &k = office.cases[size_t(i)];
        OJson l;
        l["id"] = d->nextLinkId++;
        // Keeps the file number as written, whereas the knownFiles keys below hold the normalized
        // one, so the two strings are not interchangeable.
        l["externalId"] = k["courtName"].get<std::string>() + "|" + k["courtFileNumber"].get<std::string>();
        l["courtName"] = k["courtName"];
        l["courtFileNumber"] = k["courtFileNumber"];
        l["isManuallyLinked"] = i % 4 == 0;
        l["lastSyncedAt"] = isoFromNow(-60LL * (2 + i));
        l["caseId"] = k["id"];
        l["caseFileNumber"] = k["fileNumber"];
        l["caseTitle"] = k["title"];
        l["clientName"] = k["clientName"];
        l["eventCount"] = 0;
        d->links.push_back(l);
    }

    // 160 events (six pages of 30), newest first, one every nine hours; every tenth is a court
    // file the office has not matched to a case. Some hearings and site visits are in the
    // calendar already; a few events lack their optional fields, and one is of a kind this
    // program does not know.
    for (int i = 0; i < kSeededEvents; ++i) {
        const EventKind &kind = kKinds[i % 8];
        OJson e;
        e["id"] = d->nextEventId++;
        e["type"] = i == 47 ? "Bilirkisi" : kind.type;
        const bool unmatched = i % 10 == 9;
        // Since 7 and 60 share no factor, the index walks through all 60 cases before repeating;
        // events 0, 60 and 120 belong to case 1000.
        OJson k = unmatched ? OJson() : caseById(office, 1000 + (i * 7) % 60);
        std::string courtName, courtFileNumber;
        if (unmatched) {
            courtName = kUnmatchedCourts[(i / 10) % 5];
            courtFileNumber = "2024/" + std::to_string(800 + i * 3) + " E.";
        } else {
            courtName = k["courtName"].get<std::string>();
            courtFileNumber = k["courtFileNumber"].get<std::string>();
        }
        // Event 47 reads the case's file number unconditionally, which works because 47 % 10 is 7
        // and the event is therefore matched.
        e["title"] = i == 47 ? std::string("Bilirkişi raporu geldi - ") + k["fileNumber"].get<std::string>()
                             : std::string(kind.title) + (unmatched ? "" : " - " + k["fileNumber"].get<std::string>());
        e["body"] = i % 6 == 5 ? OJson() : OJson(kind.body);
        e["occurredAt"] = isoFromNow(-(i * 9LL * 60 + 37));
        const bool scheduled = std::string(kind.type) == "Durusma" || std::string(kind.type) == "Kesif";
        // Event 21, for example, is a "Kesif" in round 2: 25 days ahead, moved off a weekend, at
        // 11:00. Hours range from 9 to 14, with half past in odd rounds.
        e["scheduledAt"] = scheduled ? OJson(courtTime(4 + i % 50, 9 + (i / 8) % 6, (i / 8) % 2 ? 30 : 0)) : OJson();
        e["location"] = scheduled && i % 16 != 8 ? OJson(kLocations[(i / 8) % 4]) : OJson();
        const bool tebligat = std::string(kind.type) == "Tebligat";
        const char *tstatus = kTebligat[(i / 8) % 3];
        e["deliveredAt"] = tebligat && std::string(tstatus) != "Bekliyor" ? OJson(isoFromNow(-(i * 9LL * 60) + 600))
                                                                          : OJson();
        e["tebligatStatus"] = tebligat ? OJson(tstatus) : OJson();
        // Unseen are the 14 newest and every later multiple of 13, 25 in all.
        e["isSeen"] = i >= 14 && i % 13 != 0;
        e["caseId"] = unmatched ? OJson() : k["id"];
        e["caseFileNumber"] = unmatched ? OJson() : k["fileNumber"];
        e["caseTitle"] = unmatched ? OJson() : k["title"];
        e["courtName"] = courtName;
        e["courtFileNumber"] = courtFileNumber;
        // A file the portal sent without its unit and number cannot be told apart at all.
        if (i == 59) {
            // Only the event's own fields are cleared; senderUnit and the knownFiles key still use
            // the local strings.
            e["courtName"] = OJson();
            e["courtFileNumber"] = OJson();
        }
        e["hearingId"] = scheduled && !unmatched && i % 3 == 0 ? OJson(5000 + i) : OJson();
        e["documentId"] = OJson();
        e["barcode"] = tebligat ? OJson("RR" + std::to_string(401230000 + i * 97) + "TR") : OJson();
        e["senderUnit"] = courtName;
        e["clientName"] = unmatched ? OJson() : k["clientName"];
        e["createdAt"] = isoFromNow(-(i * 9LL * 60));
        d->events.push_back(e);
        d->knownFiles.insert(courtName + "|" + normalizeFileNumber(courtFileNumber));
    }
    // One court event of the first case brought a document the office keeps with the case.
    d->events[60]["documentId"] = 4020;
    // A separate pass, because the counts need the finished event list. Unmatched events have a
    // null caseId and count for no link.
    for (auto &l : d->links) {
        int count = 0;
        for (const auto &e : d->events)
            if (e["caseId"] == l["caseId"])
                ++count;
        l["eventCount"] = count;
    }

    const auto bridge = [&](const char *name, long long userId, bool active, OJson lastSeen, OJson lastSync,
                            int linked) {
        CourtSyncDemo::Bridge b;
        // The full token stays beside the account object, which carries only its first eight
        // characters: "kvb_" and four more.
        b.token = d->newToken();
        b.account["id"] = d->nextAccountId++;
        b.account["name"] = name;
        b.account["user"] = office.userSummary(userId);
        b.account["provider"] = "UyapKoprusu";
        b.account["tokenPrefix"] = b.token.substr(0, 8);
        b.account["isActive"] = active;
        b.account["linkedCaseCount"] = linked;
        b.account["lastSeenAt"] = lastSeen;
        b.account["lastSyncAt"] = lastSync;
        b.account["createdAt"] = isoFromNow(-60LL * 24 * 90);
        d->bridges.push_back(b);
    };
    bridge("Büro masaüstü (Selin)", 1, true, isoFromNow(-5), isoFromNow(-125), 14);
    bridge("Arşiv bilgisayarı", 2, false, isoFromNow(-60LL * 24 * 3 - 45), isoFromNow(-60LL * 24 * 3 - 50), 6);

    const auto run = [&](const char *provider, const char *status, long long minutesAgo, int files, int created,
                         int updated, int hearingsNew, int hearingsChanged, int unmatchedFiles, OJson error,
                         const char *source, long long userId) {
        OJson r;
        r["id"] = d->nextRunId++;
        r["provider"] = provider;
        r["status"] = status;
        r["startedAt"] = isoFromNow(-minutesAgo);
        // A run still in progress has no end; any other ends four minutes after its start.
        r["finishedAt"] = std::string(status) == "DevamEdiyor" ? OJson() : OJson(isoFromNow(-minutesAgo + 4));
        r["filesSeen"] = files;
        r["eventsCreated"] = created;
        r["eventsUpdated"] = updated;
        r["hearingsCreated"] = hearingsNew;
        r["hearingsUpdated"] = hearingsChanged;
        r["unmatchedFiles"] = unmatchedFiles;
        r["errorMessage"] = error;
        r["sourceInfo"] = source;
        // User id 0 stands for a run nobody started by hand and gives null.
        r["triggeredBy"] = userId ? office.userSummary(userId) : OJson();
        d->runs.push_back(r);
    };
    run("UyapKoprusu", "Basarili", 125, 48, 6, 11, 2, 1, 3, OJson(), "Büro masaüstü (Selin)", 0);
    run("UygulamaIci", "KismenBasarili", 60 * 20, 37, 4, 8, 1, 0, 5, OJson("2 dosyanın safahatı okunamadı."),
        "Kovnel / Linux", 2);
    run("DosyaAktarim", "Basarili", 60 * 26, 22, 9, 0, 0, 0, 4, OJson(), "uyap_dokum_aralik.csv", 1);
    run("UyapKoprusu", "Hatali", 60 * 24 * 3 - 50, 0, 0, 0, 0, 0, 0,
        OJson("UYAP oturumu kapandı, köprü yeniden giriş bekliyor."), "Arşiv bilgisayarı", 0);
    run("Elle", "Basarili", 60 * 24 * 5, 1, 1, 0, 1, 0, 0, OJson(), "Elle giriş", 2);
    // Same 125 minutes as the first account's last sync and the newest run; change the three
    // together.
    d->lastSyncAt = isoFromNow(-125);
    return d;
}

} // namespace kovnel::fake

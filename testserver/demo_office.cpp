/*
 * Builds the records of a demo law office in memory as JSON rows and finds them again by id or
 * e-mail. DemoOffice::seeded() fills accounts, then clients, then cases, and seedRecords() hangs
 * hearings, work items, documents, notifications and appointments on them, so that order must
 * hold. Values come from fixed tables through index arithmetic, which keeps ids and relations the
 * same in each run, while times are counted from the moment of seeding. seededLarge() starts from
 * the same office and appends more clients and cases.
 */
#include "testserver/demo_office.h"

#include "testserver/demo_ai.h"
#include "testserver/demo_courtsync.h"
#include "testserver/demo_udf.h"

#include <QDateTime>
#include <QTimeZone>

namespace kovnel::fake {

// The returned reference is to a static list, so it stays valid for the life of the program.
// seeded() gives the whole list to account 1 and narrower lists, written out there, to the others.
const std::vector<std::string> &allPermissions()
{
    static const std::vector<std::string> all = {
        "cases.read",     "cases.write",   "clients.read",      "clients.write",   "hearings.read",
        "hearings.write", "documents.read", "documents.write",  "documents.readAll", "documents.share",
        "work.create",    "work.readAll",  "reports.read",      "users.read",      "users.manage",
        "oversight.read", "courtSync.read", "courtSync.manage",
    };
    return all;
}

// Negative minutes give a time in the past. The fixed width, the milliseconds and the UTC suffix
// make these strings sort in time order when compared as plain text.
std::string isoFromNow(long long minutes)
{
    const QDateTime t = QDateTime::currentDateTimeUtc().addSecs(minutes * 60);
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

std::string isoNow() { return isoFromNow(0); }

// Brings a time from outside into the format of isoFromNow(), so both can be compared as text:
// "2025-03-01T10:00:00+03:00" becomes "2025-03-01T07:00:00.000Z". Text without an offset is read
// as local time of the machine. An empty string means the input could not be parsed, so callers
// must check for it.
std::string normaliseIso(const std::string &text)
{
    QDateTime t = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(QString::fromStdString(text), Qt::ISODate);
    if (!t.isValid())
        return {};
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

namespace {

// Working hours in Istanbul (UTC+3): whole days from now at a given local hour, as UTC.
std::string dayAt(long long days, int hourLocal, int minute = 0)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Local hour 17 becomes 14:00 UTC. Hours below 3 stop at 00:00 UTC, since a negative hour
    // would make an invalid QTime. The day itself is counted from the UTC date.
    const QDateTime day(now.date().addDays(days), QTime(hourLocal - 3 < 0 ? 0 : hourLocal - 3, minute), Qt::UTC);
    return day.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

} // namespace

namespace {

// Builds a user row for an account. A null title becomes JSON null, so the key is present either
// way. The id also feeds the phone and bar numbers, which makes them differ between users.
OJson makeUser(long long id, const char *name, const char *email, const char *role, const char *title, bool mustChange,
               bool platformOwner)
{
    OJson u;
    u["id"] = id;
    u["fullName"] = name;
    u["email"] = email;
    u["role"] = role;
    u["isActive"] = true;
    u["mustChangePassword"] = mustChange;
    u["createdAt"] = isoFromNow(-60 * 24 * 400);
    u["title"] = title ? OJson(title) : OJson();
    u["phone"] = "+90 212 555 01 " + std::to_string(10 + id);
    // Wrapping the literal in std::string compares the text; two char pointers would be compared
    // by address. Lawyers and partners get a number, 40034 for id 2, and the other roles get null.
    u["barNumber"] = role == std::string("Avukat") || role == std::string("Ortak") ? OJson(std::to_string(40000 + id * 17))
                                                                                   : OJson();
    u["lastLoginAt"] = isoFromNow(-60 * 5);
    u["invitePending"] = false;
    u["yapayZekaRizasi"] = OJson();
    u["platformSahibi"] = platformOwner;
    return u;
}

// The seeding loops index these tables with the table size written out as the modulus, such as i %
// 24 for the names. Shortening a table without changing those numbers would read past its end, and
// added entries would stay unused.
const char *const kFirstNames[] = {"Ahmet", "Ayşe", "Mehmet", "Fatma", "Mustafa", "Emine", "Ali", "Hatice",
                                   "Hüseyin", "Zeynep", "İbrahim", "Elif", "Hasan", "Şule", "Ömer", "Çiğdem",
                                   "Yusuf", "Gülşen", "Murat", "Özlem", "Kemal", "Işıl", "Serkan", "Ebru"};
const char *const kLastNames[] = {"Yılmaz", "Kaya", "Demir", "Şahin", "Çelik", "Yıldız", "Yıldırım", "Öztürk",
                                  "Aydın", "Özdemir", "Arslan", "Doğan", "Kılıç", "Aslan", "Çetin", "Kara",
                                  "Koç", "Kurt", "Özkan", "Şimşek", "Güneş", "Erdoğan", "Aksoy", "Taş"};
const char *const kCompanies[] = {"Boğaziçi Lojistik A.Ş.", "Anadolu Gıda Ltd. Şti.", "Ege Tekstil A.Ş.",
                                  "Karadeniz İnşaat Ltd. Şti.", "Marmara Yazılım A.Ş.", "Çukurova Tarım Kooperatifi"};
const char *const kCategories[] = {"Hukuk", "Ceza", "Icra", "IsHukuku", "Aile", "Ticaret",
                                   "Idari", "Gayrimenkul", "Tuketici", "Danismanlik", "Diger"};
// "Aktif" stands three times among the six entries, so half of the 60 basic cases are active:
// those whose position modulo 6 is 0, 1 or 2.
const char *const kStatuses[] = {"Aktif", "Aktif", "Aktif", "Askida", "Kapandi", "Arsivlendi"};
const char *const kCourts[] = {"İstanbul 3. Asliye Hukuk Mahkemesi", "İstanbul 12. İş Mahkemesi",
                               "Ankara 5. Asliye Ticaret Mahkemesi", "İzmir 2. Aile Mahkemesi",
                               "İstanbul 7. İcra Dairesi", "Bakırköy 4. Asliye Ceza Mahkemesi",
                               "İstanbul 2. İdare Mahkemesi", "Kadıköy 1. Tüketici Mahkemesi"};
const char *const kTitles[] = {"Alacak davası", "İşe iade davası", "Kira tespit davası", "Boşanma davası",
                               "İtirazın iptali", "Tazminat davası", "Tapu iptal ve tescil", "Ayıplı mal davası",
                               "Haksız rekabet davası", "İdari işlemin iptali", "Kıdem tazminatı alacağı",
                               "Marka hakkına tecavüz"};
const char *const kOpponents[] = {"Yıldız Holding A.Ş.", "Doğu Enerji A.Ş.", "Mavi Sigorta A.Ş.", "Kuzey Bankası A.Ş.",
                                  "Hazine ve Maliye Bakanlığı", "Beta Perakende Ltd. Şti."};

} // namespace


namespace {

// Titles and kinds are read with the same index, i % 15, so entry n of one table belongs to entry
// n of the other. Insert or reorder in both together.
const char *const kWorkTitles[] = {"Cevap dilekçesi hazırlanacak", "Bilirkişi raporuna itiraz", "Duruşmaya katılım",
                                   "İcra takibi başlatılacak", "Emsal karar araştırması", "Vekaletname yenilenecek",
                                   "Müvekkil ile görüşme", "UYAP evrak kontrolü", "Tanık listesi sunulacak",
                                   "Harç ödemesi yapılacak", "İstinaf dilekçesi", "Delil listesi güncellenecek",
                                   "Arabuluculuk toplantısı", "Keşif hazırlığı", "Tebligat takibi"};
const char *const kWorkKinds[] = {"Dilekce", "Arastirma", "Durusma", "Icra", "Arastirma", "Evrak", "Muvekkil",
                                  "Uyap", "Evrak", "Idari", "Dilekce", "Evrak", "Muvekkil", "Diger", "Uyap"};
const char *const kWorkStatuses[] = {"Yeni", "DevamEdiyor", "DevamEdiyor", "Beklemede", "Incelemede", "Yeni",
                                     "Tamamlandi", "DevamEdiyor", "Iptal", "Yeni"};
const char *const kPriorities[] = {"Normal", "Yuksek", "Normal", "Dusuk", "Acil", "Normal"};
// Account ids, not positions. Id 2 appears three times and so gets the largest share of the work;
// id 5 is absent and is assigned none of the seeded items.
const long long kAssignees[] = {1, 2, 3, 4, 2, 6, 3, 2};
// This table, the later names, the kinds and the extensions run in parallel over 12 entries.
// Position 6, for instance, is a reasoned decision of kind "Karar" stored as udf, and contentOf()
// relies on that position.
const char *const kDocNames[] = {"Dava dilekçesi", "Cevap dilekçesi", "Bilirkişi raporu", "Vekaletname",
                                 "Kira sözleşmesi", "Tebligat mazbatası", "Gerekçeli karar", "Masraf makbuzu",
                                 "Hesap tablosu", "Nüfus kaydı", "İcra emri", "Olay yeri fotoğrafı"};
// A case's second document of each kind.
const char *const kLaterDocNames[] = {"Islah dilekçesi", "İkinci cevap dilekçesi", "Ek bilirkişi raporu",
                                      "Özel vekaletname", "Kira sözleşmesi eki", "İkinci tebligat mazbatası",
                                      "Ara karar", "Harç makbuzu", "Faiz hesap tablosu", "Kimlik fotokopisi",
                                      "Ödeme emri", "Keşif fotoğrafı"};
const char *const kDocKinds[] = {"Dilekce", "Dilekce", "Bilirkisi", "Vekaletname", "Sozlesme", "Tebligat",
                                 "Karar", "Makbuz", "Tablo", "Kimlik", "Icra", "Fotograf"};
const char *const kDocExt[] = {"pdf", "udf", "pdf", "pdf", "docx", "pdf", "udf", "pdf", "xlsx", "pdf", "pdf", "jpg"};
// Parallel to the kinds below. Entry 5, the yearly leave, is the one that the appointment loop
// turns into an all-day entry through e % 6 == 5.
const char *const kEntryTitles[] = {"Müvekkil görüşmesi", "Büro toplantısı", "Adliye: harç yatırma",
                                    "Dosya inceleme randevusu", "Arabuluculuk görüşmesi", "Yıllık izin"};
const char *const kEntryKinds[] = {"MuvekkilGorusmesi", "Toplanti", "AdliyeIsi", "AdliyeIsi", "Toplanti", "Izin"};

// Makes one line of a work item's history. The actor is stored as a finished summary from
// userSummary(), not as an id.
OJson activity(long long id, const char *type, const std::string &text, const OJson &actor, const std::string &at)
{
    OJson a;
    a["id"] = id;
    a["type"] = type;
    a["description"] = text;
    a["createdAt"] = at;
    a["actor"] = actor;
    return a;
}

// Maps an extension, without its dot and in lower case, to a MIME type. The udf documents have no
// branch of their own and get the general binary type.
std::string contentType(const std::string &ext)
{
    if (ext == "pdf")
        return "application/pdf";
    if (ext == "jpg")
        return "image/jpeg";
    if (ext == "xlsx")
        return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (ext == "docx")
        return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    return "application/octet-stream";
}

// Needs the accounts and at least 60 cases in place, because it reads them by position. Work items
// must come before the documents and notifications that point to them, and documents before the
// notifications. Rows are appended, so a second call on the same office would repeat the ids.
void seedRecords(DemoOffice &o)
{
    long long sub = 1; // ids of comments, activities, time entries, shares, log lines

    // Hearings: active and suspended cases have one coming up, every third also one behind it.
    for (size_t i = 0; i < o.cases.size(); ++i) {
        OJson &k = o.cases[i];
        const std::string status = k["status"];
        if (status != "Aktif" && status != "Askida")
            continue;
        // Round 0 makes the coming hearing and round 1 the past one. Two ids are set aside for a
        // case, so the case at position 3 gets 3006 and 3007 and no ids collide.
        for (int n = 0; n < (i % 3 == 0 ? 2 : 1); ++n) {
            OJson h;
            h["id"] = 3000 + static_cast<long long>(i) * 2 + n;
            h["caseId"] = k["id"];
            h["caseFileNumber"] = k["fileNumber"];
            h["caseTitle"] = k["title"];
            h["clientName"] = k["clientName"];
            const bool past = n == 1;
            h["title"] = past ? "Ön inceleme duruşması" : (i % 2 ? "Tahkikat duruşması" : "Karar duruşması");
            // The case at position 3 has a past hearing 23 days ago and a coming one in 3 + 111 =
            // 114 days at 12:30 local time. As 37 and 120 share no factor, the 60 cases get coming
            // hearings on different days.
            h["scheduledAt"] = past ? dayAt(-static_cast<long long>(20 + i), 10, 30) : dayAt(static_cast<long long>(3 + (i * 37) % 120), 9 + int(i % 6), i % 2 ? 30 : 0);
            h["status"] = past ? "Yapildi" : (i % 11 == 5 ? "Ertelendi" : "Planlandi");
            h["location"] = k["courtName"];
            h["attendingLawyer"] = k["responsibleLawyer"];
            h["notes"] = past ? OJson("Tanıklar dinlendi, bilirkişi incelemesine karar verildi.") : OJson();
            h["source"] = i % 4 == 0 ? "UyapAktarim" : "Elle";
            h["isManuallyEdited"] = false;
            h["lastSyncedAt"] = i % 4 == 0 ? OJson(isoFromNow(-60 * 26)) : OJson();
            // Replaces the provisional date that seeded() gave the case, so the case row and its
            // hearing row agree. Suspended cases keep a null date although they have a coming
            // hearing.
            if (!past && status == "Aktif")
                k["nextHearingAt"] = h["scheduledAt"];
            o.hearings.push_back(h);
        }
    }

    // 120 work items over the cases and the staff.
    for (int i = 0; i < 120; ++i) {
        OJson w;
        const long long id = 2000 + i;
        const long long to = kAssignees[i % 8];
        const long long by = i % 3 == 0 ? 2 : 1;
        w["id"] = id;
        w["code"] = "İŞ-" + std::to_string(id);
        w["title"] = kWorkTitles[i % 15];
        w["kind"] = kWorkKinds[i % 15];
        w["priority"] = kPriorities[i % 6];
        w["status"] = kWorkStatuses[i % 10];
        w["assignedTo"] = o.userSummary(to);
        w["assignedBy"] = o.userSummary(by);
        // every other item in review that someone gave to another waits for the giver's approval,
        // so the home page has some
        w["requiresApproval"] = i % 5 == 0 || (i % 20 == 4 && to != by);
        // Kept in a variable because the history lines below must carry the same moment as the
        // item. It lies 30 to 69 days back.
        const std::string created = isoFromNow(-60LL * 24 * (30 + i % 40));
        w["createdAt"] = created;
        w["updatedAt"] = isoFromNow(-60LL * (i % 72 + 1));
        // Due days run from 10 days ago to 34 days ahead, so some items are already late; i % 9 ==
        // 8 leaves the date null.
        w["dueAt"] = i % 9 == 8 ? OJson() : OJson(dayAt(static_cast<long long>(i % 45) - 10, 17));
        // The reminder falls on the morning before the due day. An item with a reminder has a due
        // date too: i % 6 == 0 needs a multiple of 3, and i % 9 == 8 is not one.
        w["reminderAt"] = i % 6 == 0 ? OJson(dayAt(static_cast<long long>(i % 45) - 11, 9)) : OJson();
        w["description"] = i % 4 == 3 ? OJson() : OJson(std::string(kWorkTitles[i % 15]) + ": ayrıntılar dosyada.");
        w["estimatedMinutes"] = i % 3 == 0 ? OJson(30 * (1 + i % 8)) : OJson();
        // One item in seven belongs to no case. Its case keys are still written, as null, so
        // readers find the same keys on each work item.
        if (i % 7 != 6) {
            const OJson &k = o.cases[size_t(i % 60)];
            w["caseId"] = k["id"];
            w["caseFileNumber"] = k["fileNumber"];
            w["caseTitle"] = k["title"];
            w["clientName"] = k["clientName"];
        } else {
            w["caseId"] = OJson();
            w["caseFileNumber"] = OJson();
            w["caseTitle"] = OJson();
            w["clientName"] = OJson();
        }
        const std::string status = w["status"];
        // The dates follow from the status and stay in order: created at least 30 days ago,
        // started 20 to 29 days ago, completed at most 8 days ago. An item still "Yeni" has no
        // start.
        w["startedAt"] = status == "Yeni" ? OJson() : OJson(isoFromNow(-60LL * 24 * (20 + i % 10)));
        w["completedAt"] = status == "Tamamlandi" ? OJson(isoFromNow(-60LL * 24 * (i % 9))) : OJson();
        w["approvedBy"] = status == "Tamamlandi" && i % 5 == 0 ? o.userSummary(1) : OJson();
        w["approvedAt"] = status == "Tamamlandi" && i % 5 == 0 ? OJson(isoFromNow(-60LL * 24 * (i % 9))) : OJson();
        w["isArchived"] = false;
        OJson comments = OJson::array();
        // An item has none, one or two comments. The giver asks 48 hours ago, and the assignee
        // answers 20 hours later, 28 hours ago.
        for (int c = 0; c < i % 3; ++c) {
            OJson cm;
            cm["id"] = sub++;
            cm["author"] = o.userSummary(c == 0 ? by : to);
            cm["body"] = c == 0 ? "Dosyadaki son durumu kontrol edip bilgi verir misiniz?" : "Kontrol ettim, taslak hazır.";
            cm["createdAt"] = isoFromNow(-60LL * (48 - c * 20));
            comments.push_back(cm);
        }
        w["comments"] = comments;
        OJson activities = OJson::array();
        activities.push_back(activity(sub++, "Olusturuldu", "İş oluşturuldu.", o.userSummary(by), created));
        activities.push_back(activity(sub++, "Atandi", "İş " + o.userSummary(to)["fullName"].get<std::string>() + " kişisine atandı.",
                                      o.userSummary(by), created));
        w["activities"] = activities;
        OJson entries = OJson::array();
        long long spent = 0;
        // Work that has not begun has no time entry. The item's spentMinutes is summed from what
        // is entered here, so total and entries agree; for i = 1 both are 30 minutes.
        if (status != "Yeni") {
            OJson t;
            t["id"] = sub++;
            t["user"] = o.userSummary(to);
            t["minutes"] = 15 * (1 + i % 6);
            t["workDate"] = dayAt(-(i % 5) - 1, 12);
            t["note"] = i % 2 ? OJson("Dosya incelemesi") : OJson();
            spent += t["minutes"].get<long long>();
            entries.push_back(t);
        }
        w["timeEntries"] = entries;
        w["spentMinutes"] = spent;
        o.workItems.push_back(w);
    }
    // Replaces the provisional openWorkCount from seeded() with a real count, which is why it runs
    // after the work items exist. Items without a case hold null there, and null does not equal a
    // case id.
    for (auto &k : o.cases) {
        long long open = 0;
        for (const auto &w : o.workItems)
            if (w["caseId"] == k["id"] && w["status"] != "Tamamlandi" && w["status"] != "Iptal")
                ++open;
        k["openWorkCount"] = open;
    }

    // 80 documents: most belong to a case, some to a work item or only to a client. Kinds repeat
    // every 12 and cases every 20 documents: from the 61st on a case gets its second document of
    // a kind, named as such, so that no case holds two documents of the same name.
    for (int i = 0; i < 80; ++i) {
        OJson d;
        const long long id = 4000 + i;
        // Steps of 3 over 60 cases reach 20 of them, at positions 0, 3, 6 up to 57. Position 59 is
        // not among them, which keeps the sparse archived case free of documents.
        const OJson &k = o.cases[size_t((i * 3) % 60)];
        const long long uploader = kAssignees[(i + 1) % 8];
        const std::string ext = kDocExt[i % 12];
        d["id"] = id;
        const std::string name = i < 60 ? kDocNames[i % 12] : kLaterDocNames[i % 12];
        // Cutting five characters drops "2025/" from the file number: document 1 belongs to the
        // case 2025/109 and is called "Cevap dilekçesi 109.udf". This relies on a four-digit year
        // before the slash.
        d["fileName"] = name + " " + k["fileNumber"].get<std::string>().substr(5) + "." + ext;
        d["extension"] = ext;
        d["contentType"] = contentType(ext);
        d["sizeBytes"] = 20480 + i * 1733;
        d["kind"] = kDocKinds[i % 12];
        d["source"] = i % 10 == 3 ? "UyapAktarim" : (i % 10 == 7 ? "Kamera" : "Yukleme");
        d["uploadedBy"] = o.userSummary(uploader);
        d["createdAt"] = isoFromNow(-60LL * 24 * (i % 50) - 60 * (i % 9));
        d["description"] = i % 3 == 0 ? OJson("Dosyaya sunulan " + name + ".") : OJson();
        d["canPreview"] = ext == "pdf" || ext == "udf" || ext == "jpg";
        // One document in eight hangs on the client alone, with null case keys. The client is
        // still taken from the case picked above.
        if (i % 8 == 7) {
            d["caseId"] = OJson();
            d["caseFileNumber"] = OJson();
            d["caseTitle"] = OJson();
            d["clientId"] = k["clientId"];
            d["clientName"] = k["clientName"];
        } else {
            d["caseId"] = k["id"];
            d["caseFileNumber"] = k["fileNumber"];
            d["caseTitle"] = k["title"];
            d["clientId"] = k["clientId"];
            d["clientName"] = k["clientName"];
        }
        if (i % 10 == 5) {
            const OJson &w = o.workItems[size_t(i)];
            d["workItemId"] = w["id"];
            d["workItemTitle"] = w["title"];
        } else {
            d["workItemId"] = OJson();
            d["workItemTitle"] = OJson();
        }
        OJson shares = OJson::array();
        if (i % 4 == 1) {
            OJson sh;
            sh["id"] = sub++;
            // Account 2 shares with 3 and other uploaders share with 2, so nobody shares a
            // document with themselves. Document 1, uploaded by 3, goes to 2.
            const long long with = uploader == 2 ? 3 : 2;
            sh["sharedWith"] = o.userSummary(with);
            sh["sharedBy"] = o.userSummary(uploader);
            sh["createdAt"] = isoFromNow(-60LL * 24 * (i % 20));
            sh["note"] = i % 8 == 1 ? OJson("Duruşmadan önce göz atar mısınız?") : OJson();
            sh["seenAt"] = i % 12 == 1 ? OJson(isoFromNow(-60LL * (i % 20))) : OJson();
            shares.push_back(sh);
        }
        d["_shares"] = shares;
        // A document's log opens with its upload, carrying the document's own creation time and
        // uploader.
        OJson log = OJson::array();
        OJson up;
        up["id"] = sub++;
        up["user"] = o.userSummary(uploader);
        up["action"] = "Yukleme";
        up["createdAt"] = d["createdAt"];
        log.push_back(up);
        d["_log"] = log;
        o.documents.push_back(d);
    }

    // Older, read notifications of the kinds the work items above do not make: court news,
    // documents added, the court link to renew, an AI note. They sort after the recent ones.
    long long oldId = 5000;
    // Nine notes for each of the six accounts take ids 5000 to 5053, clear of the recent notes,
    // which start at 6000. The multipliers give different accounts different targets.
    for (const auto &a : o.accounts) {
        const long long uid = a.user["id"];
        const OJson &w = o.workItems[size_t((uid * 11) % 120)];
        const OJson &k = o.cases[size_t((uid * 7) % 60)];
        const OJson &d = o.documents[size_t((uid * 3) % o.documents.size())];
        const std::string esas = k["fileNumber"].is_string() ? k["fileNumber"].get<std::string>() : std::string("Dosya");
        // The field named by key receives the id of the record to open. A null key marks a note
        // without a target, and its id is then left out.
        struct Older {
            const char *type, *title;
            std::string body;
            const char *key;
            OJson id;
        };
        const Older older[] = {
            {"Tebligat", "Yeni e-tebligat", esas + " sayılı dosyaya tebligat geldi.", "caseId", k["id"]},
            {"KararCikti", "Karar çıktı", esas + " sayılı dosyada karar verildi.", "caseId", k["id"]},
            {"DosyaHareketi", "Dosyada yeni hareket", esas + " sayılı dosyaya evrak eklendi.", "caseId", k["id"]},
            {"DurusmaGuncellendi", "Duruşma günü değişti", esas + " sayılı dosyanın duruşma günü değişti.", "caseId", k["id"]},
            {"BelgeEklendi", "Dosyaya belge eklendi", d["fileName"].get<std::string>(), "documentId", d["id"]},
            {"IsGuncellendi", "İş güncellendi", w["title"].get<std::string>(), "workItemId", w["id"]},
            {"IsTamamlandi", "İş tamamlandı", w["title"].get<std::string>(), "workItemId", w["id"]},
            {"UyapGuncelGerekli", "UYAP bağlantısını yenileyin", "Dosyalarınız UYAP'tan alınamıyor; yeniden giriş yapın.", nullptr, OJson()},
            {"AiBildirimi", "AI özeti hazır", "İstediğiniz dosya özeti hazırlandı.", nullptr, OJson()},
        };
        // Counts down from 9 in steps of three days: the first note is dated 27 days back and the
        // last 3 days back. The rows are thus stored oldest first, like the recent ones below.
        int age = int(std::size(older)); // the list is read newest first, from the end
        for (const Older &e : older) {
            OJson note;
            note["id"] = oldId++;
            note["_userId"] = uid;
            note["type"] = e.type;
            note["title"] = e.title;
            note["body"] = e.body;
            if (e.key)
                note[e.key] = e.id;
            note["isRead"] = true;
            note["createdAt"] = isoFromNow(-60LL * 24 * 3 * age--);
            o.notifications.push_back(note);
        }
    }

    // Notifications for every account, newest last; about half read.
    long long nid = 6000;
    for (const auto &a : o.accounts) {
        const long long uid = a.user["id"];
        for (int n = 0; n < 12; ++n) {
            OJson note;
            // Steps of 7 through 120 items, from a start that depends on the account, give an
            // account 12 different work items. Notes about shared documents do not use the item.
            const OJson &w = o.workItems[size_t((uid * 13 + n * 7) % 120)];
            note["id"] = nid++;
            note["_userId"] = uid;
            static const char *const types[] = {"IsAtandi", "Yorum", "SureHatirlatma", "DurusmaHatirlatma",
                                                "BelgePaylasildi", "OnayBekliyor"};
            const std::string type = types[n % 6];
            note["type"] = type;
            if (type == "DurusmaHatirlatma") {
                note["title"] = "Yaklaşan duruşma";
                // An item without a case has a null file number, and reading null as a string
                // would throw. The general sentence is used then, and the note's caseId is null as
                // well.
                note["body"] = w["caseFileNumber"].is_string()
                                   ? w["caseFileNumber"].get<std::string>() + " sayılı dosyanın duruşması yarın."
                                   : std::string("Yarın duruşmanız var.");
                note["caseId"] = w["caseId"];
            } else if (type == "BelgePaylasildi") {
                note["title"] = "Sizinle bir belge paylaşıldı";
                note["body"] = o.documents[size_t(n * 5)]["fileName"];
                note["documentId"] = o.documents[size_t(n * 5)]["id"];
            } else {
                note["title"] = type == "IsAtandi" ? "Yeni iş atandı" : type == "Yorum" ? "Yeni yorum"
                                : type == "OnayBekliyor" ? "Onayınızı bekleyen iş" : "Teslim tarihi yaklaşıyor";
                note["body"] = w["title"];
                note["workItemId"] = w["id"];
            }
            // The first six notes are the older half, 84 to 49 hours back, and count as read. The
            // unread ones run from 42 down to 7 hours ago.
            note["isRead"] = n < 6;
            note["createdAt"] = isoFromNow(-60LL * (12 - n) * 7);
            o.notifications.push_back(note);
        }
    }

    // Appointments over the coming weeks for the lawyers.
    for (int e = 0; e < 24; ++e) {
        OJson c;
        const long long owner = e % 3 == 2 ? 2 : 1;
        c["sourceId"] = 7000 + e;
        c["source"] = "Randevu";
        c["title"] = kEntryTitles[e % 6];
        c["description"] = OJson();
        c["kind"] = kEntryKinds[e % 6];
        // An all-day entry starts at local hour 3, which dayAt() turns into 00:00 UTC, and has a
        // null end. The others last one hour: entry 0 runs from 10:00 to 11:00 local time, six
        // days ago.
        c["startsAt"] = e % 6 == 5 ? dayAt(e * 3 - 6, 3) : dayAt(e * 2 - 6, 10 + e % 7);
        c["endsAt"] = e % 6 == 5 ? OJson() : OJson(dayAt(e * 2 - 6, 11 + e % 7));
        c["isAllDay"] = e % 6 == 5;
        c["location"] = e % 6 == 2 ? OJson("İstanbul Anadolu Adliyesi") : OJson("Büro");
        c["owner"] = o.userSummary(owner);
        // Position e * 2 ends at 46 and so stays within the 60 cases. The case is used for even
        // entries, while odd ones carry null case and client keys.
        const OJson &k = o.cases[size_t(e * 2)];
        c["caseId"] = e % 2 == 0 ? k["id"] : OJson();
        c["caseFileNumber"] = e % 2 == 0 ? k["fileNumber"] : OJson();
        c["clientName"] = e % 2 == 0 ? k["clientName"] : OJson();
        c["statusLabel"] = OJson();
        c["fromCourtSync"] = false;
        c["isOverdue"] = false;
        c["_ownerId"] = owner;
        o.calendarEntries.push_back(c);
    }
    OJson share;
    share["id"] = 8001;
    share["owner"] = o.userSummary(2);
    share["viewer"] = o.userSummary(1);
    share["canEdit"] = false;
    share["createdAt"] = isoFromNow(-60LL * 24 * 30);
    o.calendarShares.push_back(share);
    // push_back() stored a copy, so the same object can be changed and added again. The second
    // share keeps the createdAt set for the first.
    share["id"] = 8002;
    share["owner"] = o.userSummary(1);
    share["viewer"] = o.userSummary(4);
    share["canEdit"] = true;
    o.calendarShares.push_back(share);

    // The last argument tells whether the report works on a chosen period; the two reports on
    // present state, about cases and hearings, pass false.
    const auto report = [&o](const char *id, const char *name, const char *description, bool range) {
        OJson r;
        r["id"] = id;
        r["name"] = name;
        r["description"] = description;
        r["usesDateRange"] = range;
        o.reports.push_back(r);
    };
    report("dosya-durumu", "Dosya durumu", "Bütün dosyalar durumlarına ve sorumlu avukatlarına göre.", false);
    report("is-ozeti", "Aylık iş: özet", "Dönem içinde açılan, tamamlanan ve geciken işler.", true);
    report("zaman-kayitlari", "Zaman kayıtları", "Kişi ve dosya başına harcanan süreler.", true);
    report("durusma-takvimi", "Duruşma takvimi", "Yaklaşan duruşmalar mahkemelerine göre.", false);
}

} // namespace

// Rows are reached by position, and the ids follow it: account n sits at n - 1, clients count from
// 100 and cases from 1000. Removing or reordering a row here would shift the targets that the
// later steps pick.
DemoOffice DemoOffice::seeded()
{
    DemoOffice o;
    const auto &all = allPermissions();
    const std::vector<std::string> lawyer = {"cases.read", "cases.write", "clients.read", "clients.write",
                                             "hearings.read", "hearings.write", "documents.read", "documents.write",
                                             "documents.share", "work.create", "reports.read", "courtSync.read"};
    const std::vector<std::string> intern = {"cases.read", "clients.read", "hearings.read", "documents.read",
                                             "work.create"};
    const std::vector<std::string> assistant = {"cases.read", "clients.read", "hearings.read", "documents.read"};

    o.accounts.push_back({makeUser(1, "Av. Selin Aydın", "selin@kovnel.test", "Ortak", "Kurucu Ortak", false, true),
                          "Kovnel2026!", all, false});
    o.accounts.push_back(
        {makeUser(2, "Av. Mehmet Kaya", "mehmet@kovnel.test", "Avukat", "Kıdemli Avukat", false, false), "Kovnel2026!",
         lawyer, false});
    o.accounts.push_back(
        {makeUser(3, "Zeynep Demir", "zeynep@kovnel.test", "Stajyer", "Stajyer Avukat", false, false), "Kovnel2026!",
         intern, false});
    o.accounts.push_back(
        {makeUser(4, "Ayşe Yıldız", "ayse@kovnel.test", "Asistan", nullptr, false, false), "Kovnel2026!", assistant, false});
    // The one account whose user record says the password must be changed, which is why it starts
    // with a different password from the others.
    o.accounts.push_back(
        {makeUser(5, "Av. Can Öztürk", "can@kovnel.test", "Avukat", "Avukat", true, false), "Gecici123", lawyer, false});
    o.accounts.push_back(
        {makeUser(6, "Av. Deniz Koç", "deniz@kovnel.test", "Avukat", "Avukat", false, false), "Kovnel2026!", lawyer, true});

    for (int i = 0; i < 30; ++i) {
        OJson c;
        // One client in five is a company. Over 30 clients that makes six, so each company name is
        // used once; position 14 gives entry 2, Ege Tekstil.
        const bool company = i % 5 == 4;
        c["id"] = 100 + i;
        // Both name indexes return to their start after 24 clients, so names are not unique:
        // clients 101 and 125 are both "Ayşe Öztürk". Tell clients apart by id.
        c["fullName"] = company ? std::string(kCompanies[(i / 5) % 6])
                                : std::string(kFirstNames[i % 24]) + " " + kLastNames[(i * 7) % 24];
        c["type"] = company ? "TuzelKisi" : "GercekKisi";
        c["isActive"] = i % 11 != 10;
        // Starts at zero and is raised in the case loop below whenever an active case is given to
        // this client.
        c["activeCaseCount"] = 0;
        c["phone"] = "+90 5" + std::to_string(30 + i % 20) + " 555 " + std::to_string(1000 + i * 37);
        c["email"] = company ? OJson() : OJson("muvekkil" + std::to_string(i + 1) + "@ornek.test");
        c["createdAt"] = isoFromNow(-60LL * 24 * (300 - i * 7));
        // Companies get ten digits, as a Turkish tax number has, and persons eleven, as an
        // identity number has. The index keeps the numbers different.
        c["identityNumber"] = company ? std::to_string(1000000000LL + i * 7919) : std::to_string(10000000000LL + i * 104729);
        c["address"] = "Atatürk Cad. No:" + std::to_string(i + 3) + " Kadıköy/İstanbul";
        c["contactPerson"] = company ? OJson(std::string(kFirstNames[(i + 3) % 24]) + " " + kLastNames[i % 24]) : OJson();
        c["notes"] = OJson();
        o.clients.push_back(c);
    }

    // Two cases a client, except that Ege Tekstil (114) also holds the files of 115 and 116:
    // one client with cases of every state and their documents, two with none at all.
    for (const auto &[id, note] : {std::pair{114, "Sözleşmeler ve iş davaları tek elden takip ediliyor. Fatura adresi Torbalı "
                                            "fabrikası; yazışmalar irtibat kişisi üzerinden yürütülür."},
                              {101, "Tercihen öğleden sonra aranmak istiyor."}})
        o.clients[size_t(id - 100)]["notes"] = note;
    for (int i = 0; i < 60; ++i) {
        OJson k;
        const int clientIndex = (i * 7) % 30;
        // As 7 and 30 share no factor, 60 cases reach each client position twice. Sending 15 and
        // 16 to 14 gives that client six cases, at positions 2, 15, 28, 32, 45 and 58.
        const OJson &client = o.clients[size_t(clientIndex == 15 || clientIndex == 16 ? 14 : clientIndex)];
        const long long lawyerId = i % 3 == 0 ? 1 : 2;
        const char *status = kStatuses[i % 6];
        k["id"] = 1000 + i;
        k["fileNumber"] = "2025/" + std::to_string(100 + i * 3);
        k["title"] = kTitles[i % 12];
        k["category"] = kCategories[i % 11];
        k["status"] = status;
        k["clientId"] = client["id"];
        k["clientName"] = client["fullName"];
        k["openedAt"] = isoFromNow(-60LL * 24 * (200 - i * 3));
        // A provisional value, like nextHearingAt below: seedRecords() counts the real work items
        // and writes the result over it.
        k["openWorkCount"] = i % 4;
        k["responsibleLawyer"] = o.userSummary(lawyerId);
        k["courtName"] = kCourts[i % 8];
        k["nextHearingAt"] = std::string(status) == "Aktif" ? OJson(isoFromNow(60LL * 24 * (3 + i) + 9 * 60)) : OJson();
        // This is the court's number, separate from the office's own fileNumber: the case at
        // position 1 has "2025/103" in the office and "2025/511 E." at the court.
        k["courtFileNumber"] = "2025/" + std::to_string(500 + i * 11) + " E.";
        k["opposingParty"] = kOpponents[i % 6];
        k["description"] = "Müvekkil adına açılan " + std::string(kTitles[i % 12]) + ".";
        k["closedAt"] = std::string(status) == "Kapandi" ? OJson(isoFromNow(-60LL * 24 * 10)) : OJson();
        o.cases.push_back(k);
        // Raises the count on the owning client for active cases. It compares with the client
        // actually chosen, so cases moved to position 14 are counted there.
        for (auto &c : o.clients)
            if (c["id"] == client["id"] && std::string(status) == "Aktif")
                c["activeCaseCount"] = c["activeCaseCount"].get<int>() + 1;
    }
    // An archived case with little on record: no opponent, no notes, no documents or hearings.
    o.cases[59]["opposingParty"] = OJson();
    o.cases[59]["description"] = OJson();
    // Comes after clients and cases, which it reads by position. The court link and the AI data
    // are seeded afterwards from the office with its records in place.
    seedRecords(o);
    o.courtSync = seedCourtSync(o);
    o.ai = seedAi(o);
    return o;
}

// Grows the normal office to 260 clients and caseCount cases; a count of 60 or less adds no cases.
// Ids continue from the positions already filled, so the basic rows stay as they are. Added cases
// get no hearings, work items or documents, because seedRecords() has already run.
DemoOffice DemoOffice::seededLarge(int caseCount)
{
    DemoOffice o = seeded();
    const long long lawyers[] = {1, 2, 5, 6};
    for (int i = int(o.clients.size()); i < 260; ++i) {
        OJson c;
        const bool company = i % 4 == 3;
        c["id"] = 100 + i;
        // A surname goes in front of the company name to vary it, as six names serve many
        // companies: position 31 becomes "Öztürk Anadolu Gıda Ltd. Şti.".
        c["fullName"] = company ? std::string(kCompanies[i % 6]).insert(0, std::string(kLastNames[i % 24]) + " ")
                                : std::string(kFirstNames[(i * 5) % 24]) + " " + kLastNames[(i * 11) % 24];
        c["type"] = company ? "TuzelKisi" : "GercekKisi";
        c["isActive"] = i % 17 != 0;
        c["activeCaseCount"] = 0;
        // Unlike the first 30 clients, added ones may lack a phone or an address, and persons may
        // lack an e-mail. The keys remain, with null values, so readers must accept null.
        c["phone"] = i % 9 == 0 ? OJson() : OJson("+90 5" + std::to_string(30 + i % 20) + " 444 " + std::to_string(1000 + i));
        c["email"] = company || i % 3 == 0 ? OJson() : OJson("kisi" + std::to_string(i) + "@ornek.test");
        c["createdAt"] = isoFromNow(-60LL * 24 * (700 - i * 2));
        c["identityNumber"] = company ? std::to_string(2000000000LL + i * 7919) : std::to_string(20000000000LL + i * 104729);
        c["address"] = i % 5 == 0 ? OJson() : OJson("Cumhuriyet Mah. " + std::to_string(i) + ". Sok. Çankaya/Ankara");
        c["contactPerson"] = company ? OJson(std::string(kFirstNames[i % 24]) + " " + kLastNames[(i + 5) % 24]) : OJson();
        c["notes"] = OJson();
        o.clients.push_back(c);
    }
    for (int i = int(o.cases.size()); i < caseCount; ++i) {
        OJson k;
        // With 260 clients and a step of 13 the pick repeats after 20 cases, so the added cases
        // gather on positions 0, 13, 26 up to 247 and give those clients long lists.
        const OJson &client = o.clients[size_t((i * 13) % o.clients.size())];
        const char *status = kStatuses[i % 6];
        k["id"] = 1000 + i;
        // The part after the slash grows with the position, so numbers stay unique although the
        // years repeat: position 60 gives "2022/1060".
        k["fileNumber"] = std::to_string(2018 + i % 8) + "/" + std::to_string(1000 + i);
        k["title"] = kTitles[i % 12];
        k["category"] = kCategories[(i * 7) % 11];
        k["status"] = status;
        k["clientId"] = client["id"];
        k["clientName"] = client["fullName"];
        k["openedAt"] = isoFromNow(-60LL * 24 * (2900 - i * 2));
        k["openWorkCount"] = i % 5;
        // One added case in ten has no responsible lawyer, and below one in eight has no court.
        // The basic 60 cases have both, so these nulls appear in the large office alone.
        k["responsibleLawyer"] = i % 10 == 9 ? OJson() : o.userSummary(lawyers[i % 4]);
        k["courtName"] = i % 8 == 7 ? OJson() : OJson(kCourts[i % 8]);
        // The condition reads as (active and i % 3 not zero). One active case in three therefore
        // has no next hearing, and the rest have one 2 to 91 days ahead.
        k["nextHearingAt"] = std::string(status) == "Aktif" && i % 3 ? OJson(isoFromNow(60LL * 24 * (2 + i % 90) + 10 * 60)) : OJson();
        k["courtFileNumber"] = std::to_string(2018 + i % 8) + "/" + std::to_string(300 + i * 7) + " E.";
        k["opposingParty"] = kOpponents[i % 6];
        k["description"] = OJson();
        k["closedAt"] = std::string(status) == "Kapandi" ? OJson(isoFromNow(-60LL * 24 * (i % 300))) : OJson();
        o.cases.push_back(k);
    }
    // Counts again from nothing, since the counts made in seeded() cover just the first 60 cases.
    // It must run after the last case is added.
    for (auto &c : o.clients) {
        long long n = 0;
        for (const auto &k : o.cases)
            n += k["clientId"] == c["id"] && k["status"] == "Aktif";
        c["activeCaseCount"] = n;
    }
    return o;
}

// Compares the address exactly, including upper and lower case, and returns null when none
// matches. The pointer leads into the accounts vector, so adding an account may invalidate it.
Account *DemoOffice::accountByEmail(const std::string &email)
{
    for (auto &a : accounts)
        if (a.user["email"] == email)
            return &a;
    return nullptr;
}

Account *DemoOffice::accountById(long long id)
{
    for (auto &a : accounts)
        if (a.user["id"] == id)
            return &a;
    return nullptr;
}

namespace {
// Walks the rows from the start and returns the first match, or null. The pointer allows changes
// in place but may dangle once rows are added to that vector. Rows need an "id" key; calendar
// entries carry sourceId instead and cannot be found this way.
template<typename Rows>
OJson *findById(Rows &rows, long long id)
{
    for (auto &r : rows)
        if (r["id"] == id)
            return &r;
    return nullptr;
}
} // namespace

OJson *DemoOffice::caseById(long long id) { return findById(cases, id); }
OJson *DemoOffice::clientById(long long id) { return findById(clients, id); }
OJson *DemoOffice::workItemById(long long id) { return findById(workItems, id); }
OJson *DemoOffice::documentById(long long id) { return findById(documents, id); }

// Returns the bytes of a document. Content stored under its id comes first; otherwise it is built
// from the row's id, name and extension, so the same row yields the same content without storing
// it.
std::string DemoOffice::contentOf(const OJson &document) const
{
    const long long id = document["id"];
    if (auto it = documentContent.find(id); it != documentContent.end())
        return it->second;
    const std::string name = document["fileName"];
    // Seeded ids start at 4000, so this recovers the position in the document tables. Position 6
    // holds the decisions: 4006 passes true, while 4001, a reply petition that is also udf, passes
    // false.
    if (document["extension"] == "udf")
        return demoUdf(name, (id - 4000) % 12 == 6);
    if (document["extension"] == "pdf")
        return "%PDF-1.4\n% " + name + "\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    // The remaining types get one line of text holding the id and the name, so different documents
    // have different bytes.
    return "Kovnel demo belgesi " + std::to_string(id) + ": " + name + "\n";
}

// Copies four fields of a user for embedding in other rows. It is a snapshot: a later change to
// the user does not reach rows already built. An unknown id gives JSON null, so the accounts must
// exist before anything is seeded with summaries.
OJson DemoOffice::userSummary(long long id) const
{
    for (const auto &a : accounts) {
        if (a.user["id"] == id) {
            OJson s;
            s["id"] = id;
            s["fullName"] = a.user["fullName"];
            s["role"] = a.user["role"];
            s["title"] = a.user["title"];
            return s;
        }
    }
    return OJson();
}

} // namespace kovnel::fake

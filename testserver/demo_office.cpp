#include "testserver/demo_office.h"

#include "testserver/demo_ai.h"
#include "testserver/demo_courtsync.h"

#include <QDateTime>
#include <QTimeZone>

namespace kovnel::fake {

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

std::string isoFromNow(long long minutes)
{
    const QDateTime t = QDateTime::currentDateTimeUtc().addSecs(minutes * 60);
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

namespace {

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
    u["barNumber"] = role == std::string("Avukat") || role == std::string("Ortak") ? OJson(std::to_string(40000 + id * 17))
                                                                                   : OJson();
    u["lastLoginAt"] = isoFromNow(-60 * 5);
    u["invitePending"] = false;
    u["yapayZekaRizasi"] = OJson();
    u["platformSahibi"] = platformOwner;
    return u;
}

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
    o.accounts.push_back(
        {makeUser(5, "Av. Can Öztürk", "can@kovnel.test", "Avukat", "Avukat", true, false), "Gecici123", lawyer, false});
    o.accounts.push_back(
        {makeUser(6, "Av. Deniz Koç", "deniz@kovnel.test", "Avukat", "Avukat", false, false), "Kovnel2026!", lawyer, true});

    for (int i = 0; i < 30; ++i) {
        OJson c;
        const bool company = i % 5 == 4;
        c["id"] = 100 + i;
        c["fullName"] = company ? std::string(kCompanies[(i / 5) % 6])
                                : std::string(kFirstNames[i % 24]) + " " + kLastNames[(i * 7) % 24];
        c["type"] = company ? "TuzelKisi" : "GercekKisi";
        c["isActive"] = i % 11 != 10;
        c["activeCaseCount"] = 0;
        c["phone"] = "+90 5" + std::to_string(30 + i % 20) + " 555 " + std::to_string(1000 + i * 37);
        c["email"] = company ? OJson() : OJson("muvekkil" + std::to_string(i + 1) + "@ornek.test");
        c["createdAt"] = isoFromNow(-60LL * 24 * (300 - i * 7));
        c["identityNumber"] = company ? std::to_string(1000000000LL + i * 7919) : std::to_string(10000000000LL + i * 104729);
        c["address"] = "Atatürk Cad. No:" + std::to_string(i + 3) + " Kadıköy/İstanbul";
        c["contactPerson"] = company ? OJson(std::string(kFirstNames[(i + 3) % 24]) + " " + kLastNames[i % 24]) : OJson();
        c["notes"] = OJson();
        o.clients.push_back(c);
    }

    for (int i = 0; i < 60; ++i) {
        OJson k;
        const OJson &client = o.clients[size_t((i * 7) % 30)];
        const long long lawyerId = i % 3 == 0 ? 1 : 2;
        const char *status = kStatuses[i % 6];
        k["id"] = 1000 + i;
        k["fileNumber"] = "2025/" + std::to_string(100 + i * 3);
        k["title"] = std::string(kTitles[i % 12]) + " - " + client["fullName"].get<std::string>();
        k["category"] = kCategories[i % 11];
        k["status"] = status;
        k["clientId"] = client["id"];
        k["clientName"] = client["fullName"];
        k["openedAt"] = isoFromNow(-60LL * 24 * (200 - i * 3));
        k["openWorkCount"] = i % 4;
        k["responsibleLawyer"] = o.userSummary(lawyerId);
        k["courtName"] = kCourts[i % 8];
        k["nextHearingAt"] = std::string(status) == "Aktif" ? OJson(isoFromNow(60LL * 24 * (3 + i) + 9 * 60)) : OJson();
        k["courtFileNumber"] = "2025/" + std::to_string(500 + i * 11) + " E.";
        k["opposingParty"] = kOpponents[i % 6];
        k["description"] = "Müvekkil adına açılan " + std::string(kTitles[i % 12]) + ".";
        k["closedAt"] = std::string(status) == "Kapandi" ? OJson(isoFromNow(-60LL * 24 * 10)) : OJson();
        o.cases.push_back(k);
        for (auto &c : o.clients)
            if (c["id"] == client["id"] && std::string(status) == "Aktif")
                c["activeCaseCount"] = c["activeCaseCount"].get<int>() + 1;
    }
    o.courtSync = seedCourtSync(o);
    o.ai = seedAi(o);
    return o;
}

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

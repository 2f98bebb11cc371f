// The platform operator's endpoints: AI usage of every office by month, the per-office monthly
// limits, the closed offices waiting for their data to be deleted and the demo account's AI
// conversations (some with hostile content, to show they are displayed as text).
#include "testserver/route_helpers.h"
#include "testserver/routes.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <map>
#include <mutex>
#include <regex>

namespace kovnel::fake {

using namespace routes;

namespace {

// An invented office of the usage report. Its id is also the key of ownLimits, and weight raises
// the request numbers of its users.
struct PlatformOffice {
    long long id;
    const char *name;
    std::vector<const char *> users;
    int weight;
};

// The limit route accepts only ids from this table. The last office has no users, so it shows zero
// totals and an empty user list.
const PlatformOffice kPlatformOffices[] = {
    {1, "Aydın Hukuk Bürosu", {"Av. Selin Aydın", "Av. Mehmet Kaya", "Zeynep Demir", "Av. Deniz Koç"}, 9},
    {2, "Kaya & Demir Avukatlık Ortaklığı", {"Av. Burak Kaya", "Av. Elif Demir"}, 5},
    {3, "Ege Hukuk Danışmanlık", {"Av. Ozan Çetin", "Av. Işıl Güneş", "Merve Taş"}, 3},
    {4, "Deneme Bürosu", {}, 0},
};

// A request to close an office. An empty doneAt means that its data still waits to be deleted; the
// office is named by text and not linked to the table above.
struct PlatformClosing {
    long long id;
    std::string office;
    std::string createdAt;
    std::string deadline;
    std::optional<std::string> doneAt;
};

// The state the operator's routes share. Handlers run on several threads, so lock must be held
// while the limits or closings are read or written; platformUsage expects its caller to hold it.
struct PlatformDemo {
    std::mutex lock;
    // Offices 2 and 3 start with a limit of their own, while 1 and 4 fall back to defaultLimit.
    std::map<long long, double> ownLimits{{2, 25.0}, {3, 12.5}};
    std::optional<double> defaultLimit = 40.0;
    std::optional<double> userDailyLimit = 2.5;
    std::vector<PlatformClosing> closings;
};

// An account without the field counts as an ordinary one, as value() then gives false.
bool platformOwner(const Account &a) { return a.user.value("platformSahibi", false) == true; }

// Usage of an office user in a month: the same numbers every run, fewer in older months.
OJson platformUsage(PlatformDemo &demo, const QDate &month, bool current)
{
    // The first day of the current month: on the 17th this adds 1 - 17 = -16 days.
    const QDate thisMonth = QDate::currentDate().addDays(1 - QDate::currentDate().day());
    // Whole months between the two, across years: from November 2025 to January 2026 it is 12 + 1
    // - 11 = 2. A future month gives a negative age.
    const long long age = (thisMonth.year() - month.year()) * 12 + thisMonth.month() - month.month();
    OJson out;
    long long allRequests = 0;
    double allUsd = 0;
    OJson offices = OJson::array();
    // Usage exists for the current month and the thirteen before it. Other months still answer
    // with the limits, zero totals and no offices.
    if (age >= 0 && age < 14) {
        for (const PlatformOffice &o : kPlatformOffices) {
            OJson office;
            office["id"] = o.id;
            office["ad"] = o.name;
            long long requests = 0;
            double usd = 0;
            OJson people = OJson::array();
            for (size_t i = 0; i < o.users.size(); ++i) {
                // For the first user of office 1 in March this is (9 * 23 + 0 + 21) % 160 = 68 if
                // March is the current month and 68 - 12 = 56 two months later. The max keeps old
                // months from falling below zero.
                const long long n = std::max<long long>(0, (o.weight * 23 + static_cast<long long>(i) * 17 + month.month() * 7) % 160 - age * 6);
                // Each later user pays more per request: 68 requests of the first cost 68 * 0.031
                // = 2.108. The totals add up these rounded values, so they match the rows shown.
                const double cost = std::round(n * (0.031 + 0.007 * double(i)) * 1000.0) / 1000.0;
                OJson p;
                p["adSoyad"] = o.users[i];
                p["istek"] = n;
                p["usd"] = cost;
                // Only the current month has a share for today, 8 percent of the month's cost, and
                // only for every second user; 2.108 gives 0.169.
                p["bugunUsd"] = current && i % 2 == 0 ? std::round(cost * 0.08 * 1000.0) / 1000.0 : 0.0;
                people.push_back(p);
                requests += n;
                usd += cost;
            }
            office["istek"] = requests;
            office["usd"] = usd;
            const auto own = demo.ownLimits.find(o.id);
            const bool hasOwn = own != demo.ownLimits.end();
            // The office's own limit wins, then the default, then null. An entry in the map
            // decides, not its value, so an own limit of 0 is not replaced by the default.
            office["aylikSinirUsd"] = hasOwn ? OJson(own->second) : demo.defaultLimit ? OJson(*demo.defaultLimit) : OJson();
            office["kendiSiniri"] = hasOwn;
            office["kullanicilar"] = people;
            offices.push_back(office);
            allRequests += requests;
            allUsd += usd;
        }
    }
    out["toplamIstek"] = allRequests;
    out["toplamUsd"] = allUsd;
    out["varsayilanAylikSinirUsd"] = demo.defaultLimit ? OJson(*demo.defaultLimit) : OJson();
    out["kullaniciGunlukSinirUsd"] = demo.userDailyLimit ? OJson(*demo.userDailyLimit) : OJson();
    out["ofisler"] = offices;
    return out;
}

// Without a tool arac is null. The time is relative to now, so a larger minutesAgo means an older
// message.
OJson watchedMessage(const char *role, const std::string &text, long long minutesAgo, const char *tool = nullptr)
{
    OJson m;
    m["rol"] = role;
    m["icerik"] = text;
    m["arac"] = tool ? OJson(tool) : OJson();
    m["createdAt"] = isoFromNow(-minutesAgo);
    return m;
}

struct WatchedChat {
    long long id;
    std::string title;
    const char *kind;
    bool removed;
    std::vector<OJson> messages;
};

// Builds the conversations anew on each call, so their times move with the clock and the two
// routes that read them need no lock. Messages must stand from oldest to newest, because the list
// takes its updatedAt from the last one.
std::vector<WatchedChat> watchedChats()
{
    // After the prefix comes one run of sixty repeats without a space, to show how a display copes
    // with text that offers no blank to break at.
    std::string longLine = "Uzun satır: ";
    for (int i = 0; i < 60; ++i)
        longLine += "kiracının-temerrüdü-nedeniyle-tahliye";
    std::vector<WatchedChat> out;
    out.push_back({901, "Kira tespit davasında emsal kararlar", "DerinArastirma", false,
                   {watchedMessage("Kullanici", "Kira tespit davasında beş yıllık süre dolduysa hakim neye bakar?", 300),
                    watchedMessage("Arac", "Yargıtay kararlarında \"kira tespiti beş yıl\" arandı (12 sonuç).", 299,
                                   "ictihat_ara"),
                    watchedMessage("Asistan",
                                   "TBK m. 344/3 uyarınca beş yıldan sonra hâkim, üretici fiyat endeksindeki değişimi, "
                                   "kiralananın durumunu ve emsal kira bedellerini göz önünde tutarak hakkaniyete göre "
                                   "belirler.\n\n**Kalın yazılmaz**, [bağlantı](https://ornek.test) da açılmaz.",
                                   298)}});
    // The title and messages go out with their markup as written here, so the display has to treat
    // them as plain text. The last message has a role the client does not know.
    out.push_back({902, "<b>Kalın başlık</b><script>alert('x')</script>", "DilekceHazirlama", false,
                   {watchedMessage("Kullanici", "<img src=x onerror=alert(1)> <a href=\"javascript:alert(2)\">tıkla</a>", 90),
                    watchedMessage("Sistem", "<i>Sistem notu</i>: oturum sınırı yaklaştı.", 89),
                    watchedMessage("Asistan", longLine, 88),
                    watchedMessage("Bilinmeyen", "Rolü tanınmayan ileti asistan iletisi olarak görünür.", 87)}});
    // Combines an empty title, a removed conversation and a tool step with line breaks.
    out.push_back({903, "", "Bilinmeyen", true,
                   {watchedMessage("Kullanici", "Bu sohbeti listemden sildim.", 2000),
                    watchedMessage("Arac",
                                   "Çok uzun bir araç adımı metni: " + longLine + " ikinci satır\nüçüncü satır\ndördüncü",
                                   1999, "belge_oku")}});
    // Without messages there is no last time to take, which is the case the list route handles
    // separately.
    out.push_back({904, "Boş sohbet", "Genel", false, {}});
    return out;
}

} // namespace

void installPlatformRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    // The handlers hold copies of this pointer, so the state lives as long as they do. Each call
    // of this function starts with fresh limits and closings.
    auto demo = std::make_shared<PlatformDemo>();
    // The offsets are in minutes: opened six days ago with 24 days left, which makes thirty in
    // all, as in the two entries below.
    demo->closings.push_back({71, "Yıldırım Hukuk Bürosu", isoFromNow(-60 * 24 * 6), isoFromNow(60 * 24 * 24), std::nullopt});
    demo->closings.push_back({72, "Marmara Avukatlık", isoFromNow(-60 * 24 * 12), isoFromNow(60 * 24 * 18), std::nullopt});
    // Already done, 25 days ago and so five days before its deadline; marking it again answers
    // 409.
    demo->closings.push_back({70, "Eski Çarşı Hukuk", isoFromNow(-60 * 24 * 50), isoFromNow(-60 * 24 * 20),
                              isoFromNow(-60 * 24 * 25)});

    // When this returns false the reply has already been written, so the caller must return
    // without sending another.
    const auto owner = [&server](const httplib::Request &req, httplib::Response &res) -> bool {
        const auto me = server.authorize(req, res);
        if (!me)
            return false;
        if (!platformOwner(*me)) {
            sendTitle(res, 403, "Bu işlem için yetkiniz yok.");
            return false;
        }
        return true;
    };

    srv.Get("/api/platform/ai-kullanim", [owner, demo](const httplib::Request &req, httplib::Response &res) {
        if (!owner(req, res))
            return;
        const std::string ay = req.get_param_value("ay");
        static const std::regex shape("^(\\d{4})-(\\d{2})$");
        std::smatch m;
        // The pattern is tested first, so stoi sees only digits; it lets 00 and 13 through, which
        // the range test then refuses. A missing parameter is an empty string and fails the
        // pattern.
        if (!std::regex_match(ay, m, shape) || std::stoi(m[2]) < 1 || std::stoi(m[2]) > 12)
            return sendTitle(res, 400, "Ay YYYY-AA biçiminde olmalı.");
        const QDate month(std::stoi(m[1]), std::stoi(m[2]), 1);
        const QDate today = QDate::currentDate();
        std::lock_guard guard(demo->lock);
        sendJson(res, 200, platformUsage(*demo, month, month.year() == today.year() && month.month() == today.month()));
    });

    srv.Put(R"(/api/platform/ofisler/(\d+)/ai-sinir)", [owner, demo](const httplib::Request &req, httplib::Response &res) {
        if (!owner(req, res))
            return;
        const auto body = bodyObject(req, res);
        if (!body)
            return;
        const long long id = std::stoll(req.matches[1]);
        // Checked before anything is stored, so ownLimits never gains an id that is not in the
        // office table.
        bool known = false;
        for (const PlatformOffice &o : kPlatformOffices)
            known = known || o.id == id;
        if (!known)
            return sendTitle(res, 404, "Büro bulunamadı.");
        // A missing field is an error, while an explicit null is a valid value that removes the
        // office's own limit.
        const auto it = body->find("aylikUsd");
        if (it == body->end())
            return sendTitle(res, 400, "aylikUsd alanı gerekli.");
        std::lock_guard guard(demo->lock);
        if (it->is_null()) {
            demo->ownLimits.erase(id);
        } else if (it->is_number() && it->get<double>() >= 0 && it->get<double>() <= 100000) {
            demo->ownLimits[id] = it->get<double>();
        } else {
            return sendTitle(res, 400, "Sınır 0 ile 100000 dolar arasında olmalı.");
        }
        res.status = 204;
    });

    srv.Get("/api/platform/buro-kapatma", [owner, demo](const httplib::Request &req, httplib::Response &res) {
        if (!owner(req, res))
            return;
        std::lock_guard guard(demo->lock);
        OJson out = OJson::array();
        // Finished closings stay in the list; a null tamamlanmaAt tells the waiting ones apart.
        for (const PlatformClosing &c : demo->closings) {
            OJson o;
            o["id"] = c.id;
            o["ofisAdi"] = c.office;
            o["createdAt"] = c.createdAt;
            o["sonTarih"] = c.deadline;
            o["tamamlanmaAt"] = c.doneAt ? OJson(*c.doneAt) : OJson();
            out.push_back(o);
        }
        sendJson(res, 200, out);
    });

    srv.Post(R"(/api/platform/buro-kapatma/(\d+)/tamamlandi)", [owner, demo](const httplib::Request &req, httplib::Response &res) {
        if (!owner(req, res))
            return;
        const long long id = std::stoll(req.matches[1]);
        std::lock_guard guard(demo->lock);
        for (PlatformClosing &c : demo->closings)
            if (c.id == id) {
                // A second request keeps the first completion time and gets 409. As the lock
                // covers both the test and the change, only one of two simultaneous requests can
                // succeed.
                if (c.doneAt)
                    return sendTitle(res, 409, "Bu büronun verileri zaten silindi olarak işaretli.");
                c.doneAt = isoNow();
                res.status = 204;
                return;
            }
        sendTitle(res, 404, "Kapatma kaydı bulunamadı.");
    });

    srv.Get("/api/platform/izlenen-sohbetler", [owner](const httplib::Request &req, httplib::Response &res) {
        if (!owner(req, res))
            return;
        OJson out = OJson::array();
        for (const WatchedChat &c : watchedChats()) {
            OJson o;
            o["id"] = c.id;
            o["baslik"] = c.title;
            o["tur"] = c.kind;
            // The conversation without messages gets a fixed age of 5000 minutes instead, as
            // back() on an empty vector is undefined.
            o["updatedAt"] = c.messages.empty() ? OJson(isoFromNow(-5000)) : c.messages.back()["createdAt"];
            o["silindi"] = c.removed;
            o["mesajSayisi"] = c.messages.size();
            out.push_back(o);
        }
        sendJson(res, 200, out);
    });

    srv.Get(R"(/api/platform/izlenen-sohbetler/(\d+))", [owner](const httplib::Request &req, httplib::Response &res) {
        if (!owner(req, res))
            return;
        const long long id = std::stoll(req.matches[1]);
        // The loop keeps the returned vector alive until it ends, so c stays valid while the reply
        // is built. Removed conversations can be opened too, marked by silindi.
        for (const WatchedChat &c : watchedChats())
            if (c.id == id) {
                OJson o;
                o["baslik"] = c.title;
                o["hesap"] = "deneme@kovnel.test (Deneme Bürosu)";
                o["silindi"] = c.removed;
                o["mesajlar"] = c.messages;
                return sendJson(res, 200, o);
            }
        sendTitle(res, 404, "Sohbet bulunamadı.");
    });
}

} // namespace kovnel::fake

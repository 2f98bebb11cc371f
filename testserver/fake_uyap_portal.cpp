#include "testserver/fake_uyap_portal.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cstdio>

namespace kovnel::fake {

namespace {

// Pairs of step title and description. seedFrom walks them modulo 5, so the number of rows and
// that divisor must change together.
const char *const kPortalSteps[][2] = {
    {"Dava Açıldı", "Dava dilekçesi ve ekleri kayda alındı."},
    {"Tensip Zaptı Düzenlendi", "Ön inceleme duruşması için gün verilmesine karar verildi."},
    {"Bilirkişi Raporu Geldi", "Hesap bilirkişisi raporu dosyaya sunuldu."},
    {"Ara Karar", "Tanık listesinin iki hafta içinde sunulmasına karar verildi."},
    {"Tebligat Yapıldı", "Cevap dilekçesi davalı vekiline tebliğ edildi."},
};

// Indexed modulo 3 in seedFrom, so a change in length needs the same change there.
const char *const kPortalHalls[] = {"Duruşma Salonu 12", "Duruşma Salonu 7", "Duruşma Salonu 3"};

// "dd.MM.yyyy" a number of days from today in Istanbul (moved off the weekend), with a time.
std::string portalDay(int daysFromNow, const char *time)
{
    // The date is taken in Istanbul time rather than the machine's zone, so near midnight it can
    // differ from the local or UTC date.
    QDate day = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Istanbul")).date().addDays(daysFromNow);
    // Past dates move back and others forward, so the shift never carries a past step to today or
    // later: a Saturday becomes Friday for a negative offset and Monday otherwise.
    while (day.dayOfWeek() > 5)
        day = day.addDays(daysFromNow < 0 ? -1 : 1);
    std::string out = day.toString(QStringLiteral("dd.MM.yyyy")).toStdString();
    if (time)
        out += std::string(" ") + time;
    return out;
}

// Reads a field as text whether the client sent a string or an integer, so 2 and "2" select the
// same rows. A missing key or another JSON type gives an empty string.
std::string portalText(const OJson &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    if (it->is_number_integer())
        return std::to_string(it->get<long long>());
    return {};
}

// Escapes in a single pass, so the ampersands it adds are not escaped again: "A & <b>" becomes "A
// &amp; &lt;b&gt;". Single quotes stay as they are, which suits element text and double-quoted
// attributes only.
std::string portalHtmlEscape(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

const char *const kPortalPageStyle =
    "<style>body{font-family:sans-serif;margin:0;background:#eef2f6;color:#1d2733}"
    "header{background:#8b1c24;color:#fff;padding:14px 24px;font-size:18px;font-weight:bold}"
    "main{max-width:880px;margin:24px auto;background:#fff;border-radius:8px;padding:24px;"
    "box-shadow:0 1px 3px rgba(0,0,0,.15)}"
    "label{display:block;margin:12px 0 4px;font-size:14px}input{width:100%;padding:8px;font-size:15px;"
    "box-sizing:border-box}button{margin-top:18px;padding:10px 22px;background:#8b1c24;color:#fff;border:0;"
    "border-radius:4px;font-size:15px}table{width:100%;border-collapse:collapse;font-size:14px}"
    "th,td{text-align:left;padding:8px;border-bottom:1px solid #dde3ea}.hata{color:#b00020}</style>";

} // namespace

FakeUyapPortal::FakeUyapPortal() = default;

// The thread must be joined before m_thread is destroyed, since destroying a joinable std::thread
// terminates the process.
FakeUyapPortal::~FakeUyapPortal() { stop(); }

// Builds the whole file list in a local vector and swaps it in at the end, replacing whatever
// setFiles or an earlier call had put there. Dates are computed from today at the time of the
// call, so they do not move on while the portal runs.
void FakeUyapPortal::seedFrom(const DemoOffice &office)
{
    // User 1 is the portal's lawyer. If the summary carries no name, the one already held is kept.
    const OJson lawyer = office.userSummary(1);
    const std::string lawyerName = lawyer.is_object() && lawyer["fullName"].is_string() ? lawyer["fullName"].get<std::string>() : m_lawyer;
    std::vector<File> files;
    int open = 0;
    bool closed = false;
    for (const auto &k : office.cases) {
        const OJson &responsible = k["responsibleLawyer"];
        // A case without a court name or court file number has nothing to show as unit and file
        // number, so it is left out.
        if (!k["courtName"].is_string() || !k["courtFileNumber"].is_string())
            continue;
        const bool isClosed = k["status"] == "Kapandi";
        // The lawyer's open files, and one closed file of the office.
        if (!isClosed && (!responsible.is_object() || responsible["id"] != 1))
            continue;
        // Takes at most one closed and six open files, in the order of office.cases. The closed
        // file does not advance the open counter, so it cannot use up an open place.
        if (isClosed ? closed : open >= 6)
            continue;
        File f;
        const long long id = k["id"].get<long long>();
        // Derives a repeatable id in the range D400000 to D499999 from the case id: case 13 gives
        // 13 * 7919 = 102947, modulo 100000 is 2947, so D402947.
        f.dosyaId = "D" + std::to_string(id * 7919 % 100000 + 400000);
        f.birimAdi = k["courtName"].get<std::string>();
        // Files of the same court share one id between 1000 and 9999. The number depends on the
        // standard library's hash, so tests should read it from files() rather than hard-code it.
        f.birimId = std::to_string(1000 + std::hash<std::string>{}(f.birimAdi) % 9000);
        f.dosyaNo = k["courtFileNumber"].get<std::string>();
        f.dosyaDurum = isClosed ? "Kapalı" : "Açık";
        f.tablo = "HUKUK";
        f.tur = "0";
        // Gives two to four steps, oldest first, starting at a different text for each open file.
        // With open = 2 there are four, from rows 2, 3, 4 and 0, at -42, -30, -18 and -6 days
        // before weekend shifting. The offsets stay negative for every value open can reach.
        for (int s = 0; s < 2 + open % 3; ++s) {
            OJson step;
            step["islemTuru"] = kPortalSteps[(open + s) % 5][0];
            step["aciklama"] = kPortalSteps[(open + s) % 5][1];
            step["tarih"] = portalDay(-40 + s * 12 - open, nullptr);
            f.safahat.push_back(step);
        }
        OJson client, other;
        client["rol"] = "Davacı";
        client["adi"] = k["clientName"];
        client["vekil"] = lawyerName;
        other["rol"] = "Davalı";
        other["adi"] = k["opposingParty"];
        f.taraflar = OJson::array({client, other});
        // Only the first two open files get a hearing: 5 days ahead at 10:30 and 14 days ahead at
        // 14:00, each moved to Monday if it falls on a weekend. The rest keep durusma unset, which
        // the hearing endpoint uses to skip them.
        if (!isClosed && open < 2) {
            f.durusma = portalDay(5 + open * 9, open == 0 ? "10:30" : "14:00");
            f.salon = kPortalHalls[open % 3];
        }
        if (isClosed)
            closed = true;
        else
            ++open;
        files.push_back(std::move(f));
    }
    // Added whatever the office holds, so the ICRA table with kind "2" has a row after seeding
    // even when no case qualifies.
    File icra;
    icra.dosyaId = "D498877";
    icra.birimAdi = "Gaziantep 6. İcra Dairesi";
    icra.birimId = "8841";
    icra.dosyaNo = "2025/1187 E.";
    icra.dosyaDurum = "Açık";
    icra.tablo = "ICRA";
    icra.tur = "2";
    OJson step;
    step["islemTuru"] = "Ödeme Emri Tebliğ Edildi";
    step["aciklama"] = "Borçluya ödeme emri tebliğ edildi.";
    step["tarih"] = portalDay(-8, nullptr);
    icra.safahat.push_back(step);
    OJson borclu;
    borclu["rol"] = "Borçlu";
    borclu["adi"] = "Kuzey Tekstil Ltd. Şti.";
    icra.taraflar.push_back(borclu);
    files.push_back(std::move(icra));

    // Files and lawyer change under one lock, so a request sees either the old pair or the new
    // one.
    std::lock_guard lock(m_mutex);
    m_files = std::move(files);
    m_lawyer = lawyerName;
}

std::vector<FakeUyapPortal::File> FakeUyapPortal::files() const
{
    std::lock_guard lock(m_mutex);
    return m_files;
}

void FakeUyapPortal::setFiles(std::vector<File> files)
{
    std::lock_guard lock(m_mutex);
    m_files = std::move(files);
}

// Applies to later sign-ins only, because signIn fixes the expiry when it creates the session.
void FakeUyapPortal::setSessionLifetime(std::chrono::milliseconds lifetime)
{
    std::lock_guard lock(m_mutex);
    m_lifetime = lifetime;
}

// Clients keep their cookies, but the tokens in them no longer match a session, so their next
// portalCall gets kSignedOutCode.
void FakeUyapPortal::expireSessions()
{
    std::lock_guard lock(m_mutex);
    m_sessions.clear();
}

// The limit counts per session, and nullopt switches it off. Calls made while it is off are not
// counted, so a limit set later starts from the count the session had before.
void FakeUyapPortal::setRequestLimit(std::optional<int> requests)
{
    std::lock_guard lock(m_mutex);
    m_limit = requests;
}

void FakeUyapPortal::setSignInPageCallsPortal(bool calls)
{
    std::lock_guard lock(m_mutex);
    m_signInCallsPortal = calls;
}

// install copies this list when the server starts, so a route added later takes effect only at the
// next start. A method other than "GET" is registered as POST.
void FakeUyapPortal::route(const std::string &method, const std::string &pattern, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes.push_back({method, pattern, std::move(handler)});
}

std::vector<LoggedRequest> FakeUyapPortal::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

// Filters a copy of the log, so the lock is held only while requests() copies it. The path must
// match exactly.
std::vector<LoggedRequest> FakeUyapPortal::requestsTo(const std::string &path) const
{
    std::vector<LoggedRequest> out;
    for (auto &r : requests())
        if (r.path == path)
            out.push_back(r);
    return out;
}

// Creates a session without a request and returns its token, to be sent as the kCookie cookie.
// Takes m_mutex itself, so the /giris handler calls it without holding the lock.
std::string FakeUyapPortal::signIn()
{
    std::lock_guard lock(m_mutex);
    char token[40];
    // The counter keeps tokens distinct even when two sign-ins read the same clock value. Two
    // 64-bit numbers need at most 32 hex digits plus the terminator, which fits in 40.
    std::snprintf(token, sizeof token, "%08llx%016llx", ++m_counter,
                  static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    m_sessions[token] = {std::chrono::steady_clock::now() + m_lifetime, 0};
    return token;
}

// Leaves rawQuery, parts and seq at their defaults, so the order of requests is their position in
// m_log. The lock is released before the handler runs, as handlers take it themselves.
void FakeUyapPortal::log(const httplib::Request &req)
{
    LoggedRequest r;
    r.method = req.method;
    r.path = req.path;
    for (const auto &[k, v] : req.headers)
        r.headers.emplace(k, v);
    r.body = req.body;
    std::lock_guard lock(m_mutex);
    m_log.push_back(std::move(r));
}

// The caller must hold m_mutex, both for the lookup and for as long as it uses the returned
// pointer, which points into m_sessions. Returns nullptr for a missing cookie, an unknown token or
// an expired session.
FakeUyapPortal::Session *FakeUyapPortal::sessionOf(const httplib::Request &req)
{
    const std::string cookies = req.get_header_value("Cookie");
    const std::string key = std::string(kCookie) + "=";
    size_t at = 0;
    while ((at = cookies.find(key, at)) != std::string::npos) {
        // Accepts the name only at the start of a cookie, so a longer cookie name that merely ends
        // in the same text is passed over and the search goes on behind it.
        if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';') {
            const size_t from = at + key.size();
            // Without a closing semicolon find returns npos, and the huge length that results
            // makes substr take the rest of the header.
            const std::string token = cookies.substr(from, cookies.find(';', from) - from);
            auto it = m_sessions.find(token);
            if (it == m_sessions.end())
                return nullptr;
            // Using a session does not extend it. An expired one is removed here, when its token
            // is next presented.
            if (std::chrono::steady_clock::now() >= it->second.expires) {
                m_sessions.erase(it);
                return nullptr;
            }
            return &it->second;
        }
        at += key.size();
    }
    return nullptr;
}

// Common path of the data endpoints: parse the body, check session, then limit, then call data and
// send its result. The outcome is carried in the uyapfc_rc header, not in the HTTP status. data
// runs with m_mutex held, so it reads m_files and m_lawyer directly and must not lock or call a
// method that does.
void FakeUyapPortal::portalCall(const httplib::Request &req, httplib::Response &res,
                                const std::function<OJson(const OJson &)> &data)
{
    const auto answer = [&res](const char *code, const OJson &body) {
        res.set_header("uyapfc_rc", code);
        res.set_content(body.dump(), "application/json;charset=UTF-8");
    };
    // Parsing without exceptions lets an empty or malformed body count as an empty object, so the
    // endpoints fall back to their defaults.
    OJson body = OJson::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        body = OJson::object();
    std::lock_guard lock(m_mutex);
    Session *session = sessionOf(req);
    if (!session) {
        OJson e;
        e["error"] = "Oturumunuz sonlanmıştır. Lütfen tekrar giriş yapınız.";
        return answer(kSignedOutCode, e);
    }
    // With a limit of 3, calls one to three are answered and the fourth gets kLimitCode. Refused
    // calls are counted too, and a fresh sign-in starts again at zero.
    if (m_limit && ++session->requests > *m_limit) {
        OJson e;
        e["error"] = "Günlük sorgulama sınırına ulaştınız.";
        return answer(kLimitCode, e);
    }
    answer("SUCCESS", data(body));
}

// Returns the bound port, or -1 when binding fails, in which case no thread is started. Call
// stop() before starting again, since assigning to a joinable m_thread terminates the process.
int FakeUyapPortal::start(int port)
{
    auto srv = std::make_unique<httplib::Server>();
    // One request per connection, so no client keeps a connection open between requests.
    srv->set_keep_alive_max_count(1);
    srv->set_payload_max_length(8 * 1024 * 1024);
    install(*srv);
    // Binding happens before the thread starts, so the port chosen for port 0 is known here.
    const int bound = port == 0 ? srv->bind_to_any_port("127.0.0.1") : (srv->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        return m_port = -1;
    m_port = bound;
    m_server = std::move(srv);
    httplib::Server *raw = m_server.get();
    m_thread = std::thread([raw] { raw->listen_after_bind(); });
    // Waits until the server is accepting, so the caller can connect as soon as start returns.
    while (!raw->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_port;
}

// The order matters: the thread uses the server through a raw pointer, so the server is destroyed
// only after the join. Repeated calls do nothing. Files, sessions and log survive, so they are
// still there after another start.
void FakeUyapPortal::stop()
{
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

void FakeUyapPortal::install(httplib::Server &srv)
{
    // Every request is logged with its body before it is answered; the tests' own routes come first.
    const auto logged = [this](Handler handler) {
        // Holds the handler by value, because it runs long after install has returned.
        return [this, handler](const httplib::Request &req, httplib::Response &res) {
            log(req);
            handler(req, res);
        };
    };
    // httplib uses the first matching route, so registering these before the built-in ones lets a
    // test replace a portal endpoint.
    std::vector<ExtraRoute> extra;
    {
        std::lock_guard lock(m_mutex);
        extra = m_routes;
    }
    for (const auto &r : extra) {
        if (r.method == "GET")
            srv.Get(r.pattern, logged(r.handler));
        else
            srv.Post(r.pattern, logged(r.handler));
    }

    // Locks m_mutex for the flag, so it must be called without the lock held. The setting is read
    // for each page, so a change shows at the next load.
    const auto signInPage = [this](const std::string &error) {
        bool calls;
        {
            std::lock_guard lock(m_mutex);
            calls = m_signInCallsPortal;
        }
        std::string html = "<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\"><title>UYAP Avukat Portal - Giriş</title>";
        html += kPortalPageStyle;
        html += "</head><body><header>UYAP Avukat Portal</header><main><h2>Avukat girişi</h2>";
        if (!error.empty())
            html += "<p class=\"hata\" id=\"hata\">" + portalHtmlEscape(error) + "</p>";
        html += "<form id=\"giris\" method=\"post\" action=\"/giris\">"
                "<label for=\"tckn\">T.C. kimlik numarası</label><input id=\"tckn\" name=\"tckn\" maxlength=\"11\">"
                "<label for=\"sifre\">Şifre</label><input id=\"sifre\" name=\"sifre\" type=\"password\">"
                "<button type=\"submit\" id=\"girisDugmesi\">Giriş yap</button></form></main>";
        if (calls)
            html += "<script>fetch('/oturum_durumu.ajx', {method: 'POST', credentials: 'same-origin'});</script>";
        html += "</body></html>";
        return html;
    };

    srv.Get("/", logged([this, signInPage](const httplib::Request &req, httplib::Response &res) {
        std::vector<File> files;
        std::string lawyer;
        bool signedIn;
        {
            // Copies what the page needs and reduces the session to a bool, because the pointer
            // may not outlive the lock and signInPage takes the lock again.
            std::lock_guard lock(m_mutex);
            signedIn = sessionOf(req) != nullptr;
            files = m_files;
            lawyer = m_lawyer;
        }
        if (!signedIn)
            return res.set_content(signInPage(""), "text/html; charset=utf-8");
        std::string html = "<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\"><title>UYAP Avukat Portal</title>";
        html += kPortalPageStyle;
        html += "</head><body><header>UYAP Avukat Portal · " + portalHtmlEscape(lawyer) +
                "</header><main><h2>Dosyalarım</h2><table><tr><th>Birim</th><th>Dosya No</th><th>Durum</th></tr>";
        for (const auto &f : files)
            html += "<tr><td>" + portalHtmlEscape(f.birimAdi) + "</td><td>" + portalHtmlEscape(f.dosyaNo) + "</td><td>" +
                    portalHtmlEscape(f.dosyaDurum) + "</td></tr>";
        // This call goes through portalCall, so opening the signed-in page uses up one request
        // when a limit is set.
        html += "</table></main><script>fetch('/avukat_bilgileri.ajx', {method: 'POST', credentials: "
                "'same-origin', headers: {'Content-Type': 'application/json'}, body: '{}'});</script></body></html>";
        res.set_content(html, "text/html; charset=utf-8");
    }));

    srv.Post("/giris", logged([this, signInPage](const httplib::Request &req, httplib::Response &res) {
        const std::string tckn = req.get_param_value("tckn");
        const std::string sifre = req.get_param_value("sifre");
        // Checks form only: eleven digits and a non-empty password sign in, while ten digits bring
        // back the page with the error and status 200.
        const bool digits = tckn.size() == 11 && std::all_of(tckn.begin(), tckn.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || sifre.empty())
            return res.set_content(signInPage("T.C. kimlik numarası ya da şifre hatalı."), "text/html; charset=utf-8");
        const std::string token = signIn();
        res.set_header("Set-Cookie", std::string(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Lax");
        // The browser follows with a GET of "/", now sending the cookie, and receives the file
        // list.
        res.set_redirect("/", 302);
    }));

    srv.Post("/cikis", logged([this](const httplib::Request &req, httplib::Response &res) {
        {
            std::lock_guard lock(m_mutex);
            // sessionOf returns the value without its key, so the entry is found by address. The
            // loop must stop after the erase, which invalidates the iterator. Without a session
            // only the redirect happens.
            if (Session *s = sessionOf(req))
                for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
                    if (&it->second == s) {
                        m_sessions.erase(it);
                        break;
                    }
        }
        res.set_redirect("/", 302);
    }));

    // Unlike the real portal, the sign-in probe of the page answers without a session too.
    srv.Post("/oturum_durumu.ajx", logged([this](const httplib::Request &req, httplib::Response &res) {
        // Bypasses portalCall, so it does not count towards the limit and reports SUCCESS with
        // oturum true or false.
        std::lock_guard lock(m_mutex);
        OJson out;
        out["oturum"] = sessionOf(req) != nullptr;
        res.set_header("uyapfc_rc", "SUCCESS");
        res.set_content(out.dump(), "application/json;charset=UTF-8");
    }));

    srv.Post("/avukat_bilgileri.ajx", logged([this](const httplib::Request &req, httplib::Response &res) {
        portalCall(req, res, [this](const OJson &) {
            OJson out;
            out["adSoyad"] = m_lawyer;
            out["baroSicilNo"] = "48213";
            return out;
        });
    }));

    // Returns one row per distinct tablo among the files of the requested kind. Seeded data gives
    // a single HUKUK row for "0", however many court files there are, and an empty array for an
    // unknown kind.
    srv.Post("/yargiBirimleriSorgula_brd.ajx", logged([this](const httplib::Request &req, httplib::Response &res) {
        portalCall(req, res, [this](const OJson &body) {
            const std::string kind = portalText(body, "yargiTuru");
            OJson rows = OJson::array();
            std::vector<std::string> seen;
            for (const auto &f : m_files) {
                if (f.tur != kind || std::find(seen.begin(), seen.end(), f.tablo) != seen.end())
                    continue;
                seen.push_back(f.tablo);
                OJson unit;
                unit["tablo"] = f.tablo;
                unit["yargiTuru"] = kind;
                unit["birimTuruAdi"] = f.tablo == "ICRA" ? "İcra Daireleri" : "Hukuk Mahkemeleri";
                rows.push_back(unit);
            }
            return rows;
        });
    }));

    srv.Post("/search_phrase_detayli.ajx", logged([this](const httplib::Request &req, httplib::Response &res) {
        portalCall(req, res, [this](const OJson &body) {
            const std::string tablo = portalText(body, "birimTuru2"), kind = portalText(body, "birimTuru3");
            // Values below 1 are raised to 1, which keeps the page window from starting at a
            // negative index.
            const long long size = std::max<long long>(1, body.value("pageSize", 500LL));
            const long long page = std::max<long long>(1, body.value("pageNumber", 1LL));
            OJson rows = OJson::array();
            long long index = 0;
            for (const auto &f : m_files) {
                if (f.tablo != tablo || f.tur != kind)
                    continue;
                // index counts matching files only. Page 2 with size 3 returns matches 3 to 5, and
                // a page past the end is an empty array.
                if (index >= (page - 1) * size && index < page * size) {
                    OJson row;
                    row["dosyaId"] = f.dosyaId;
                    row["birimId"] = f.birimId;
                    row["birimAdi"] = f.birimAdi;
                    row["dosyaNo"] = f.dosyaNo;
                    row["dosyaDurum"] = f.dosyaDurum;
                    row["dosyaTur"] = f.tur == "2" ? "İcra Dosyası" : "Hukuk Dava Dosyası";
                    rows.push_back(row);
                }
                ++index;
            }
            return rows;
        });
    }));

    // Ignores the request body, so every file with a hearing is returned whatever dates were asked
    // for.
    srv.Post("/avukat_durusma_sorgula_brd.ajx", logged([this](const httplib::Request &req, httplib::Response &res) {
        portalCall(req, res, [this](const OJson &) {
            OJson rows = OJson::array();
            for (const auto &f : m_files) {
                if (!f.durusma)
                    continue;
                OJson row;
                row["dosyaId"] = f.dosyaId;
                row["birimId"] = f.birimId;
                row["birimAdi"] = f.birimAdi;
                row["dosyaNo"] = f.dosyaNo;
                row["durusmaTarihi"] = *f.durusma;
                row["salon"] = f.salon;
                rows.push_back(row);
            }
            return rows;
        });
    }));

    // Builds the handler for both per-file endpoints: true returns the steps, false the parties.
    // An unknown dosyaId yields an empty array with SUCCESS, not an error.
    const auto perFile = [this](bool history) {
        return [this, history](const httplib::Request &req, httplib::Response &res) {
            portalCall(req, res, [this, history](const OJson &body) {
                const std::string id = portalText(body, "dosyaId");
                for (const auto &f : m_files)
                    if (f.dosyaId == id)
                        return history ? f.safahat : f.taraflar;
                return OJson(OJson::array());
            });
        };
    };
    srv.Post("/dosya_safahat_bilgileri_brd.ajx", logged(perFile(true)));
    srv.Post("/dosya_taraf_bilgileri_brd.ajx", logged(perFile(false)));
}

} // namespace kovnel::fake

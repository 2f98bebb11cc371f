#pragma once

#include "testserver/demo_office.h"
#include "testserver/fake_office_server.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kovnel::fake {

// A stand-in for the court portal's lawyer web application, on a port of its own on 127.0.0.1:
// a sign-in form, a session cookie, the lawyer's page, and the portal's request endpoints
// answering JSON with the "uyapfc_rc" result header from court files of the demo office. After
// the session ends they answer the portal's signed-out code; a request limit can be switched on.
class FakeUyapPortal {
public:
    struct File {
        std::string dosyaId, birimId, birimAdi, dosyaNo, dosyaDurum;
        std::string tablo, tur; // unit table and kind ("0" civil, "1" criminal, "2" enforcement)
        std::optional<std::string> durusma; // "dd.MM.yyyy HH:mm"
        std::string salon;
        OJson safahat = OJson::array();
        OJson taraflar = OJson::array();
    };

    FakeUyapPortal();
    ~FakeUyapPortal();
    FakeUyapPortal(const FakeUyapPortal &) = delete;
    FakeUyapPortal &operator=(const FakeUyapPortal &) = delete;

    // The court files of the office's first lawyer: open ones with histories and parties, a closed
    // one, a hearing or two in the coming weeks, and a file of a court the office has no case at.
    void seedFrom(const DemoOffice &office);

    int start(int port = 0);
    void stop();
    int port() const { return m_port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // Sessions end this long after sign-in; expireSessions ends every one now.
    void setSessionLifetime(std::chrono::milliseconds lifetime);
    void expireSessions();
    // After this many portal requests in one session every further one answers the portal's
    // request-limit code; none switches the limit off.
    void setRequestLimit(std::optional<int> requests);
    // The sign-in page itself calls the portal (as the real one does on its own domain).
    void setSignInPageCallsPortal(bool calls);

    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;
    // Extra routes for tests, matched before the portal's own; pattern as httplib (regex).
    void route(const std::string &method, const std::string &pattern, Handler handler);

    std::vector<LoggedRequest> requests() const;
    std::vector<LoggedRequest> requestsTo(const std::string &path) const;
    std::vector<File> files() const;
    void setFiles(std::vector<File> files);
    // A session for tests: the cookie value a signed-in browser would carry.
    std::string signIn();

    static constexpr const char *kCookie = "JSESSIONID";
    static constexpr const char *kSignedOutCode = "PRTL_GNL_10000-2";
    static constexpr const char *kLimitCode = "PRTL_GNL_1-1-1";

private:
    struct Session {
        std::chrono::steady_clock::time_point expires;
        int requests = 0;
    };
    struct ExtraRoute {
        std::string method, pattern;
        Handler handler;
    };

    void install(httplib::Server &srv);
    void log(const httplib::Request &req);
    // The session of a request's cookie, or nullptr when it has none or it ended. Locked.
    Session *sessionOf(const httplib::Request &req);
    void portalCall(const httplib::Request &req, httplib::Response &res, const std::function<OJson(const OJson &)> &data);

    mutable std::mutex m_mutex;
    std::vector<File> m_files;
    std::map<std::string, Session> m_sessions;
    std::chrono::milliseconds m_lifetime{std::chrono::minutes(30)};
    std::optional<int> m_limit;
    bool m_signInCallsPortal = false;
    long long m_counter = 0;
    std::string m_lawyer = "Av. Zeynep Arslan";
    std::vector<LoggedRequest> m_log;
    std::vector<ExtraRoute> m_routes;

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace kovnel::fake

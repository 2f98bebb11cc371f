#include "testserver/fake_office_server.h"

#include "testserver/routes.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <utility>

namespace kovnel::fake {

using namespace routes;


// Compares names without regard to case, as HTTP header names require. The first match wins; an
// absent header and an empty one both give "".
std::string LoggedRequest::header(const std::string &name) const
{
    const auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    const std::string wanted = lower(name);
    for (const auto &[k, v] : headers)
        if (lower(k) == wanted)
            return v;
    return {};
}

// Only the data is set up here; no socket is opened before start().
FakeOfficeServer::FakeOfficeServer() : m_office(DemoOffice::seeded()), m_updates(std::make_unique<UpdateChannel>()) {}

// The listener thread must be joined before the members go, since its handlers use this object.
FakeOfficeServer::~FakeOfficeServer() { stop(); }

// Port 0 takes any free port. Returns the port in use, or -1 when binding failed.
int FakeOfficeServer::start(int port)
{
    m_stopping = false;
    listenOn(port);
    return m_port;
}

void FakeOfficeServer::listenOn(int port)
{
    auto srv = std::make_unique<httplib::Server>();
    // One request per connection, and every answer says "Connection: close": no socket sits
    // idle, so stopping never waits for keep-alive connections, and no client reuses a socket
    // the server is about to drop. (A zero keep-alive time-out would instead drop requests
    // whose bytes arrive a moment after the connection.)
    srv->set_keep_alive_max_count(1);
    // 64 MiB, or 67,108,864 bytes; httplib refuses a larger body before a handler sees it.
    srv->set_payload_max_length(64 * 1024 * 1024);
    installRoutes(*srv);
    int bound = 0;
    if (port == 0)
        bound = srv->bind_to_any_port("127.0.0.1");
    else
        bound = srv->bind_to_port("127.0.0.1", port) ? port : -1;
    // Both ways of binding report failure as -1. The new server is then dropped and no thread
    // starts.
    if (bound <= 0) {
        m_port = -1;
        return;
    }
    // Kept after stop(), so that goOnline() can come back on the port the clients already know.
    m_port = bound;
    m_server = std::move(srv);
    // The thread holds a bare pointer, so the server may be destroyed only after the thread has
    // been joined; stop() keeps that order.
    httplib::Server *raw = m_server.get();
    m_thread = std::thread([raw] { raw->listen_after_bind(); });
    // Returns only when the listener is up, so a caller can connect straight away.
    while (!raw->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The flag and the wake-up come first: a handler sitting in a scripted hang would otherwise hold
// up the join for minutes. A second call finds no server and does nothing more.
void FakeOfficeServer::stop()
{
    m_stopping = true;
    m_waitCv.notify_all();
    if (m_server) {
        m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
        m_server.reset();
    }
}

// Clears the stop flag again, since waitInterruptible() returns at once while it is set. Data,
// tokens, faults and the log all stay.
void FakeOfficeServer::goOffline()
{
    stop();
    m_stopping = false;
}

// Does nothing while a server is already there.
void FakeOfficeServer::goOnline()
{
    if (!m_server)
        listenOn(m_port);
}

// Sleeps for d or until stop() begins, whichever is first. The predicate sends a spurious wake-up
// back to sleep.
void FakeOfficeServer::waitInterruptible(std::chrono::milliseconds d)
{
    std::unique_lock lock(m_waitMutex);
    m_waitCv.wait_for(lock, d, [this] { return m_stopping.load(); });
}

// Hands out a copy, so the caller can walk through it while new requests are being logged.
std::vector<LoggedRequest> FakeOfficeServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

// The path must match exactly and without its query, which is kept in rawQuery.
std::vector<LoggedRequest> FakeOfficeServer::requestsTo(const std::string &path) const
{
    std::lock_guard lock(m_mutex);
    std::vector<LoggedRequest> out;
    for (const auto &r : m_log)
        if (r.path == path)
            out.push_back(r);
    return out;
}

// m_seq runs on, so a mark taken with lastSeq() before clearing still works with requestAfter().
void FakeOfficeServer::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

unsigned long long FakeOfficeServer::lastSeq() const
{
    std::lock_guard lock(m_mutex);
    return m_seq;
}

// Finds the oldest match logged after a mark. With lastSeq() at 7, only requests numbered 8 or
// higher count; an empty method accepts all methods.
std::optional<LoggedRequest> FakeOfficeServer::requestAfter(unsigned long long after, const std::string &path,
                                                            const std::string &method) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &r : m_log)
        if (r.seq > after && r.path == path && (method.empty() || r.method == method))
            return r;
    return std::nullopt;
}

namespace {

// httplib reads a body for these methods only, and only once routing has begun.
bool carriesBody(const httplib::Request &req)
{
    return req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE";
}

// Where a request with a body goes when a scripted fault answers it: httplib reads the body
// first, then the fault's own route answers instead of the office's.
const char *const kScriptedPath = "/__scripted-fault__";

} // namespace

// A request shows in the log only once it is complete. One without a body is complete when it
// arrives; one with a body once the body has been read: when a scripted fault or a test's route
// takes it, or else after the office's handler, before the answer goes out.
void FakeOfficeServer::logRequest(const httplib::Request &req)
{
    std::lock_guard lock(m_mutex);
    LoggedRequest logged{req.method, req.path, {}, {}, req.body, {}, 0};
    auto unread = m_unread.find(&req);
    if (unread != m_unread.end()) {
        // A scripted fault or a test's route has logged the request already when finishRequest()
        // comes by; this keeps it to one entry.
        if (unread->second.logged)
            return;
        unread->second.logged = true;
        // A diverted request is logged under the path it came with, not under kScriptedPath.
        if (!unread->second.path.empty())
            logged.path = unread->second.path;
    }
    const auto q = req.target.find('?');
    if (q != std::string::npos)
        logged.rawQuery = req.target.substr(q + 1);
    for (const auto &[k, v] : req.headers)
        logged.headers.emplace(k, v);
    // Parts handed over through logParts() take precedence over the ones httplib collected.
    if (unread != m_unread.end() && unread->second.parts)
        logged.parts = *unread->second.parts;
    else
        for (const auto &[name, file] : req.files)
            logged.parts.push_back({name, file.filename, file.content_type, file.content});
    // Numbered under the same lock as the append, so the log is in ascending order of seq.
    logged.seq = ++m_seq;
    m_log.push_back(std::move(logged));
}

// Completes a request that has a body: logs it if nobody has, forgets its entry, then serves a
// fault that only delays. The office's handler has run by then, so its changes are in place before
// the client gets the answer; without a body the delay comes before the handler.
void FakeOfficeServer::finishRequest(const httplib::Request &req)
{
    std::optional<Fault> delayed;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_unread.find(&req);
        if (it == m_unread.end())
            return;
        delayed = it->second.fault;
    }
    logRequest(req);
    {
        std::lock_guard lock(m_mutex);
        // Entries are keyed by the request's address, which a later request may have again, so
        // none may outlive its request.
        m_unread.erase(&req);
    }
    if (delayed && delayed->delayMs > 0)
        waitInterruptible(std::chrono::milliseconds(delayed->delayMs));
}

// Stores the parts until logRequest() runs; after the request has been logged this no longer
// changes the log.
void FakeOfficeServer::logParts(const httplib::Request &req, std::vector<LoggedRequest::Part> parts)
{
    std::lock_guard lock(m_mutex);
    auto it = m_unread.find(&req);
    if (it != m_unread.end())
        it->second.parts = std::move(parts);
}

// Faults are tried in the order they were added, so for the same path an earlier one is used up
// before a later one.
void FakeOfficeServer::setFault(const std::string &method, const std::string &path, Fault fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.push_back({method, {path, std::move(fault)}});
}

void FakeOfficeServer::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

// Applies to tokens issued from now on; those already out keep their expiry.
void FakeOfficeServer::setAccessTokenLifetime(std::chrono::milliseconds lifetime)
{
    std::lock_guard lock(m_mutex);
    m_accessLifetime = lifetime;
}

// Moves each expiry a second into the past. Refresh tokens stay valid, so a client can still renew
// its session.
void FakeOfficeServer::expireAccessTokens()
{
    std::lock_guard lock(m_mutex);
    for (auto &[token, session] : m_access)
        session.expires = std::chrono::steady_clock::now() - std::chrono::seconds(1);
}

std::pair<std::string, std::string> FakeOfficeServer::issueTokens(long long userId)
{
    std::lock_guard lock(m_mutex);
    // The counter keeps tokens unique per sign-in: user 7 with the counter at 3 gets "erisim-7-3"
    // and "yenileme-7-3".
    ++m_tokenCounter;
    const std::string access = "erisim-" + std::to_string(userId) + "-" + std::to_string(m_tokenCounter);
    const std::string refresh = "yenileme-" + std::to_string(userId) + "-" + std::to_string(m_tokenCounter);
    m_access[access] = {userId, std::chrono::steady_clock::now() + m_accessLifetime};
    m_refresh[refresh] = userId;
    return {access, refresh};
}

// A refresh token works once. Looking it up and erasing it under one lock means that of two
// simultaneous requests only one gets the user id.
std::optional<long long> FakeOfficeServer::consumeRefreshToken(const std::string &token)
{
    std::lock_guard lock(m_mutex);
    auto it = m_refresh.find(token);
    if (it == m_refresh.end())
        return std::nullopt;
    const long long user = it->second;
    m_refresh.erase(it);
    return user;
}

void FakeOfficeServer::revokeRefreshToken(const std::string &token)
{
    std::lock_guard lock(m_mutex);
    m_refresh.erase(token);
}

void FakeOfficeServer::revokeAccessToken(const std::string &token)
{
    std::lock_guard lock(m_mutex);
    m_access.erase(token);
}

// Moves a registration on as if its mail had been confirmed; an unknown id is ignored.
void FakeOfficeServer::confirmRegistration(long long kayitId, bool withSession)
{
    std::lock_guard lock(m_mutex);
    auto it = m_auth.registrations.find(kayitId);
    if (it != m_auth.registrations.end())
        it->second.state = withSession ? AuthDemo::Registration::State::withSession
                                       : AuthDemo::Registration::State::emailOnly;
}

void FakeOfficeServer::expireRegistration(long long kayitId)
{
    std::lock_guard lock(m_mutex);
    auto it = m_auth.registrations.find(kayitId);
    if (it != m_auth.registrations.end())
        it->second.state = AuthDemo::Registration::State::expired;
}

// installRoutes() copies the list each time listening begins, so a route added while running also
// appears after goOffline() and goOnline().
void FakeOfficeServer::route(const std::string &method, const std::string &pattern, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes.push_back({method, pattern, std::move(handler)});
    if (m_server) {
        // Routes take effect on the next start; tests add them before start().
    }
}

bool FakeOfficeServer::hasExtraRoute(const std::string &method, const std::string &pattern) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_routes.begin(), m_routes.end(),
                       [&](const ExtraRoute &r) { return r.method == method && r.pattern == pattern; });
}

// Gives a copy of the account, so nothing points into m_office once the lock is released. A
// missing header, an unknown or expired token and a vanished account all end in the same 401. On
// nullopt the answer is already written and the caller just returns.
std::optional<Account> FakeOfficeServer::authorize(const httplib::Request &req, httplib::Response &res)
{
    const std::string auth = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (auth.rfind(prefix, 0) == 0) {
        std::lock_guard lock(m_mutex);
        auto it = m_access.find(auth.substr(prefix.size()));
        if (it != m_access.end() && it->second.expires > std::chrono::steady_clock::now()) {
            if (Account *a = m_office.accountById(it->second.userId))
                return *a;
        }
    }
    sendTitle(res, 401, "Oturum geçersiz.");
    return std::nullopt;
}

// The session is checked before the permission: no valid token gives 401, a valid one without the
// permission 403.
std::optional<Account> FakeOfficeServer::authorize(const httplib::Request &req, httplib::Response &res,
                                                   const std::string &permission)
{
    auto account = authorize(req, res);
    if (!account)
        return std::nullopt;
    if (std::find(account->permissions.begin(), account->permissions.end(), permission) == account->permissions.end()) {
        sendTitle(res, 403, "Bu işlem için yetkiniz yok.");
        return std::nullopt;
    }
    return account;
}

std::optional<Fault> FakeOfficeServer::takeFault(const httplib::Request &req)
{
    std::lock_guard lock(m_mutex);
    for (auto &[method, pf] : m_faults) {
        // times counts down to 0, at which the fault is passed over: 2 covers the next two
        // matching requests. A negative value never runs out.
        if ((method.empty() || method == req.method) && pf.first == req.path && pf.second.times != 0) {
            if (pf.second.times > 0)
                --pf.second.times;
            return pf.second;
        }
    }
    return std::nullopt;
}

// Answers as the fault scripts; false when it only delays and the office answers after it.
bool FakeOfficeServer::answerWithFault(const Fault &fault, httplib::Response &res)
{
    // Holds the request until stop() or for five minutes, and ignores the fault's other settings.
    if (fault.hang) {
        waitInterruptible(std::chrono::minutes(5));
        res.status = 503;
        return true;
    }
    if (fault.delayMs > 0)
        waitInterruptible(std::chrono::milliseconds(fault.delayMs));
    if (fault.dropMidBody) {
        // Always promises more than is sent, so the client sees a body cut short: 100 bytes are
        // declared as 200, and an empty body sends 16 braces against a declared 64.
        const size_t declared = std::max<size_t>(fault.body.size() * 2, 64);
        // Shared, because the provider runs after this function has returned and the fault may be
        // gone.
        auto body = std::make_shared<std::string>(fault.body.empty() ? std::string(16, '{') : fault.body);
        res.status = fault.status ? fault.status : 200;
        res.set_content_provider(declared, fault.contentType,
                                 [this, body](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (offset == 0)
                                         sink.write(body->data(), body->size());
                                     // Let the client read the head first: a connection that closes
                                     // before it has seen one makes the network layer quietly send
                                     // the request again.
                                     waitInterruptible(std::chrono::milliseconds(150));
                                     return false; // close mid-body
                                 });
        return true;
    }
    if (fault.status) {
        res.status = fault.status;
        res.set_content(fault.body, fault.contentType);
        return true;
    }
    return false;
}

void FakeOfficeServer::installRoutes(httplib::Server &srv)
{
    srv.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        // Taken once per request, here, because taking it uses up one of its times.
        std::optional<Fault> fault = takeFault(req);
        if (!carriesBody(req)) {
            logRequest(req);
            return fault && answerWithFault(*fault, res) ? httplib::Server::HandlerResponse::Handled
                                                         : httplib::Server::HandlerResponse::Unhandled;
        }
        std::lock_guard lock(m_mutex);
        Unread &unread = m_unread[&req];
        unread = {};
        unread.fault = fault;
        // A fault that only delays is not diverted: the office answers and finishRequest() waits
        // afterwards.
        if (fault && (fault->hang || fault->dropMidBody || fault->status)) {
            unread.path = req.path;
            // httplib hands this hook a const request that it owns as a plain object.
            const_cast<httplib::Request &>(req).path = kScriptedPath;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Runs after the handler, before the answer is written.
    srv.set_post_routing_handler([this](const httplib::Request &req, httplib::Response &) { finishRequest(req); });

    const Handler scripted = [this](const httplib::Request &req, httplib::Response &res) {
        std::optional<Fault> fault;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_unread.find(&req);
            if (it != m_unread.end() && !it->second.path.empty()) {
                // The real path goes back before the request is logged. Taking the fault out of
                // the entry keeps finishRequest() from waiting for its delay a second time.
                const_cast<httplib::Request &>(req).path = it->second.path;
                fault = std::exchange(it->second.fault, std::nullopt);
            }
        }
        logRequest(req);
        if (!fault || !answerWithFault(*fault, res))
            res.status = 404;
    };
    srv.Post(kScriptedPath, scripted);
    srv.Put(kScriptedPath, scripted);
    srv.Patch(kScriptedPath, scripted);
    srv.Delete(kScriptedPath, scripted);

    // Registered ahead of the office's own routes, and httplib takes the first match, so a test's
    // route can replace a built-in one.
    std::vector<ExtraRoute> extra;
    {
        std::lock_guard lock(m_mutex);
        extra = m_routes;
    }
    for (const auto &r : extra) {
        // A test's handler may take its time: its request shows before it runs.
        Handler logged = [this, h = r.handler](const httplib::Request &req, httplib::Response &res) {
            logRequest(req);
            h(req, res);
        };
        // GET keeps the plain handler, since the pre-routing hook has logged it already and the
        // wrapper would log it twice.
        if (r.method == "GET")
            srv.Get(r.pattern, r.handler);
        else if (r.method == "POST")
            srv.Post(r.pattern, logged);
        else if (r.method == "PUT")
            srv.Put(r.pattern, logged);
        else if (r.method == "DELETE")
            srv.Delete(r.pattern, logged);
        else if (r.method == "PATCH")
            srv.Patch(r.pattern, logged);
    }

    srv.Get("/health", [](const httplib::Request &, httplib::Response &res) {
        OJson b;
        b["status"] = "ok";
        sendJson(res, 200, b);
    });

    installAuthRoutes(*this, srv);
    installRecordRoutes(*this, srv);
    installCourtSyncRoutes(*this, srv);
    installAiRoutes(*this, srv);
    installUpdateRoutes(*this, srv);
    installPlatformRoutes(*this, srv);
    installGazeteRoutes(*this, srv);

    // Anything else is unknown to this server, answered the way the real one does.
    srv.set_error_handler([this](const httplib::Request &req, httplib::Response &res) {
        // Leaves alone the answers whose handler has set another status or written a body.
        if (res.status != 404 || !res.body.empty())
            return;
        // Like the real server, every "/api/" address wants a session before anything else.
        if (req.path.rfind("/api/", 0) == 0 && !authorize(req, res))
            return;
        // Reached with a live session, or outside "/api/". An unknown "/api/" address without a
        // token has already got its 401 from authorize().
        sendTitle(res, 404, "Kayıt bulunamadı.");
    });
}

} // namespace kovnel::fake

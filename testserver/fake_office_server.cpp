#include "testserver/fake_office_server.h"

#include <QLocale>
#include <QString>
#include <algorithm>

namespace kovnel::fake {

namespace {

void sendJson(httplib::Response &res, int status, const OJson &body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

void sendTitle(httplib::Response &res, int status, const std::string &title)
{
    OJson b;
    b["title"] = title;
    b["status"] = status;
    sendJson(res, status, b);
}

std::optional<OJson> bodyObject(const httplib::Request &req, httplib::Response &res)
{
    try {
        OJson j = OJson::parse(req.body);
        if (j.is_object())
            return j;
    } catch (const std::exception &) {
    }
    sendTitle(res, 400, "Gönderilen bilgiler geçersiz.");
    return std::nullopt;
}

int intParam(const httplib::Request &req, const char *name, int fallback)
{
    if (!req.has_param(name))
        return fallback;
    try {
        return std::stoi(req.get_param_value(name));
    } catch (const std::exception &) {
        return fallback;
    }
}

std::string lowerTr(const std::string &s)
{
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    return tr.toLower(QString::fromStdString(s)).toStdString();
}

bool contains(const OJson &o, const char *key, const std::string &needleLower)
{
    auto it = o.find(key);
    return it != o.end() && it->is_string() && lowerTr(it->get<std::string>()).find(needleLower) != std::string::npos;
}

OJson paged(const std::vector<OJson> &all, const httplib::Request &req)
{
    const int page = std::max(1, intParam(req, "page", 1));
    const int pageSize = std::clamp(intParam(req, "pageSize", 25), 1, 200);
    const size_t from = size_t(page - 1) * size_t(pageSize);
    OJson items = OJson::array();
    for (size_t i = from; i < all.size() && i < from + size_t(pageSize); ++i)
        items.push_back(all[i]);
    OJson out;
    out["items"] = items;
    out["page"] = page;
    out["pageSize"] = pageSize;
    out["totalCount"] = all.size();
    out["hasNextPage"] = from + size_t(pageSize) < all.size();
    return out;
}

OJson caseListItem(const OJson &k)
{
    OJson o;
    for (const char *key : {"id", "fileNumber", "title", "category", "status", "clientName", "clientId", "openedAt",
                            "openWorkCount", "responsibleLawyer", "courtName", "nextHearingAt"})
        o[key] = k.contains(key) ? k[key] : OJson();
    return o;
}

OJson clientListItem(const OJson &c)
{
    OJson o;
    for (const char *key : {"id", "fullName", "type", "isActive", "activeCaseCount", "phone", "email"})
        o[key] = c.contains(key) ? c[key] : OJson();
    return o;
}

} // namespace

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

FakeOfficeServer::FakeOfficeServer() : m_office(DemoOffice::seeded()) {}

FakeOfficeServer::~FakeOfficeServer() { stop(); }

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
    srv->set_payload_max_length(64 * 1024 * 1024);
    installRoutes(*srv);
    int bound = 0;
    if (port == 0)
        bound = srv->bind_to_any_port("127.0.0.1");
    else
        bound = srv->bind_to_port("127.0.0.1", port) ? port : -1;
    if (bound <= 0) {
        m_port = -1;
        return;
    }
    m_port = bound;
    m_server = std::move(srv);
    httplib::Server *raw = m_server.get();
    m_thread = std::thread([raw] { raw->listen_after_bind(); });
    while (!raw->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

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

void FakeOfficeServer::goOffline()
{
    stop();
    m_stopping = false;
}

void FakeOfficeServer::goOnline()
{
    if (!m_server)
        listenOn(m_port);
}

void FakeOfficeServer::waitInterruptible(std::chrono::milliseconds d)
{
    std::unique_lock lock(m_waitMutex);
    m_waitCv.wait_for(lock, d, [this] { return m_stopping.load(); });
}

std::vector<LoggedRequest> FakeOfficeServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

std::vector<LoggedRequest> FakeOfficeServer::requestsTo(const std::string &path) const
{
    std::lock_guard lock(m_mutex);
    std::vector<LoggedRequest> out;
    for (const auto &r : m_log)
        if (r.path == path)
            out.push_back(r);
    return out;
}

void FakeOfficeServer::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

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

void FakeOfficeServer::setAccessTokenLifetime(std::chrono::milliseconds lifetime)
{
    std::lock_guard lock(m_mutex);
    m_accessLifetime = lifetime;
}

void FakeOfficeServer::expireAccessTokens()
{
    std::lock_guard lock(m_mutex);
    for (auto &[token, session] : m_access)
        session.expires = std::chrono::steady_clock::now() - std::chrono::seconds(1);
}

std::pair<std::string, std::string> FakeOfficeServer::issueTokens(long long userId)
{
    std::lock_guard lock(m_mutex);
    ++m_tokenCounter;
    const std::string access = "erisim-" + std::to_string(userId) + "-" + std::to_string(m_tokenCounter);
    const std::string refresh = "yenileme-" + std::to_string(userId) + "-" + std::to_string(m_tokenCounter);
    m_access[access] = {userId, std::chrono::steady_clock::now() + m_accessLifetime};
    m_refresh[refresh] = userId;
    return {access, refresh};
}

void FakeOfficeServer::route(const std::string &method, const std::string &pattern, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes.push_back({method, pattern, std::move(handler)});
    if (m_server) {
        // Routes take effect on the next start; tests add them before start().
    }
}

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

bool FakeOfficeServer::applyFault(const httplib::Request &req, httplib::Response &res)
{
    std::optional<Fault> fault;
    {
        std::lock_guard lock(m_mutex);
        LoggedRequest logged{req.method, req.path, {}, {}, req.body};
        const auto q = req.target.find('?');
        if (q != std::string::npos)
            logged.rawQuery = req.target.substr(q + 1);
        for (const auto &[k, v] : req.headers)
            logged.headers.emplace(k, v);
        m_log.push_back(std::move(logged));
        for (auto &[method, pf] : m_faults) {
            if ((method.empty() || method == req.method) && pf.first == req.path && pf.second.times != 0) {
                if (pf.second.times > 0)
                    --pf.second.times;
                fault = pf.second;
                break;
            }
        }
    }
    if (!fault)
        return false;
    if (fault->hang) {
        waitInterruptible(std::chrono::minutes(5));
        res.status = 503;
        return true;
    }
    if (fault->delayMs > 0)
        waitInterruptible(std::chrono::milliseconds(fault->delayMs));
    if (fault->dropMidBody) {
        const size_t declared = std::max<size_t>(fault->body.size() * 2, 64);
        auto body = std::make_shared<std::string>(fault->body.empty() ? std::string(16, '{') : fault->body);
        res.status = fault->status ? fault->status : 200;
        res.set_content_provider(declared, fault->contentType,
                                 [body](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (offset == 0)
                                         sink.write(body->data(), body->size());
                                     return false; // close mid-body
                                 });
        return true;
    }
    if (fault->status) {
        res.status = fault->status;
        res.set_content(fault->body, fault->contentType);
        return true;
    }
    return false;
}

void FakeOfficeServer::installRoutes(httplib::Server &srv)
{
    srv.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        return applyFault(req, res) ? httplib::Server::HandlerResponse::Handled
                                    : httplib::Server::HandlerResponse::Unhandled;
    });

    std::vector<ExtraRoute> extra;
    {
        std::lock_guard lock(m_mutex);
        extra = m_routes;
    }
    for (const auto &r : extra) {
        if (r.method == "GET")
            srv.Get(r.pattern, r.handler);
        else if (r.method == "POST")
            srv.Post(r.pattern, r.handler);
        else if (r.method == "PUT")
            srv.Put(r.pattern, r.handler);
        else if (r.method == "DELETE")
            srv.Delete(r.pattern, r.handler);
        else if (r.method == "PATCH")
            srv.Patch(r.pattern, r.handler);
    }

    srv.Get("/health", [](const httplib::Request &, httplib::Response &res) {
        OJson b;
        b["status"] = "ok";
        sendJson(res, 200, b);
    });

    srv.Post("/api/auth/login", [this](const httplib::Request &req, httplib::Response &res) {
        auto body = bodyObject(req, res);
        if (!body)
            return;
        const std::string email = body->value("email", "");
        const std::string password = body->value("password", "");
        std::optional<Account> account;
        {
            std::lock_guard lock(m_mutex);
            if (Account *a = m_office.accountByEmail(email))
                account = *a;
        }
        if (!account || account->password != password)
            return sendTitle(res, 401, "E-posta adresi veya şifre hatalı.");
        if (account->requiresCode)
            return sendTitle(res, 428, "Bu hesapla e-postanıza gönderilen kodla giriş yapmalısınız.");
        const auto [access, refresh] = issueTokens(account->user["id"].get<long long>());
        OJson out;
        out["accessToken"] = access;
        out["refreshToken"] = refresh;
        out["user"] = account->user;
        out["permissions"] = account->permissions;
        sendJson(res, 200, out);
    });

    srv.Post("/api/auth/refresh", [this](const httplib::Request &req, httplib::Response &res) {
        auto body = bodyObject(req, res);
        if (!body)
            return;
        const auto token = body->find("refreshToken");
        std::optional<long long> userId;
        if (token != body->end() && token->is_string()) {
            std::lock_guard lock(m_mutex);
            auto it = m_refresh.find(token->get<std::string>());
            if (it != m_refresh.end()) {
                userId = it->second;
                m_refresh.erase(it); // renewal tokens are single-use
            }
        }
        if (!userId)
            return sendTitle(res, 401, "Oturum yenilenemedi.");
        const auto [access, refresh] = issueTokens(*userId);
        OJson out;
        out["accessToken"] = access;
        out["refreshToken"] = refresh;
        sendJson(res, 200, out);
    });

    srv.Get("/api/auth/me", [this](const httplib::Request &req, httplib::Response &res) {
        auto account = authorize(req, res);
        if (!account)
            return;
        OJson out;
        out["user"] = account->user;
        out["permissions"] = account->permissions;
        sendJson(res, 200, out);
    });

    srv.Post("/api/auth/logout", [this](const httplib::Request &req, httplib::Response &res) {
        try {
            const OJson body = OJson::parse(req.body);
            if (body.is_object() && body.contains("refreshToken") && body["refreshToken"].is_string()) {
                std::lock_guard lock(m_mutex);
                m_refresh.erase(body["refreshToken"].get<std::string>());
            }
        } catch (const std::exception &) {
        }
        const std::string auth = req.get_header_value("Authorization");
        if (auth.rfind("Bearer ", 0) == 0) {
            std::lock_guard lock(m_mutex);
            m_access.erase(auth.substr(7));
        }
        res.status = 204;
    });

    srv.Get("/api/cases", [this](const httplib::Request &req, httplib::Response &res) {
        if (!authorize(req, res, "cases.read"))
            return;
        const std::string search = req.has_param("search") ? lowerTr(req.get_param_value("search")) : "";
        const std::string status = req.has_param("status") ? req.get_param_value("status") : "";
        std::vector<OJson> rows;
        {
            std::lock_guard lock(m_mutex);
            for (const auto &k : m_office.cases) {
                if (!status.empty() && k["status"] != status)
                    continue;
                if (!search.empty() && !contains(k, "title", search) && !contains(k, "fileNumber", search) &&
                    !contains(k, "clientName", search))
                    continue;
                rows.push_back(caseListItem(k));
            }
        }
        sendJson(res, 200, paged(rows, req));
    });

    srv.Get("/api/clients", [this](const httplib::Request &req, httplib::Response &res) {
        if (!authorize(req, res, "clients.read"))
            return;
        const std::string search = req.has_param("search") ? lowerTr(req.get_param_value("search")) : "";
        std::vector<OJson> rows;
        {
            std::lock_guard lock(m_mutex);
            for (const auto &c : m_office.clients)
                if (search.empty() || contains(c, "fullName", search))
                    rows.push_back(clientListItem(c));
        }
        sendJson(res, 200, paged(rows, req));
    });

    // Anything else is unknown to this server, answered the way the real one does.
    srv.set_error_handler([this](const httplib::Request &req, httplib::Response &res) {
        if (res.status != 404 || !res.body.empty())
            return;
        // Like the real server, every "/api/" address wants a session before anything else.
        if (req.path.rfind("/api/", 0) == 0 && !authorize(req, res))
            return;
        sendTitle(res, 404, "Kayıt bulunamadı.");
    });
}

} // namespace kovnel::fake

#pragma once

#include "testserver/demo_auth.h"
#include "testserver/demo_guncelleme.h"
#include "testserver/demo_office.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kovnel::fake {

struct LoggedRequest {
    struct Part {
        std::string name, filename, contentType, content;
    };

    std::string method;
    std::string path;
    std::string rawQuery; // as sent, without "?"
    std::multimap<std::string, std::string> headers;
    std::string body;     // as sent; empty for multipart forms, whose parts are below
    std::vector<Part> parts;
    // Order in which requests became complete, counted from 1 for the server's lifetime
    // (clearLog does not restart it).
    unsigned long long seq = 0;

    std::string header(const std::string &name) const;
};

// A scripted misbehaviour for one path.
struct Fault {
    int status = 0;             // answer this status with `body` instead of the real handler
    std::string body;
    std::string contentType = "application/json";
    int delayMs = 0;            // wait before answering (really or with `status`; a request
                                // with a body is handled first, then its answer waits)
    bool hang = false;          // never answer (until the server stops)
    bool dropMidBody = false;   // send headers and part of the body, then close
    int times = -1;             // how many requests it applies to; -1: all
};

// The office server for tests and the demo: in-memory, seeded with Turkish demo data,
// bound to 127.0.0.1 only. Handlers run on the server's own threads; all state is guarded.
class FakeOfficeServer {
public:
    FakeOfficeServer();
    ~FakeOfficeServer();
    FakeOfficeServer(const FakeOfficeServer &) = delete;
    FakeOfficeServer &operator=(const FakeOfficeServer &) = delete;

    // Binds 127.0.0.1 (port 0: any free port) and starts serving; returns the port.
    int start(int port = 0);
    void stop();
    // Stops listening (clients get "connection refused") and comes back on the same port.
    void goOffline();
    void goOnline();
    int port() const { return m_port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // The log holds a request only once it is complete: method, path, query, headers, and the
    // body or the upload's parts, whether a handler or a scripted fault answers it. A request
    // shows before its answer goes out (a hanging or delayed one while it hangs or waits).
    std::vector<LoggedRequest> requests() const;
    std::vector<LoggedRequest> requestsTo(const std::string &path) const;
    void clearLog();
    // The sequence number of the newest logged request (0: none yet).
    unsigned long long lastSeq() const;
    // The first logged request after sequence number `after` to `path` (method "" matches every
    // method).
    std::optional<LoggedRequest> requestAfter(unsigned long long after, const std::string &path,
                                              const std::string &method = {}) const;

    // method "" matches every method
    void setFault(const std::string &method, const std::string &path, Fault fault);
    void clearFaults();

    void setAccessTokenLifetime(std::chrono::milliseconds lifetime);
    void expireAccessTokens();
    // Issues a session for a user without a sign-in request: {access, refresh}.
    std::pair<std::string, std::string> issueTokens(long long userId);
    // The user of a renewal token, which is used up by this (renewal tokens are single-use).
    std::optional<long long> consumeRefreshToken(const std::string &token);
    void revokeRefreshToken(const std::string &token);
    void revokeAccessToken(const std::string &token);

    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;
    // Extra routes for tests; pattern as httplib (regex). Added before the office's own.
    void route(const std::string &method, const std::string &pattern, Handler handler);
    // Whether a test added a route for exactly this method and pattern.
    bool hasExtraRoute(const std::string &method, const std::string &pattern) const;

    // Runs fn with the office locked.
    template<typename Fn>
    auto withOffice(Fn fn)
    {
        std::lock_guard lock(m_mutex);
        return fn(m_office);
    }
    template<typename Fn>
    auto withAuth(Fn fn)
    {
        std::lock_guard lock(m_mutex);
        return fn(m_auth, m_office);
    }
    // The update manifest and the release packages it names.
    UpdateChannel &updates() { return *m_updates; }

    // Test hooks for registration links.
    void confirmRegistration(long long kayitId, bool withSession);
    void expireRegistration(long long kayitId);

    // The signed-in account of a request, or nullopt after answering 401 itself.
    std::optional<Account> authorize(const httplib::Request &req, httplib::Response &res);
    // Same, and 403 when the account lacks the permission.
    std::optional<Account> authorize(const httplib::Request &req, httplib::Response &res, const std::string &permission);
    // The parts of a multipart request read by its handler itself, in the order they came
    // (the parsed form of other requests sorts them by name).
    void logParts(const httplib::Request &req, std::vector<LoggedRequest::Part> parts);

private:
    void installRoutes(httplib::Server &srv);
    void listenOn(int port);
    std::optional<Fault> takeFault(const httplib::Request &req);
    bool answerWithFault(const Fault &fault, httplib::Response &res);
    void logRequest(const httplib::Request &req);
    void finishRequest(const httplib::Request &req);
    void waitInterruptible(std::chrono::milliseconds d);

    struct Session {
        long long userId;
        std::chrono::steady_clock::time_point expires;
    };
    struct ExtraRoute {
        std::string method, pattern;
        Handler handler;
    };

    mutable std::mutex m_mutex;
    DemoOffice m_office;
    AuthDemo m_auth;
    std::map<std::string, Session> m_access;
    std::map<std::string, long long> m_refresh;
    std::chrono::milliseconds m_accessLifetime{std::chrono::hours(1)};
    long long m_tokenCounter = 0;
    std::vector<LoggedRequest> m_log;
    unsigned long long m_seq = 0;
    // Requests with a body that are not logged yet, until their body has been read.
    struct Unread {
        std::optional<std::vector<LoggedRequest::Part>> parts; // as read by the handler itself
        std::optional<Fault> fault;                           // to apply once the body is in
        std::string path;                                     // when a fault took the request aside
        bool logged = false;
    };
    std::map<const httplib::Request *, Unread> m_unread;
    std::vector<std::pair<std::string, std::pair<std::string, Fault>>> m_faults; // method, path, fault
    std::vector<ExtraRoute> m_routes;
    std::unique_ptr<UpdateChannel> m_updates;

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_waitMutex;
    std::condition_variable m_waitCv;
    std::atomic<bool> m_stopping{false};
};

} // namespace kovnel::fake

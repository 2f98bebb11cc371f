#pragma once

#include "testserver/fake_office_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kovnel::fake {

// The ways a broken or hostile office server answers a request.
enum class HostileAnswer {
    malformedJson,  // the real answer cut in half, still called JSON
    wrongTypes,     // numbers as texts, texts as numbers, lists as objects
    nullObjects,    // every object inside the answer (and an object answer itself) is null
    hugeStrings,    // the real answer with its first three texts grown to 10 MB each
    oddIds,         // ids negative, zero and beyond 2^63
    html,           // a proxy's "502 Bad Gateway" page with status 200
    emptyBody,      // status 200, nothing
    deepNesting,    // a list nested 100,000 deep
    drip,           // the real answer, one byte at a time
    resetMidBody,   // the real answer's head and half its body, then the connection closes
    hugeErrorTitle, // status 500 whose "title" is 5 MB long
    gzipBomb,       // status 200, a gzip body of 20 KB that unpacks to 20 MB of valid JSON
};

// A server in front of a normal fake office that signs in correctly (everything under
// "/api/auth/" and "/health" passes through unchanged) and answers every other request with
// a hostile answer: one kind for all, or each kind in turn. Bound to 127.0.0.1 only.
class HostileOfficeServer {
public:
    HostileOfficeServer();
    ~HostileOfficeServer();
    HostileOfficeServer(const HostileOfficeServer &) = delete;
    HostileOfficeServer &operator=(const HostileOfficeServer &) = delete;

    // Starts the office behind and the hostile front (port 0: any free port); returns the
    // front's port (or <= 0).
    int start(int port = 0);
    // Ends open drips at once and stops both servers.
    void stop();
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // The office behind: sessions are issued there.
    FakeOfficeServer &office() { return m_office; }

    static std::vector<HostileAnswer> all();
    static const char *name(HostileAnswer kind);
    static std::optional<HostileAnswer> fromName(const std::string &name);

    // Every request gets this kind from now on.
    void answerWith(HostileAnswer kind);
    // Each request gets the next kind, in the order of all().
    void answerInTurn();
    // Requests pass through unchanged.
    void passThrough();

    // One byte of a drip per this interval (the servers dripped one per second).
    void setDripInterval(std::chrono::milliseconds interval) { m_dripMs = int(interval.count()); }
    // Requests that got a hostile answer so far.
    int hostileAnswers() const { return m_hostile.load(); }

private:
    enum class Mode { passThrough, fixed, inTurn };
    void handle(const httplib::Request &req, httplib::Response &res);
    void forward(const httplib::Request &req, httplib::Response &res);
    bool sleepUnlessStopping(std::chrono::milliseconds d);

    FakeOfficeServer m_office;
    httplib::Server m_front;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<Mode> m_mode{Mode::passThrough};
    std::atomic<int> m_kind{0};
    std::atomic<int> m_turn{0};
    std::atomic<int> m_hostile{0};
    std::atomic<int> m_dripMs{1000};
    std::atomic<bool> m_stopping{false};
};

} // namespace kovnel::fake

#pragma once

#include "testserver/fake_office_server.h"
#include "tests/support/run_task.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace kovnel::test {

// What the program sent to the fake office server from the moment this is made: next() waits,
// running the event loop, for the next complete request to a path (and method) and returns it
// whole. Each path and method keeps its own place, so requests to other paths in between, or
// sent before the one asked for, are never skipped.
class SentRequests {
public:
    explicit SentRequests(const fake::FakeOfficeServer &server) : m_server(server), m_start(server.lastSeq()) {}

    std::optional<fake::LoggedRequest> next(const std::string &path, const std::string &method = {},
                                            std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        auto [place, fresh] = m_places.try_emplace({method, path}, m_start);
        std::optional<fake::LoggedRequest> found;
        waitUntil([&] { return (found = m_server.requestAfter(place->second, path, method)).has_value(); }, timeout);
        if (found)
            place->second = found->seq;
        return found;
    }

    // The body of next(path, method), or a note that nothing came.
    std::string nextBody(const std::string &path, const std::string &method = {})
    {
        const auto r = next(path, method);
        return r ? r->body : "(nothing sent to " + path + ")";
    }

    // Forgets what was sent so far: next() looks only at requests sent from now on.
    void skipSent()
    {
        m_start = m_server.lastSeq();
        m_places.clear();
    }

private:
    const fake::FakeOfficeServer &m_server;
    unsigned long long m_start;
    std::map<std::pair<std::string, std::string>, unsigned long long> m_places;
};

} // namespace kovnel::test

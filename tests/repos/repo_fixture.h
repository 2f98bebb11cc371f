#pragma once

#include "tests/data/api_fixture.h"

#include <QStandardPaths>
#include <functional>
#include <string>

namespace kovnel::test {

// The request as the server received it.
struct Sent {
    std::string method, path, rawQuery, body;
};

inline bool operator==(const Sent &a, const Sent &b)
{
    return a.method == b.method && a.path == b.path && a.rawQuery == b.rawQuery && a.body == b.body;
}

inline void PrintTo(const Sent &s, std::ostream *os)
{
    *os << s.method << ' ' << s.path << '?' << s.rawQuery << ' ' << s.body;
}

// One server call of a repository: what it must send, and checks on what it returns.
struct Call {
    const char *name;
    std::function<void()> run; // runs the call and checks the decoded answer
    Sent expected;
};

class RepoFixture : public ApiFixture {
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ApiFixture::SetUp();
        signIn();
    }

    // The one request the call made to the office's interface (the token renewal aside).
    Sent lastSent() const
    {
        Sent s;
        int count = 0;
        for (const auto &r : server.requests()) {
            if (r.path == "/api/auth/refresh")
                continue;
            ++count;
            s = {r.method, r.path, r.rawQuery, r.body};
        }
        EXPECT_EQ(count, 1) << "requests in one call";
        return s;
    }

    void runTable(const std::vector<Call> &calls)
    {
        for (const auto &c : calls) {
            SCOPED_TRACE(c.name);
            server.clearLog();
            c.run();
            const Sent s = lastSent();
            EXPECT_EQ(s.method, c.expected.method);
            EXPECT_EQ(s.path, c.expected.path);
            EXPECT_EQ(s.rawQuery, c.expected.rawQuery);
            EXPECT_EQ(s.body, c.expected.body);
        }
    }
};

} // namespace kovnel::test


#pragma once

// The document screens over the fake office server: a router that shows them at their own
// paths and records the rest.

#include "app/data/document_providers.h"
#include "tests/cases/screen_fixture.h"

#include <algorithm>

namespace kovnel::test {

class DocumentScreenFixture : public ScreenFixture {
protected:
    // Takes a permission from a demo user (on the server, before the sign-in).
    void revoke(long long user, const std::string &permission)
    {
        server.withOffice([&](fake::DemoOffice &o) {
            for (auto &a : o.accounts)
                if (a.user["id"] == user)
                    std::erase(a.permissions, permission);
        });
    }
    size_t documentListRequests() const
    {
        size_t n = 0;
        for (const auto &r : server.requestsTo("/api/documents"))
            n += r.method == "GET";
        return n;
    }
    // The ids of the documents a user may see, from the server's own data.
    std::vector<long long> documentIdsWhere(const std::function<bool(const fake::OJson &)> &keep)
    {
        std::vector<long long> out;
        server.withOffice([&](fake::DemoOffice &o) {
            for (const auto &d : o.documents)
                if (keep(d))
                    out.push_back(d["id"].get<long long>());
        });
        return out;
    }
};

} // namespace kovnel::test

#pragma once

#include "tests/data/api_fixture.h"
#include "testserver/demo_office.h"

#include <memory>
#include <string>

namespace kovnel::test {

// A signed-in client with one repository over it, and the part of the demo office that
// repository's calls reach (`Part` names it, e.g. &fake::DemoOffice::ai).
template<typename Repository, auto Part>
class RepositoryFixture : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        signIn();
        repo = std::make_unique<Repository>(client);
    }

    // The one request sent to a path.
    fake::LoggedRequest only(const std::string &path)
    {
        const auto sent = server.requestsTo(path);
        EXPECT_EQ(sent.size(), 1u) << path;
        return sent.empty() ? fake::LoggedRequest{} : sent.back();
    }

    // Reads or changes the server's own data under its lock.
    template<typename Fn>
    auto demo(Fn fn)
    {
        return server.withOffice([&](fake::DemoOffice &office) { return fn(*(office.*Part)); });
    }

    std::unique_ptr<Repository> repo;
};

} // namespace kovnel::test

#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kovnel::fake {

using OJson = nlohmann::ordered_json;

struct Account {
    OJson user;                       // the server's user object
    std::string password;
    std::vector<std::string> permissions;
    bool requiresCode = false;        // password sign-in answers 428
};

struct CourtSyncDemo; // demo_courtsync.h
struct AiDemo;        // demo_ai.h

// The seeded office: Turkish demo data, deterministic, big enough to page through.
struct DemoOffice {
    std::vector<Account> accounts;
    std::vector<OJson> clients;
    std::vector<OJson> cases;
    std::shared_ptr<CourtSyncDemo> courtSync;
    std::shared_ptr<AiDemo> ai;

    static DemoOffice seeded();
    Account *accountByEmail(const std::string &email);
    Account *accountById(long long id);
    OJson userSummary(long long id) const;
};

// Every permission the office server knows.
const std::vector<std::string> &allPermissions();
// ISO 8601 UTC with milliseconds, offset from now by the given number of minutes.
std::string isoFromNow(long long minutes);

} // namespace kovnel::fake

#pragma once

#include <map>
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

// The demo office: Turkish data, deterministic, big enough to page through.
struct DemoOffice {
    std::vector<Account> accounts;
    std::vector<OJson> clients;
    std::vector<OJson> cases;
    // Full records as the detail answers carry them; keys starting with "_" stay on the server.
    std::vector<OJson> hearings;
    std::vector<OJson> workItems;        // with comments, activities and time entries
    std::vector<OJson> documents;        // DocumentItem keys, "_sharedWith" ids, "_shares", "_log"
    std::map<long long, std::string> documentContent; // uploaded files; seeded ones are generated
    std::vector<OJson> notifications;    // "_userId": whose
    std::vector<OJson> calendarEntries;  // appointments, "_ownerId"
    std::vector<OJson> calendarShares;   // CalendarShare objects
    std::map<long long, std::string> feedTokens; // user id -> calendar feed token
    std::map<long long, std::string> feedLastRead; // user id -> when a calendar program last read the feed
    std::vector<OJson> reports;          // ReportDefinition objects
    long long nextId = 50000;            // ids of records made while serving
    std::shared_ptr<CourtSyncDemo> courtSync;
    std::shared_ptr<AiDemo> ai;

    static DemoOffice seeded();
    // The same office grown to `caseCount` cases and a few hundred clients (more than one page
    // of 200), for benchmarks and for looking at long lists.
    static DemoOffice seededLarge(int caseCount = 600);
    Account *accountByEmail(const std::string &email);
    Account *accountById(long long id);
    OJson userSummary(long long id) const;
    OJson *caseById(long long id);
    OJson *clientById(long long id);
    OJson *workItemById(long long id);
    OJson *documentById(long long id);
    // The bytes served for a document: an upload's own content, else a small generated file.
    std::string contentOf(const OJson &document) const;
};

// Every permission the office server knows.
const std::vector<std::string> &allPermissions();
// ISO 8601 UTC with milliseconds, offset from now by the given number of minutes.
std::string isoFromNow(long long minutes);
std::string isoNow();
// Any date or ISO 8601 text the client sends, normalised to the server's UTC form; "" when
// it does not parse.
std::string normaliseIso(const std::string &text);

} // namespace kovnel::fake

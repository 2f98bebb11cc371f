#pragma once

#include "testserver/demo_office.h"

#include <set>
#include <string>
#include <vector>

namespace kovnel::fake {

// The court-synchronisation side of the demo office: what the portal and the bridges brought
// in, the links of court files to cases, the bridge accounts and the record of runs.
struct CourtSyncDemo {
    struct Bridge {
        OJson account;     // as the server answers it (no key)
        std::string token; // the whole key, never answered again after create/rotate
    };

    std::vector<OJson> events; // newest first
    std::vector<OJson> links;
    std::vector<Bridge> bridges;
    std::vector<OJson> runs;   // newest first
    OJson lastSyncAt;          // text or null

    // The portal permission: whether in-program transfer is on, and its pacing wishes.
    bool portalOpen = true;
    int enAzSaniye = 25;
    int enCokSaniye = 40;
    int dakikadaEnCok = 2;

    // Court files ("unit|number") and movements already received, so a second upload of the
    // same data updates instead of creating.
    std::set<std::string> knownFiles;
    std::set<std::string> knownMovements;

    long long nextEventId = 1;
    long long nextLinkId = 1;
    long long nextAccountId = 1;
    long long nextRunId = 1;
    long long tokenCounter = 0;

    // The case (id) of a court file, through a link first and then by court name and file
    // number; 0 when no case matches.
    long long matchCase(const DemoOffice &office, const std::string &courtName, const std::string &fileNumber) const;
    OJson *event(long long id);
    // Issues a new bridge key: "kvb_" and 28 characters; its first 8 characters are the prefix.
    std::string newToken();
};

std::shared_ptr<CourtSyncDemo> seedCourtSync(const DemoOffice &office);

// "2025/511 E." and "2025 / 511" both become "2025/511".
std::string normalizeFileNumber(const std::string &number);

} // namespace kovnel::fake

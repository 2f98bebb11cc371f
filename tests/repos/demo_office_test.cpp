/*
 * Seeds the in-memory demo office and walks through its records, checking the list sizes, that ids
 * do not repeat and that references lead to existing records. The account ids are gathered first
 * because the later loops look people up in them. The record ids go into one shared set, whose
 * highest value is finally compared with the next id to be handed out.
 */
#include "testserver/demo_office.h"

#include <gtest/gtest.h>

#include <set>

using namespace kovnel::fake;

namespace {

// Every id one demo record names must exist, or the screens open records that are not there.
TEST(DemoOffice, IsLargeEnoughToPageAndConsistent)
{
    DemoOffice o = DemoOffice::seeded();
    // The repository tests expect these same totals, such as 60 cases and 80 documents, so
    // changing the seed means changing them too.
    EXPECT_EQ(o.cases.size(), 60u);
    EXPECT_EQ(o.clients.size(), 30u);
    EXPECT_EQ(o.workItems.size(), 120u);
    EXPECT_EQ(o.documents.size(), 80u);
    EXPECT_GE(o.hearings.size(), 30u);
    EXPECT_GE(o.notifications.size(), 60u);
    EXPECT_GE(o.calendarEntries.size(), 20u);

    std::set<long long> users, ids;
    for (const auto &a : o.accounts)
        users.insert(a.user["id"].get<long long>());
    // Null passes, as for a case without a responsible lawyer; otherwise the summary must be an
    // object whose id belongs to an account.
    const auto person = [&](const OJson &summary) {
        return summary.is_null() || (summary.is_object() && users.count(summary["id"].get<long long>()) == 1);
    };
    // Takes the lookup as a parameter so that it serves cases, clients, work items and documents
    // alike. A null id passes without a lookup.
    const auto optional = [](const OJson &id, auto find) { return id.is_null() || find(id.get<long long>()) != nullptr; };
    // insert reports false for an id already present. The set spans the record kinds, so a client
    // and a case with the same id fail as well.
    const auto unique = [&ids](const OJson &id) { return ids.insert(id.get<long long>()).second; };

    for (const auto &k : o.cases) {
        EXPECT_TRUE(unique(k["id"]));
        EXPECT_NE(o.clientById(k["clientId"].get<long long>()), nullptr);
        // The case carries its own copy of the client's name, and the two must agree.
        EXPECT_EQ(k["clientName"], (*o.clientById(k["clientId"].get<long long>()))["fullName"]);
        EXPECT_TRUE(person(k["responsibleLawyer"]));
    }
    for (const auto &c : o.clients)
        EXPECT_TRUE(unique(c["id"]));
    for (const auto &h : o.hearings) {
        EXPECT_TRUE(unique(h["id"]));
        EXPECT_NE(o.caseById(h["caseId"].get<long long>()), nullptr);
        EXPECT_TRUE(person(h["attendingLawyer"]));
    }
    for (const auto &w : o.workItems) {
        // Adds the record's id to a failure message, which would otherwise not tell which turn of
        // the loop failed.
        SCOPED_TRACE(w["id"].dump());
        EXPECT_TRUE(unique(w["id"]));
        EXPECT_TRUE(person(w["assignedTo"]));
        EXPECT_TRUE(person(w["assignedBy"]));
        EXPECT_TRUE(optional(w["caseId"], [&](long long id) { return o.caseById(id); }));
        for (const auto &c : w["comments"])
            EXPECT_TRUE(person(c["author"]));
    }
    for (const auto &d : o.documents) {
        SCOPED_TRACE(d["id"].dump());
        EXPECT_TRUE(unique(d["id"]));
        EXPECT_TRUE(person(d["uploadedBy"]));
        EXPECT_TRUE(optional(d["caseId"], [&](long long id) { return o.caseById(id); }));
        EXPECT_TRUE(optional(d["clientId"], [&](long long id) { return o.clientById(id); }));
        EXPECT_TRUE(optional(d["workItemId"], [&](long long id) { return o.workItemById(id); }));
        for (const auto &s : d["_shares"])
            EXPECT_TRUE(person(s["sharedWith"]) && person(s["sharedBy"]));
    }
    for (const auto &n : o.notifications) {
        EXPECT_TRUE(unique(n["id"]));
        EXPECT_EQ(users.count(n["_userId"].get<long long>()), 1u);
        // These links may be absent as well as null. The presence check comes first because
        // operator[] on a const JSON object must not be given a missing key.
        if (n.contains("workItemId")) {
            EXPECT_TRUE(optional(n["workItemId"], [&](long long id) { return o.workItemById(id); }));
        }
        if (n.contains("caseId")) {
            EXPECT_TRUE(optional(n["caseId"], [&](long long id) { return o.caseById(id); }));
        }
        if (n.contains("documentId")) {
            EXPECT_TRUE(optional(n["documentId"], [&](long long id) { return o.documentById(id); }));
        }
    }
    for (const auto &e : o.calendarEntries)
        EXPECT_TRUE(person(e["owner"]));
    // ids made while serving never meet the demo data's own
    EXPECT_LT(*ids.rbegin(), o.nextId);

    // two seedings are the same office, apart from the times taken from the clock
    const DemoOffice again = DemoOffice::seeded();
    for (size_t i = 0; i < o.workItems.size(); ++i)
        EXPECT_EQ(o.workItems[i]["title"], again.workItems[i]["title"]);
}

} // namespace

/*
 * Clones the demo office's first court event, document and work item many times over onto one
 * case. growCase makes the copies inside the server's withOffice, so a test calls it before it
 * opens the page that reads them.
 */
#pragma once

// A large case in the demo office, for the case page's tests and its benchmark: 500 court events
// (every fourth with a document), 200 documents and 100 work items on one case.

#include "testserver/demo_courtsync.h"
#include "testserver/fake_office_server.h"

#include <QDateTime>
#include <string>

namespace kovnel::test {

inline std::string isoHoursAgo(int hours)
{
    return QDateTime::currentDateTimeUtc().addSecs(-3600LL * hours).toString(Qt::ISODate).toStdString();
}

inline void growCase(fake::FakeOfficeServer &server, qint64 caseId)
{
    server.withOffice([caseId](fake::DemoOffice &o) {
        // Copies, not references: the lists grow below and could move their elements. The office
        // must hold at least one of each to copy from.
        const fake::OJson event = o.courtSync->events.front();
        const fake::OJson document = o.documents.front();
        const fake::OJson item = o.workItems.front();
        for (int i = 0; i < 200; ++i) {
            fake::OJson d = document;
            d["id"] = 700000 + i;
            d["caseId"] = caseId;
            d["workItemId"] = fake::OJson();
            d["fileName"] = "Ek belge " + std::to_string(i) + ".pdf";
            d["createdAt"] = isoHoursAgo(5 * i + 2);
            o.documents.push_back(d);
        }
        for (int i = 0; i < 500; ++i) {
            fake::OJson e = event;
            e["id"] = 800000 + i;
            e["caseId"] = caseId;
            e["hearingId"] = fake::OJson();
            // Events 0, 4, ... 496 name documents 700000 to 700124, so 125 documents come with an
            // event and 75 do not.
            e["documentId"] = i % 4 == 0 ? fake::OJson(700000 + i / 4) : fake::OJson();
            e["occurredAt"] = isoHoursAgo(3 * i + 1);
            e["isSeen"] = i % 3 != 0;
            // Inserting at position i keeps the new events newest first and ahead of those already
            // there.
            o.courtSync->events.insert(o.courtSync->events.begin() + i, e);
        }
        for (int i = 0; i < 100; ++i) {
            fake::OJson w = item;
            w["id"] = 900000 + i;
            w["caseId"] = caseId;
            w["title"] = "Ek iş " + std::to_string(i);
            w["status"] = i % 5 == 0 ? "Tamamlandi" : "DevamEdiyor";
            w["createdAt"] = isoHoursAgo(7 * i + 3);
            o.workItems.push_back(w);
        }
    });
}

} // namespace kovnel::test

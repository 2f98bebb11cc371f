#pragma once

// The first tab of the case page ("Özet"): parties, the next step, hearings, the latest court
// events, the file's facts and the notes.

#include "app/core/clock.h"

#include <QString>
#include <any>
#include <functional>

class QWidget;

namespace kovnel {

struct CaseData;

struct CaseOverviewActions {
    // Opens a page above the case page, with the route's extra value.
    std::function<void(const QString &location, std::any extra)> push;
    // A tap on a court event the user has not seen yet.
    std::function<void(qint64 eventId)> markSeen;
};

// Blocks are named "overviewBlock:<title>"; the rows inside "partyRow:client" and
// "partyRow:opponent", "nextHearingCard", "nextWorkCard", "hearingRow:<id>",
// "courtEventRow:<id>" (its tag "courtEventTag"), "infoRow:<label>" and "caseNotes".
QWidget *buildCaseOverview(const CaseData &data, const Clock &clock, CaseOverviewActions actions);

} // namespace kovnel

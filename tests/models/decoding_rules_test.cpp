// The decoding rules every record shares, checked on every office record.

#include "tests/models/fixtures.h"
#include "tests/support/decoding_rules.h"

#include "app/data/models/app_user.h"
#include "app/data/models/calendar_records.h"
#include "app/data/models/case_records.h"
#include "app/data/models/document_records.h"
#include "app/data/models/notification_records.h"
#include "app/data/models/paged.h"
#include "app/data/models/search_records.h"
#include "app/data/models/work_records.h"

using namespace kovnel;
using namespace kovnel::test::decoding;

namespace {

// These lists are built from one another, so a path added here reaches each record that embeds a
// user. Constants in one file are initialised from top to bottom, which is why a list has to stand
// below the ones it uses.
const Paths userReq{"/id"};
const Paths hearingReq = Paths{"/id"} + inside("/attendingLawyer", userReq);
const Paths caseListReq = Paths{"/id"} + inside("/responsibleLawyer", userReq);
// A record's own keys come first, then the lists of the records nested in it, each placed at the
// key that holds it.
const Paths workItemReq = Paths{"/id"} + under("/assignedTo", userReq) + under("/assignedBy", userReq);
const Paths commentReq = Paths{"/id"} + under("/author", userReq);
const Paths activityReq = Paths{"/id"} + inside("/actor", userReq);
const Paths timeEntryReq = Paths{"/id"} + under("/user", userReq);
// The deepest of the lists. The path of a comment's author is put together in three steps: "/id"
// from userReq, "/author" in commentReq and "/comments/0" here, which leads to
// "/comments/0/author/id". The abilities stand as a plain path because WorkAbilities brings no
// list of its own.
const Paths workDetailReq = Paths{"/id"} + under("/assignedTo", userReq) + under("/assignedBy", userReq)
    + inside("/comments/0", commentReq) + inside("/activities/0", activityReq)
    + inside("/timeEntries/0", timeEntryReq) + Paths{"/abilities"} + inside("/approvedBy", userReq);
// A workload row has no "/id" of its own and is known by its user. The list is used again through
// officeReq, and through that in the dashboard, where the user's id lies at
// "/office/teamWorkload/0/user/id".
const Paths teamReq = under("/user", userReq);
const Paths officeReq = inside("/teamWorkload/0", teamReq);
const Paths documentReq = Paths{"/id"} + under("/uploadedBy", userReq);
const Paths shareReq = Paths{"/id"} + under("/sharedWith", userReq) + under("/sharedBy", userReq);
// The same content as teamReq, kept apart so that either record can change without touching the
// other.
const Paths accessReq = under("/user", userReq);
// A calendar event is listed by "/sourceId" where most of the other records have "/id".
const Paths calendarEventReq = Paths{"/sourceId"} + inside("/owner", userReq);
const Paths calendarShareReq = Paths{"/id"} + under("/owner", userReq) + under("/viewer", userReq);

// The table is built on the first call and the same vector is returned from then on, so references
// to its rows stay valid while the program runs. A new record needs a row with its name, fixture,
// decoder and paths. A path with "/0" points at the first element of an array, so the fixture must
// have at least one there. The optional last list appears in the three rows that contain a
// hearing, and names its "source" key wherever the hearing sits, such as "/hearings/0/source" in
// CaseDetail.
const std::vector<RecordCase> &records()
{
    static const std::vector<RecordCase> all = {
        {"UserSummary", FX_USER, decoder<UserSummary>(), userReq},
        {"AppUser", FX_APP_USER, decoder<AppUser>(), userReq},
        {"Paged<CaseListItem>", FX_PAGED_CASES, decoder<Paged<CaseListItem>>(), inside("/items/0", caseListReq)},
        {"CaseListItem", FX_CASE_LIST_ITEM, decoder<CaseListItem>(), caseListReq},
        {"CaseDetail", FX_CASE_DETAIL, decoder<CaseDetail>(),
         Paths{"/id"} + inside("/workItems/0", workItemReq) + inside("/hearings/0", hearingReq)
             + inside("/responsibleLawyer", userReq),
         {"/hearings/0/source"}},
        {"ClientListItem", FX_CLIENT_LIST_ITEM, decoder<ClientListItem>(), {"/id"}},
        {"ClientDetail", FX_CLIENT_DETAIL, decoder<ClientDetail>(),
         Paths{"/id"} + inside("/cases/0", caseListReq) + inside("/createdBy", userReq)},
        {"Hearing", FX_HEARING, decoder<Hearing>(), hearingReq, {"/source"}},
        {"WorkItem", FX_WORK_ITEM, decoder<WorkItem>(), workItemReq},
        {"WorkItemDetail", FX_WORK_ITEM_DETAIL, decoder<WorkItemDetail>(), workDetailReq},
        {"WorkAbilities", FX_WORK_ABILITIES, decoder<WorkAbilities>(), {}},
        {"WorkComment", FX_WORK_COMMENT, decoder<WorkComment>(), commentReq},
        {"WorkActivity", FX_WORK_ACTIVITY, decoder<WorkActivity>(), activityReq},
        {"TimeEntry", FX_TIME_ENTRY, decoder<TimeEntry>(), timeEntryReq},
        {"AppNotification", FX_NOTIFICATION, decoder<AppNotification>(), {"/id"}},
        {"Dashboard", FX_DASHBOARD, decoder<Dashboard>(),
         Paths{"/mine"} + inside("/urgentWork/0", workItemReq) + inside("/awaitingMyApproval/0", workItemReq)
             + inside("/upcomingHearings/0", hearingReq) + inside("/office", officeReq),
         {"/upcomingHearings/0/source"}},
        {"MyWorkSummary", FX_MY_WORK, decoder<MyWorkSummary>(), {}},
        {"OfficeSummary", FX_OFFICE, decoder<OfficeSummary>(), officeReq},
        {"StatusCount", FX_STATUS_COUNT, decoder<StatusCount>(), {}},
        {"TeamWorkload", FX_TEAM_WORKLOAD, decoder<TeamWorkload>(), teamReq},
        {"LawyerOverview", FX_LAWYER_OVERVIEW, decoder<LawyerOverview>(), under("/lawyer", userReq)},
        {"CaseStatusCount", FX_CASE_STATUS_COUNT, decoder<CaseStatusCount>(), {}},
        {"HesapSilmeBilgisi", FX_HESAP_SILME, decoder<HesapSilmeBilgisi>(), {}},
        {"DocumentItem", FX_DOCUMENT_ITEM, decoder<DocumentItem>(), documentReq},
        {"DocumentDetail", FX_DOCUMENT_DETAIL, decoder<DocumentDetail>(),
         under("/document", documentReq) + inside("/shares/0", shareReq) + inside("/accessLog/0", accessReq)
             + Paths{"/abilities"}},
        {"DocumentAbilities", FX_DOCUMENT_ABILITIES, decoder<DocumentAbilities>(), {}},
        {"DocumentAccessEntry", FX_DOCUMENT_ACCESS, decoder<DocumentAccessEntry>(), accessReq},
        {"DocumentShare", FX_DOCUMENT_SHARE, decoder<DocumentShare>(), shareReq},
        {"DocumentLimits", FX_DOCUMENT_LIMITS, decoder<DocumentLimits>(), {}},
        {"UserDocumentActivity", FX_USER_DOCUMENT_ACTIVITY, decoder<UserDocumentActivity>(), under("/user", userReq)},
        {"CalendarView", FX_CALENDAR_VIEW, decoder<CalendarView>(),
         inside("/owner", userReq) + inside("/events/0", calendarEventReq)},
        {"CalendarEvent", FX_CALENDAR_EVENT, decoder<CalendarEvent>(), calendarEventReq},
        {"CalendarFeed", FX_CALENDAR_FEED, decoder<CalendarFeed>(), {}},
        {"CalendarShare", FX_CALENDAR_SHARE, decoder<CalendarShare>(), calendarShareReq},
        {"CalendarSharing", FX_CALENDAR_SHARING, decoder<CalendarSharing>(),
         inside("/sharedByMe/0", calendarShareReq) + inside("/sharedWithMe/0", calendarShareReq)},
        {"SearchResults", FX_SEARCH_RESULTS, decoder<SearchResults>(), {}},
        {"SearchHit", FX_SEARCH_HIT, decoder<SearchHit>(), {}},
        {"ResmiGazete", FX_GAZETTE, decoder<ResmiGazete>(), {"/tarih"}},
        {"ResmiGazeteKalem", FX_GAZETTE_ITEM, decoder<ResmiGazeteKalem>(), {}},
        {"ResmiGazeteMetni", FX_GAZETTE_TEXT, decoder<ResmiGazeteMetni>(), {}},
    };
    return all;
}

} // namespace

// Takes the function's name and not its result. The checks themselves come from the macro, so this
// file supplies nothing but data, and a rule added there applies to the whole table.
KOVNEL_DECODING_RULE_TESTS(DecodingRules, records)

/*
 * Decodes notifications, the dashboard with its personal and office figures, the per-lawyer
 * overview and the facts shown around deleting an account. Dashboard is the widest root: it passes
 * its parts to MyWorkSummary, WorkItem, Hearing and OfficeSummary, and the last goes on to
 * TeamWorkload. Several keys are read and then dropped, so the records hold less than the answer
 * carries. Counts that are kept fall back to zero when missing, which makes a missing count look
 * the same as a real zero.
 */
#include "app/data/models/notification_records.h"

#include "app/data/models/decoding.h"

namespace kovnel {

AppNotification AppNotification::fromJson(const Json &json)
{
    const JsonReader r(json, "AppNotification");
    AppNotification n;
    n.id = r.requiredInt("id");
    // A type this program doesn't know becomes isGuncellendi, so a new kind of notification is
    // still listed, with the title and body the server sent.
    n.type = readEnum<NotificationType>(r, "type");
    n.title = r.stringOr("title");
    n.body = r.stringOr("body");
    n.isRead = r.flagOr("isRead", false);
    n.createdAt = r.dateOrNow("createdAt");
    // The three ids are read independently of each other: none, one or several may be set, and
    // code that opens the target has to choose its own order.
    n.workItemId = r.optInt("workItemId");
    n.caseId = r.optInt("caseId");
    n.documentId = r.optInt("documentId");
    return n;
}

MyWorkSummary MyWorkSummary::fromJson(const Json &json)
{
    const JsonReader r(json, "MyWorkSummary");
    MyWorkSummary m;
    m.openCount = r.intOr("openCount", 0);
    m.dueTodayCount = r.intOr("dueTodayCount", 0);
    m.overdueCount = r.intOr("overdueCount", 0);
    (void)r.optInt("inReviewCount");
    (void)r.optInt("completedLast7Days");
    return m;
}

StatusCount StatusCount::fromJson(const Json &json)
{
    const JsonReader r(json, "StatusCount");
    (void)readEnum<WorkStatus>(r, "status");
    (void)r.optInt("count");
    // Neither value is kept, so the result is the same for each element. Reading the status still
    // has an effect: one that is present but isn't text fails here and with it the decoding of the
    // list.
    return StatusCount{};
}

TeamWorkload TeamWorkload::fromJson(const Json &json)
{
    const JsonReader r(json, "TeamWorkload");
    TeamWorkload t;
    t.user = r.requiredObject("user", &UserSummary::fromJson);
    t.openCount = r.intOr("openCount", 0);
    t.overdueCount = r.intOr("overdueCount", 0);
    t.dueTodayCount = r.intOr("dueTodayCount", 0);
    t.inReviewCount = r.intOr("inReviewCount", 0);
    t.completedLast30Days = r.intOr("completedLast30Days", 0);
    return t;
}

OfficeSummary OfficeSummary::fromJson(const Json &json)
{
    const JsonReader r(json, "OfficeSummary");
    OfficeSummary o;
    (void)r.optInt("openWorkCount");
    (void)r.optInt("overdueWorkCount");
    (void)r.optInt("unassignedReviewCount");
    o.activeCaseCount = r.intOr("activeCaseCount", 0);
    (void)r.optInt("activeClientCount");
    (void)r.optInt("hearingsNext7Days");
    (void)r.list("byStatus", &StatusCount::fromJson);
    o.teamWorkload = r.list("teamWorkload", &TeamWorkload::fromJson);
    return o;
}

Dashboard Dashboard::fromJson(const Json &json)
{
    const JsonReader r(json, "Dashboard");
    Dashboard d;
    d.mine = r.requiredObject("mine", &MyWorkSummary::fromJson);
    (void)r.list("urgentWork", &WorkItem::fromJson);
    d.awaitingMyApproval = r.list("awaitingMyApproval", &WorkItem::fromJson);
    d.upcomingHearings = r.list("upcomingHearings", &Hearing::fromJson);
    (void)r.optInt("unreadNotificationCount");
    // Optional, unlike mine: an answer without the office block is still a valid dashboard.
    d.office = r.optObject("office", &OfficeSummary::fromJson);
    return d;
}

CaseStatusCount CaseStatusCount::fromJson(const Json &json)
{
    const JsonReader r(json, "CaseStatusCount");
    CaseStatusCount c;
    // A missing or unknown status counts as aktif. Entries aren't merged, so a list may then hold
    // two aktif entries, for example 4 and 1, and a lookup that stops at the first would miss the
    // second.
    c.status = readEnum<CaseStatus>(r, "status");
    c.count = r.intOr("count", 0);
    return c;
}

LawyerOverview LawyerOverview::fromJson(const Json &json)
{
    const JsonReader r(json, "LawyerOverview");
    LawyerOverview l;
    l.lawyer = r.requiredObject("lawyer", &UserSummary::fromJson);
    l.activeCaseCount = r.intOr("activeCaseCount", 0);
    l.totalCaseCount = r.intOr("totalCaseCount", 0);
    l.casesByStatus = r.list("casesByStatus", &CaseStatusCount::fromJson);
    l.openWorkCount = r.intOr("openWorkCount", 0);
    l.overdueWorkCount = r.intOr("overdueWorkCount", 0);
    l.inReviewCount = r.intOr("inReviewCount", 0);
    (void)r.optInt("upcomingHearingCount");
    l.unseenCourtEventCount = r.intOr("unseenCourtEventCount", 0);
    // Date and title are separate optional keys, so one can be there without the other; test each
    // before use.
    l.nextHearingAt = r.optDate("nextHearingAt");
    l.nextHearingTitle = r.optString("nextHearingTitle");
    return l;
}

HesapSilmeBilgisi HesapSilmeBilgisi::fromJson(const Json &json)
{
    const JsonReader r(json, "HesapSilmeBilgisi");
    HesapSilmeBilgisi h;
    // A missing flag reads as false, which is the answer that the office stays open.
    h.buroKapanir = r.flagOr("buroKapanir", false);
    h.buroAdi = r.stringOr("buroAdi");
    h.digerKullanici = r.intOr("digerKullanici", 0);
    return h;
}

} // namespace kovnel

/*
 * Turns the server's JSON for work items into records. Each fromJson wraps its object in a
 * JsonReader labelled with the type's name, starts from a default-constructed record and fills it
 * key by key. WorkItemDetail is the root of the larger answer: it hands the decoders of comments,
 * activities, time entries and abilities to the reader, while people go through
 * UserSummary::fromJson. A result cast to void belongs to a key that the record has no field for.
 * The functions share no state.
 */
#include "app/data/models/work_records.h"

#include "app/data/models/decoding.h"

namespace kovnel {

// The row form keeps less than WorkItemDetail: assignedBy, for one, is read as a required object
// here too, but then dropped.
WorkItem WorkItem::fromJson(const Json &json)
{
    const JsonReader r(json, "WorkItem");
    WorkItem w;
    w.id = r.requiredInt("id");
    (void)r.optString("code");
    w.title = r.stringOr("title");
    (void)r.optString("kind");
    w.priority = readEnum<WorkPriority>(r, "priority");
    w.status = readEnum<WorkStatus>(r, "status");
    // Taken from its own key and not compared with dueAt, so the two may disagree.
    w.isOverdue = r.flagOr("isOverdue", false);
    w.assignedTo = r.requiredObject("assignedTo", &UserSummary::fromJson);
    (void)r.requiredObject("assignedBy", &UserSummary::fromJson);
    w.requiresApproval = r.flagOr("requiresApproval", false);
    (void)r.optInt("commentCount");
    w.createdAt = r.dateOrNow("createdAt");
    (void)r.optDate("updatedAt");
    w.dueAt = r.optDate("dueAt");
    w.caseId = r.optInt("caseId");
    w.caseFileNumber = r.optString("caseFileNumber");
    (void)r.optString("caseTitle");
    w.clientName = r.optString("clientName");
    return w;
}

WorkAbilities WorkAbilities::fromJson(const Json &json)
{
    const JsonReader r(json, "WorkAbilities");
    WorkAbilities a;
    // Every ability falls back to false, so a missing key withholds the action: an answer holding
    // only canEdit true leaves the other six off.
    a.canEdit = r.flagOr("canEdit", false);
    a.canChangeStatus = r.flagOr("canChangeStatus", false);
    a.canReassign = r.flagOr("canReassign", false);
    a.canApprove = r.flagOr("canApprove", false);
    a.canComment = r.flagOr("canComment", false);
    a.canLogTime = r.flagOr("canLogTime", false);
    a.canDelete = r.flagOr("canDelete", false);
    return a;
}

// The id is not kept, so two comments with equal author, body and time compare as equal.
WorkComment WorkComment::fromJson(const Json &json)
{
    const JsonReader r(json, "WorkComment");
    WorkComment c;
    (void)r.requiredInt("id");
    c.author = r.requiredObject("author", &UserSummary::fromJson);
    c.body = r.stringOr("body");
    c.createdAt = r.dateOrNow("createdAt");
    return c;
}

WorkActivity WorkActivity::fromJson(const Json &json)
{
    const JsonReader r(json, "WorkActivity");
    WorkActivity a;
    (void)r.requiredInt("id");
    (void)r.optString("type");
    a.description = r.stringOr("description");
    a.createdAt = r.dateOrNow("createdAt");
    // Optional, unlike a comment's author, so a history line can stand without a person.
    a.actor = r.optObject("actor", &UserSummary::fromJson);
    return a;
}

TimeEntry TimeEntry::fromJson(const Json &json)
{
    const JsonReader r(json, "TimeEntry");
    TimeEntry t;
    (void)r.requiredInt("id");
    t.user = r.requiredObject("user", &UserSummary::fromJson);
    t.minutes = r.intOr("minutes", 0);
    t.workDate = r.dateOrNow("workDate");
    t.note = r.optString("note");
    return t;
}

WorkItemDetail WorkItemDetail::fromJson(const Json &json)
{
    const JsonReader r(json, "WorkItemDetail");
    WorkItemDetail w;
    w.id = r.requiredInt("id");
    w.code = r.stringOr("code");
    w.title = r.stringOr("title");
    w.kind = readEnum<WorkKind>(r, "kind");
    w.priority = readEnum<WorkPriority>(r, "priority");
    w.status = readEnum<WorkStatus>(r, "status");
    w.isOverdue = r.flagOr("isOverdue", false);
    w.assignedTo = r.requiredObject("assignedTo", &UserSummary::fromJson);
    w.assignedBy = r.requiredObject("assignedBy", &UserSummary::fromJson);
    w.requiresApproval = r.flagOr("requiresApproval", false);
    // Not summed from timeEntries: entries of 30 and 45 minutes with no spentMinutes key still
    // give 0.
    w.spentMinutes = r.intOr("spentMinutes", 0);
    (void)r.optFlag("isArchived");
    w.createdAt = r.dateOrNow("createdAt");
    (void)r.optDate("updatedAt");
    w.comments = r.list("comments", &WorkComment::fromJson);
    w.activities = r.list("activities", &WorkActivity::fromJson);
    w.timeEntries = r.list("timeEntries", &TimeEntry::fromJson);
    w.abilities = r.requiredObject("abilities", &WorkAbilities::fromJson);
    w.description = r.optString("description");
    w.dueAt = r.optDate("dueAt");
    w.reminderAt = r.optDate("reminderAt");
    w.caseId = r.optInt("caseId");
    w.caseFileNumber = r.optString("caseFileNumber");
    w.caseTitle = r.optString("caseTitle");
    w.clientName = r.optString("clientName");
    w.approvedBy = r.optObject("approvedBy", &UserSummary::fromJson);
    // Stays empty when there is no estimate, which keeps that apart from an estimate of 0.
    w.estimatedMinutes = r.optInt("estimatedMinutes");
    w.startedAt = r.optDate("startedAt");
    w.completedAt = r.optDate("completedAt");
    (void)r.optDate("approvedAt");
    return w;
}

} // namespace kovnel

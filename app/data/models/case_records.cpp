/*
 * Decodes hearings, cases and clients from the server's JSON. Each fromJson wraps its object in a
 * JsonReader labelled with the type name, asks for the record's own id with requiredInt, and reads
 * the other keys with a fallback value or into an optional. Records nest: a client's detail holds
 * case rows, and a case's detail holds work items and hearings. Keys cast to void are read but not
 * stored.
 */
#include "app/data/models/case_records.h"

#include "app/data/models/decoding.h"

namespace kovnel {

namespace {

// "source" is the one key that takes any JSON value: its text form is matched against the wire
// values. Only a text can spell a wire value (numbers, flags, lists and objects never do), so
// every other value lands on the default.
HearingSource readHearingSource(const JsonReader &r)
{
    const Json *value = r.get("source");
    // The pointer is tested before is_string() is called through it. A missing key and a value
    // such as 3 both end here as HearingSource::elle.
    if (!value || !value->is_string())
        return HearingSource::elle;
    // get_ref borrows the string inside the JSON instead of copying it, so the view is valid only
    // while that JSON lives; it is used up within this call.
    return fromApi<HearingSource>(std::string_view(value->get_ref<const std::string &>()));
}

} // namespace

Hearing Hearing::fromJson(const Json &json)
{
    const JsonReader r(json, "Hearing");
    Hearing h;
    h.id = r.requiredInt("id");
    // A hearing sent without a case gets 0, so 0 here means that no case id arrived. The optional
    // caseId of CalendarEvent marks the same situation with an empty value instead.
    h.caseId = r.intOr("caseId", 0);
    h.caseFileNumber = r.stringOr("caseFileNumber");
    (void)r.optString("caseTitle");
    (void)r.optString("clientName");
    h.title = r.stringOr("title");
    h.scheduledAt = r.dateOrNow("scheduledAt");
    h.status = readEnum<HearingStatus>(r, "status");
    h.location = r.optString("location");
    h.attendingLawyer = r.optObject("attendingLawyer", &UserSummary::fromJson);
    h.notes = r.optString("notes");
    h.source = readHearingSource(r);
    h.isManuallyEdited = r.flagOr("isManuallyEdited", false);
    h.lastSyncedAt = r.optDate("lastSyncedAt");
    return h;
}

// The row and CaseDetail read many of the same keys in two separate functions, so a key renamed on
// the server has to be changed in both. The row carries summary values, the open work count and
// the next hearing date, where the detail has whole lists.
CaseListItem CaseListItem::fromJson(const Json &json)
{
    const JsonReader r(json, "CaseListItem");
    CaseListItem c;
    c.id = r.requiredInt("id");
    c.fileNumber = r.stringOr("fileNumber");
    c.title = r.stringOr("title");
    c.category = readEnum<CaseCategory>(r, "category");
    c.status = readEnum<CaseStatus>(r, "status");
    c.clientName = r.stringOr("clientName");
    (void)r.optInt("clientId");
    c.openedAt = r.dateOrNow("openedAt");
    c.openWorkCount = r.intOr("openWorkCount", 0);
    c.responsibleLawyer = r.optObject("responsibleLawyer", &UserSummary::fromJson);
    c.courtName = r.optString("courtName");
    c.nextHearingAt = r.optDate("nextHearingAt");
    return c;
}

CaseDetail CaseDetail::fromJson(const Json &json)
{
    const JsonReader r(json, "CaseDetail");
    CaseDetail c;
    c.id = r.requiredInt("id");
    c.fileNumber = r.stringOr("fileNumber");
    c.title = r.stringOr("title");
    c.category = readEnum<CaseCategory>(r, "category");
    c.status = readEnum<CaseStatus>(r, "status");
    // The detail keeps the client's id, with 0 when none was sent, while the list row reads that
    // key and drops it, keeping only the client's name.
    c.clientId = r.intOr("clientId", 0);
    c.clientName = r.stringOr("clientName");
    c.openedAt = r.dateOrNow("openedAt");
    c.workItems = r.list("workItems", &WorkItem::fromJson);
    // These entries go through the same Hearing::fromJson as a hearing read by itself, so a change
    // to its rules also affects how a whole case is decoded.
    c.hearings = r.list("hearings", &Hearing::fromJson);
    c.responsibleLawyer = r.optObject("responsibleLawyer", &UserSummary::fromJson);
    c.courtName = r.optString("courtName");
    c.courtFileNumber = r.optString("courtFileNumber");
    c.opposingParty = r.optString("opposingParty");
    c.description = r.optString("description");
    // The closing date and the status are decoded independently. Nothing here checks that they
    // agree, so a case may have a closed status without a date, or the reverse.
    c.closedAt = r.optDate("closedAt");
    return c;
}

ClientListItem ClientListItem::fromJson(const Json &json)
{
    const JsonReader r(json, "ClientListItem");
    ClientListItem c;
    c.id = r.requiredInt("id");
    c.fullName = r.stringOr("fullName");
    c.type = readEnum<ClientType>(r, "type");
    // A client sent without this flag counts as active; ClientDetail uses the same fallback, so
    // the list and the client page agree.
    c.isActive = r.flagOr("isActive", true);
    c.activeCaseCount = r.intOr("activeCaseCount", 0);
    c.phone = r.optString("phone");
    c.email = r.optString("email");
    return c;
}

ClientDetail ClientDetail::fromJson(const Json &json)
{
    const JsonReader r(json, "ClientDetail");
    ClientDetail c;
    (void)r.requiredInt("id");
    c.fullName = r.stringOr("fullName");
    c.type = readEnum<ClientType>(r, "type");
    c.isActive = r.flagOr("isActive", true);
    c.createdAt = r.dateOrNow("createdAt");
    // The client's cases are decoded as list rows, not as full cases, so they have no hearings or
    // work items; a field added to CaseListItem appears here too.
    c.cases = r.list("cases", &CaseListItem::fromJson);
    c.identityNumber = r.optString("identityNumber");
    c.phone = r.optString("phone");
    c.email = r.optString("email");
    c.address = r.optString("address");
    c.contactPerson = r.optString("contactPerson");
    c.notes = r.optString("notes");
    (void)r.optObject("createdBy", &UserSummary::fromJson);
    return c;
}

} // namespace kovnel

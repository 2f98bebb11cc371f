/*
 * Decodes the merged calendar, its feed address and its sharing lists from JSON, and builds the
 * body that creates an appointment. The decoders nest: a view decodes its events and a sharing
 * answer decodes its shares, with people read through UserSummary. Some keys are read and cast to
 * void, which means they go through the reader but have no field in the record. An event also
 * works out which in-program page it opens.
 */
#include "app/data/models/calendar_records.h"

#include "app/data/models/decoding.h"

namespace kovnel {

CalendarEvent CalendarEvent::fromJson(const Json &json)
{
    const JsonReader r(json, "CalendarEvent");
    CalendarEvent e;
    e.sourceId = r.requiredInt("sourceId");
    e.source = readEnum<CalendarEventSource>(r, "source");
    e.title = r.stringOr("title");
    (void)r.optString("description");
    e.startsAt = r.dateOrNow("startsAt");
    (void)r.optDate("endsAt");
    e.isAllDay = r.flagOr("isAllDay", false);
    e.location = r.optString("location");
    (void)r.optObject("owner", &UserSummary::fromJson);
    e.caseId = r.optInt("caseId");
    e.caseFileNumber = r.optString("caseFileNumber");
    e.clientName = r.optString("clientName");
    e.statusLabel = r.optString("statusLabel");
    e.fromCourtSync = r.flagOr("fromCourtSync", false);
    e.isOverdue = r.flagOr("isOverdue", false);
    return e;
}

// A due date with sourceId 42 gives "/work/42". A hearing with sourceId 7 and caseId 12 gives
// "/cases/12": the hearing's own id is not used, because the address is that of its case.
std::optional<QString> CalendarEvent::route() const
{
    switch (source) {
    case CalendarEventSource::isTeslimi:
        return u"/work/" + QString::number(sourceId);
    case CalendarEventSource::durusma:
        if (caseId)
            return u"/cases/" + QString::number(*caseId);
        return std::nullopt;
    case CalendarEventSource::randevu:
        return std::nullopt;
    }
    // Reached only if source holds a value outside the three cases. With no default label, a
    // compiler can warn when a new enumerator is not handled above.
    return std::nullopt;
}

CalendarView CalendarView::fromJson(const Json &json)
{
    const JsonReader r(json, "CalendarView");
    CalendarView v;
    (void)r.optDate("from");
    (void)r.optDate("to");
    // The owner is kept once, here on the view; the owner sent with a single event is read but
    // dropped.
    v.owner = r.optObject("owner", &UserSummary::fromJson);
    v.events = r.list("events", &CalendarEvent::fromJson);
    return v;
}

OrderedJson CalendarEntryInput::toJson() const
{
    // The order of the assignments below is the order of the keys in the body, so a moved line
    // changes the output.
    OrderedJson j = OrderedJson::object();
    j["title"] = toJsonValue(title);
    j["description"] = toJsonValue(description);
    j["kind"] = std::string(wireValue(kind));
    j["ownerId"] = toJsonValue(ownerId);
    j["startsAt"] = toJsonValue(startsAt);
    j["endsAt"] = toJsonValue(endsAt);
    j["isAllDay"] = isAllDay;
    j["location"] = toJsonValue(location);
    j["caseId"] = toJsonValue(caseId);
    j["clientId"] = toJsonValue(clientId);
    // CalendarEntryInput has no reminder field, so the key is sent as a constant null.
    j["reminderAt"] = nullptr;
    return j;
}

CalendarFeed CalendarFeed::fromJson(const Json &json)
{
    const JsonReader r(json, "CalendarFeed");
    CalendarFeed f;
    f.url = r.stringOr("url");
    (void)r.optDate("createdAt");
    f.lastAccessedAt = r.optDate("lastAccessedAt");
    return f;
}

CalendarShare CalendarShare::fromJson(const Json &json)
{
    const JsonReader r(json, "CalendarShare");
    CalendarShare s;
    (void)r.requiredInt("id");
    // Both people are required, unlike the optional owner of a view: the fields are plain
    // UserSummary values and could not show that one is absent.
    s.owner = r.requiredObject("owner", &UserSummary::fromJson);
    s.viewer = r.requiredObject("viewer", &UserSummary::fromJson);
    s.canEdit = r.flagOr("canEdit", false);
    (void)r.optDate("createdAt");
    return s;
}

CalendarSharing CalendarSharing::fromJson(const Json &json)
{
    const JsonReader r(json, "CalendarSharing");
    CalendarSharing s;
    // Both lists use the same record type, so only the key tells shares given from shares
    // received; swapping the two would still compile.
    s.sharedByMe = r.list("sharedByMe", &CalendarShare::fromJson);
    s.sharedWithMe = r.list("sharedWithMe", &CalendarShare::fromJson);
    return s;
}

} // namespace kovnel

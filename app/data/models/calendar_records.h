#pragma once

#include "app/core/json.h"
#include "app/data/models/app_user.h"
#include "app/data/models/enums.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace kovnel {

// One item of the merged calendar: a hearing, a work item due or an appointment.
struct CalendarEvent {
    // The id of the hearing, work item or appointment behind the item.
    qint64 sourceId = 0;
    CalendarEventSource source = CalendarEventSource::randevu;
    QString title;
    QDateTime startsAt;
    bool isAllDay = false;
    std::optional<QString> location;
    std::optional<qint64> caseId;
    std::optional<QString> caseFileNumber;
    std::optional<QString> clientName;
    // The item's status as the server words it.
    std::optional<QString> statusLabel;
    // Taken over from the court portal.
    bool fromCourtSync = false;
    bool isOverdue = false;

    static CalendarEvent fromJson(const Json &json);

    // The in-program address that opens the item: the work item of a due date, the case of a
    // hearing; none for appointments and for hearings without a case.
    std::optional<QString> route() const;

    bool operator==(const CalendarEvent &) const = default;
};

// The merged calendar of one person for a period.
struct CalendarView {
    // Whose calendar this is.
    std::optional<UserSummary> owner;
    std::vector<CalendarEvent> events;

    static CalendarView fromJson(const Json &json);
    bool operator==(const CalendarView &) const = default;
};

// The body that creates an appointment.
struct CalendarEntryInput {
    QString title;
    std::optional<QString> description;
    CalendarEntryKind kind = CalendarEntryKind::diger;
    std::optional<qint64> ownerId;
    QDateTime startsAt;
    std::optional<QDateTime> endsAt;
    bool isAllDay = false;
    std::optional<QString> location;
    std::optional<qint64> caseId;
    std::optional<qint64> clientId;

    // Eleven keys in a fixed order; dates in UTC, absent values and "reminderAt" as null.
    OrderedJson toJson() const;
};

// The address of the calendar feed that outside calendar programs read.
struct CalendarFeed {
    QString url;
    // When an outside program last read the feed.
    std::optional<QDateTime> lastAccessedAt;

    static CalendarFeed fromJson(const Json &json);
    bool operator==(const CalendarFeed &) const = default;
};

// owner's calendar may be seen (and with canEdit changed) by viewer.
struct CalendarShare {
    UserSummary owner;
    UserSummary viewer;
    bool canEdit = false;

    static CalendarShare fromJson(const Json &json);
    bool operator==(const CalendarShare &) const = default;
};

struct CalendarSharing {
    std::vector<CalendarShare> sharedByMe;
    std::vector<CalendarShare> sharedWithMe;

    static CalendarSharing fromJson(const Json &json);
    bool operator==(const CalendarSharing &) const = default;
};

} // namespace kovnel

#pragma once

#include "app/core/json.h"
#include "app/data/models/app_user.h"
#include "app/data/models/enums.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace kovnel {

// A work item (iş) as a row of work lists, of a case and of the dashboard.
struct WorkItem {
    qint64 id = 0;
    QString title;
    WorkPriority priority = WorkPriority::normal;
    WorkStatus status = WorkStatus::yeni;
    // The server's word; nothing is worked out on the device.
    bool isOverdue = false;
    UserSummary assignedTo;
    bool requiresApproval = false;
    QDateTime createdAt;
    std::optional<QDateTime> dueAt;
    std::optional<qint64> caseId;
    std::optional<QString> caseFileNumber;
    std::optional<QString> clientName;

    static WorkItem fromJson(const Json &json);
    bool operator==(const WorkItem &) const = default;
};

// What the signed-in user may do with one work item.
struct WorkAbilities {
    bool canEdit = false;
    bool canChangeStatus = false;
    bool canReassign = false;
    bool canApprove = false;
    bool canComment = false;
    bool canLogTime = false;
    bool canDelete = false;

    static WorkAbilities fromJson(const Json &json);
    bool operator==(const WorkAbilities &) const = default;
};

struct WorkComment {
    UserSummary author;
    QString body;
    QDateTime createdAt;

    static WorkComment fromJson(const Json &json);
    bool operator==(const WorkComment &) const = default;
};

// One line of a work item's history.
struct WorkActivity {
    // The server's sentence for the event.
    QString description;
    QDateTime createdAt;
    std::optional<UserSummary> actor;

    static WorkActivity fromJson(const Json &json);
    bool operator==(const WorkActivity &) const = default;
};

// One logged amount of time.
struct TimeEntry {
    UserSummary user;
    qint64 minutes = 0;
    // The day the work was done.
    QDateTime workDate;
    std::optional<QString> note;

    static TimeEntry fromJson(const Json &json);
    bool operator==(const TimeEntry &) const = default;
};

// The full work item: the answer of reading, creating, changing, re-assigning, approving a work
// item and of changing its status.
struct WorkItemDetail {
    qint64 id = 0;
    // The item's short code.
    QString code;
    QString title;
    WorkKind kind = WorkKind::diger;
    WorkPriority priority = WorkPriority::normal;
    WorkStatus status = WorkStatus::yeni;
    bool isOverdue = false;
    UserSummary assignedTo;
    UserSummary assignedBy;
    bool requiresApproval = false;
    // Total logged minutes.
    qint64 spentMinutes = 0;
    QDateTime createdAt;
    std::vector<WorkComment> comments;
    std::vector<WorkActivity> activities;
    std::vector<TimeEntry> timeEntries;
    WorkAbilities abilities;
    std::optional<QString> description;
    std::optional<QDateTime> dueAt;
    std::optional<QDateTime> reminderAt;
    std::optional<qint64> caseId;
    std::optional<QString> caseFileNumber;
    std::optional<QString> caseTitle;
    std::optional<QString> clientName;
    std::optional<UserSummary> approvedBy;
    std::optional<qint64> estimatedMinutes;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;

    static WorkItemDetail fromJson(const Json &json);
    bool operator==(const WorkItemDetail &) const = default;
};

} // namespace kovnel

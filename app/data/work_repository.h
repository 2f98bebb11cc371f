#pragma once

// Work items on the office server: the filtered list, one item, its changes and the item
// actions. Comments, status changes and time entries wait in the outbox while offline.

#include "app/core/json.h"
#include "app/data/api/api_client.h"
#include "app/data/models/enums.h"
#include "app/data/models/paged.h"
#include "app/data/models/work_records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <memory>
#include <optional>

namespace kovnel {

struct WorkItemInput {
    QString title;
    std::optional<QString> description;
    WorkKind kind = WorkKind::diger;
    WorkPriority priority = WorkPriority::normal;
    std::optional<qint64> caseId;
    // Only a new item is assigned here; a change of assignee goes through reassign.
    std::optional<qint64> assignedToId;
    std::optional<QDateTime> dueAt;
    std::optional<QDateTime> reminderAt;
    std::optional<qint64> estimatedMinutes;
    std::optional<bool> requiresApproval;

    OrderedJson toCreateJson() const;
    OrderedJson toUpdateJson() const;
};

// The query of the work list. Filters key shared lists, so two filters with the same values
// are the same filter.
struct WorkFilter {
    QString scope;  // "mine", "byme" or "all"
    std::optional<WorkStatus> status;
    std::optional<WorkKind> kind;
    std::optional<WorkPriority> priority;
    std::optional<qint64> assignedToId;
    std::optional<bool> overdue;
    std::optional<bool> dueToday;
    bool includeClosed = false;
    std::optional<QString> search;
    QString sort = QStringLiteral("due"); // "due", "priority", "updated" or "created"
    int page = 1;
    int pageSize = 25;

    // What copyWith changes: a given value replaces the old one; a clear switch unsets its
    // field even when a value is given in the same call.
    struct Changes {
        std::optional<QString> scope;
        std::optional<WorkStatus> status;
        std::optional<WorkKind> kind;
        std::optional<WorkPriority> priority;
        std::optional<qint64> assignedToId;
        std::optional<bool> overdue;
        std::optional<bool> dueToday;
        std::optional<bool> includeClosed;
        std::optional<QString> search;
        std::optional<QString> sort;
        std::optional<int> page;
        bool clearStatus = false;
        bool clearKind = false;
        bool clearPriority = false;
        bool clearAssignee = false;
        bool clearFlags = false;
    };

    WorkFilter copyWith(const Changes &changes) const;
    Query toQuery() const;
    // status, kind, priority, assignee and both flags; a flag holding false counts too.
    int activeFilterCount() const;

    bool operator==(const WorkFilter &) const = default;
};

size_t qHash(const WorkFilter &filter, size_t seed = 0);

class WorkRepository {
public:
    explicit WorkRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    QCoro::Task<Paged<WorkItem>> list(WorkFilter filter);
    QCoro::Task<WorkItemDetail> get(qint64 id);
    QCoro::Task<WorkItemDetail> create(WorkItemInput input);
    QCoro::Task<WorkItemDetail> update(qint64 id, WorkItemInput input);
    QCoro::Task<Json> delete_(qint64 id);
    // false: the server could not be reached and the comment waits in the outbox.
    QCoro::Task<bool> addComment(qint64 id, QString text);
    // nullopt: queued in the outbox.
    QCoro::Task<std::optional<WorkItemDetail>> changeStatus(qint64 id, WorkStatus status,
                                                            std::optional<QString> note = std::nullopt);
    // false: queued in the outbox.
    QCoro::Task<bool> addTimeEntry(qint64 id, qint64 minutes);
    QCoro::Task<WorkItemDetail> reassign(qint64 id, qint64 assigneeId);
    QCoro::Task<WorkItemDetail> approve(qint64 id, bool approved, std::optional<QString> note = std::nullopt);

    // The outbox labels of the three queueable writes.
    static QString commentLabel(const QString &text);
    static QString statusLabel(WorkStatus status);
    static QString timeEntryLabel(qint64 minutes);

private:
    std::shared_ptr<ApiClient> m_api;
};

} // namespace kovnel

/*
 * Talks to the work-item endpoints of the server and turns filters and inputs into their wire
 * form. A WorkFilter becomes the query of the list and also serves as a hash key, while a
 * WorkItemInput becomes one body for create and another for update. Plain writes wait for the
 * server's answer and decode it into the changed item. Comments, status changes and time entries
 * go through mutateQueueable with a readable label instead, and an empty answer from it means the
 * write was queued.
 */
#include "app/data/work_repository.h"

#include "app/data/repository_support.h"

using namespace Qt::StringLiterals;

namespace kovnel {

using repo::wireJson;
using repo::pick;
using repo::trimmedOrNone;
using repo::withId;

OrderedJson WorkItemInput::toCreateJson() const
{
    OrderedJson o = OrderedJson::object();
    o["title"] = toJsonValue(title);
    o["description"] = toJsonValue(description);
    o["kind"] = wireJson(kind);
    o["priority"] = wireJson(priority);
    o["caseId"] = toJsonValue(caseId);
    o["assignedToId"] = toJsonValue(assignedToId);
    o["dueAt"] = toJsonValue(dueAt);
    o["reminderAt"] = toJsonValue(reminderAt);
    o["estimatedMinutes"] = toJsonValue(estimatedMinutes);
    o["requiresApproval"] = toJsonValue(requiresApproval);
    return o;
}

// Differs from the create body in two ways: the assignee is left out, and an unset approval flag
// is sent as false.
OrderedJson WorkItemInput::toUpdateJson() const
{
    OrderedJson o = OrderedJson::object();
    o["title"] = toJsonValue(title);
    o["description"] = toJsonValue(description);
    o["kind"] = wireJson(kind);
    o["priority"] = wireJson(priority);
    o["caseId"] = toJsonValue(caseId);
    o["dueAt"] = toJsonValue(dueAt);
    o["reminderAt"] = toJsonValue(reminderAt);
    o["estimatedMinutes"] = toJsonValue(estimatedMinutes);
    o["requiresApproval"] = requiresApproval.value_or(false);
    return o;
}

// Starts from a copy of this filter, so whatever the changes leave unset keeps its value. The page
// is kept too: a caller that narrows the filter while on page 3 stays on page 3 unless it also
// gives page 1.
WorkFilter WorkFilter::copyWith(const Changes &c) const
{
    WorkFilter f = *this;
    if (c.scope)
        f.scope = *c.scope;
    if (c.includeClosed)
        f.includeClosed = *c.includeClosed;
    // The search has no clear switch: leaving it unset in the changes keeps the old text, and only
    // a given text replaces it.
    if (c.search)
        f.search = c.search;
    if (c.sort)
        f.sort = *c.sort;
    if (c.page)
        f.page = *c.page;
    f.status = pick(c.clearStatus, c.status, status);
    f.kind = pick(c.clearKind, c.kind, kind);
    f.priority = pick(c.clearPriority, c.priority, priority);
    // From assignee 4, a given 7 makes it 7, nothing given leaves 4, and clearAssignee unsets it
    // even with 7 given.
    f.assignedToId = pick(c.clearAssignee, c.assignedToId, assignedToId);
    // One switch unsets both flags, so setting it and giving overdue in the same call leaves both
    // unset.
    f.overdue = pick(c.clearFlags, c.overdue, overdue);
    f.dueToday = pick(c.clearFlags, c.dueToday, dueToday);
    // The changes carry no page size; a copy has pages of 25 whatever size this filter had.
    f.pageSize = 25;
    return f;
}

Query WorkFilter::toQuery() const
{
    return {{u"scope"_s, scope},
            {u"status"_s, repo::wire(status)},
            {u"kind"_s, repo::wire(kind)},
            {u"priority"_s, repo::wire(priority)},
            {u"assignedToId"_s, assignedToId},
            {u"overdue"_s, overdue},
            {u"dueToday"_s, dueToday},
            {u"includeClosed"_s, includeClosed},
            {u"search"_s, trimmedOrNone(search)},
            {u"sort"_s, sort},
            {u"page"_s, page},
            {u"pageSize"_s, pageSize}};
}

// Adds one for each set field, so overdue plus an assignee gives 2. Scope, search, sort and
// includeClosed do not count.
int WorkFilter::activeFilterCount() const
{
    return int(status.has_value()) + int(kind.has_value()) + int(priority.has_value()) +
           int(assignedToId.has_value()) + int(overdue.has_value()) + int(dueToday.has_value());
}

// Takes in the same fields that operator== compares, so equal filters hash alike and find the same
// shared list. A field added to WorkFilter belongs here too, to keep filters that differ in it
// apart.
size_t qHash(const WorkFilter &f, size_t seed)
{
    QtPrivate::QHashCombine hash;
    seed = hash(seed, f.scope);
    seed = hash(seed, f.status ? int(*f.status) : -1);
    seed = hash(seed, f.kind ? int(*f.kind) : -1);
    seed = hash(seed, f.priority ? int(*f.priority) : -1);
    seed = hash(seed, f.assignedToId.value_or(-1));
    // The three cases stay distinct: false is 0, true is 1 and unset is -1.
    seed = hash(seed, f.overdue ? int(*f.overdue) : -1);
    seed = hash(seed, f.dueToday ? int(*f.dueToday) : -1);
    seed = hash(seed, f.includeClosed);
    seed = hash(seed, f.search.value_or(QString()));
    // An unset search and an empty one hash the same text above; this tells them apart, as
    // operator== does.
    seed = hash(seed, f.search.has_value());
    seed = hash(seed, f.sort);
    seed = hash(seed, f.page);
    seed = hash(seed, f.pageSize);
    return seed;
}

QString WorkRepository::commentLabel(const QString &text)
{
    // Lengths are in UTF-16 units: a text of 30 is kept whole, one of 31 is cut to 30 and gets an
    // ellipsis.
    if (text.size() > 30)
        return u"Yorum: "_s + text.left(30) + u"…"_s;
    return u"Yorum: "_s + text;
}

QString WorkRepository::statusLabel(WorkStatus status)
{
    return u"İş durumu: "_s + label(status);
}

QString WorkRepository::timeEntryLabel(qint64 minutes)
{
    return u"Süre kaydı: "_s + QString::number(minutes) + u" dk"_s;
}

// The filter is taken by value, because the coroutine may outlive the caller's own copy.
QCoro::Task<Paged<WorkItem>> WorkRepository::list(WorkFilter filter)
{
    QString path = u"/api/work-items"_s;
    Query query = filter.toQuery();
    const auto decode = [](const Json &answer) { return Paged<WorkItem>::fromJson(answer); };
    auto call = m_api->getDecoded(std::move(path), std::move(query), decode);
    co_return co_await std::move(call);
}

QCoro::Task<WorkItemDetail> WorkRepository::get(qint64 id)
{
    QString path = withId(u"/api/work-items/"_s, id);
    auto call = m_api->getDecoded(std::move(path), {}, &WorkItemDetail::fromJson);
    co_return co_await std::move(call);
}

QCoro::Task<WorkItemDetail> WorkRepository::create(WorkItemInput input)
{
    QString path = u"/api/work-items"_s;
    OrderedJson body = input.toCreateJson();
    const Json answer = co_await m_api->post(std::move(path), std::move(body));
    co_return WorkItemDetail::fromJson(answer);
}

QCoro::Task<WorkItemDetail> WorkRepository::update(qint64 id, WorkItemInput input)
{
    QString path = withId(u"/api/work-items/"_s, id);
    OrderedJson body = input.toUpdateJson();
    const Json answer = co_await m_api->put(std::move(path), std::move(body));
    co_return WorkItemDetail::fromJson(answer);
}

QCoro::Task<Json> WorkRepository::delete_(qint64 id)
{
    QString path = withId(u"/api/work-items/"_s, id);
    co_return co_await m_api->delete_(std::move(path));
}

QCoro::Task<bool> WorkRepository::addComment(qint64 id, QString text)
{
    OrderedJson body = OrderedJson::object();
    body["body"] = ss(text);
    QString label = commentLabel(text);
    QString path = withId(u"/api/work-items/"_s, id, u"/comments"_s);
    const std::optional<Json> answer = co_await m_api->mutateQueueable(std::move(body), std::move(label), std::move(path));
    co_return answer.has_value();
}

QCoro::Task<std::optional<WorkItemDetail>> WorkRepository::changeStatus(qint64 id, WorkStatus status,
                                                                        std::optional<QString> note)
{
    OrderedJson body = OrderedJson::object();
    body["status"] = wireJson(status);
    body["note"] = toJsonValue(note);
    QString label = statusLabel(status);
    QString path = withId(u"/api/work-items/"_s, id, u"/status"_s);
    const std::optional<Json> answer = co_await m_api->mutateQueueable(std::move(body), std::move(label), std::move(path));
    // A queued change has no answer, so there is no updated item to decode yet.
    if (!answer)
        co_return std::nullopt;
    co_return WorkItemDetail::fromJson(*answer);
}

QCoro::Task<bool> WorkRepository::addTimeEntry(qint64 id, qint64 minutes)
{
    OrderedJson body = OrderedJson::object();
    body["minutes"] = minutes;
    // Both keys are sent as explicit nulls; this method takes neither a note nor a day from its
    // caller.
    body["note"] = nullptr;
    body["workDate"] = nullptr;
    QString label = timeEntryLabel(minutes);
    QString path = withId(u"/api/work-items/"_s, id, u"/time-entries"_s);
    const std::optional<Json> answer = co_await m_api->mutateQueueable(std::move(body), std::move(label), std::move(path));
    co_return answer.has_value();
}

QCoro::Task<WorkItemDetail> WorkRepository::reassign(qint64 id, qint64 assigneeId)
{
    OrderedJson body = OrderedJson::object();
    body["assignedToId"] = assigneeId;
    body["note"] = nullptr;
    QString path = withId(u"/api/work-items/"_s, id, u"/reassign"_s);
    const Json answer = co_await m_api->post(std::move(path), std::move(body));
    co_return WorkItemDetail::fromJson(answer);
}

QCoro::Task<WorkItemDetail> WorkRepository::approve(qint64 id, bool approved, std::optional<QString> note)
{
    // One endpoint takes both decisions, told apart by the approved field alone.
    OrderedJson body = OrderedJson::object();
    body["approved"] = approved;
    body["note"] = toJsonValue(note);
    QString path = withId(u"/api/work-items/"_s, id, u"/approve"_s);
    const Json answer = co_await m_api->post(std::move(path), std::move(body));
    co_return WorkItemDetail::fromJson(answer);
}

} // namespace kovnel

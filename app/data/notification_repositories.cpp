/*
 * Wraps the notification and dashboard endpoints as coroutines over a shared ApiClient. Reads pass
 * a path, a query and a decoder to getDecoded, so callers receive finished records; the two
 * mark-as-read calls post without a body and return the answer as plain Json. The repositories
 * hold nothing but the client, so no call depends on an earlier one.
 */
#include "app/data/notification_repositories.h"

#include "app/data/repository_support.h"

using namespace Qt::StringLiterals;

namespace kovnel {

QCoro::Task<std::vector<AppNotification>> NotificationRepository::list(bool onlyUnread, std::optional<qint64> afterId)
{
    // An id of 0 or below becomes "no id", so a caller's initial 0 asks without a lower bound,
    // while 12 is passed on as 12.
    if (afterId && *afterId <= 0)
        afterId.reset();
    QString path = u"/api/notifications"_s;
    Query query{{u"onlyUnread"_s, onlyUnread}, {u"afterId"_s, afterId}};
    const auto decode = [](const Json &answer) { return repo::decodeList<AppNotification>(answer, &AppNotification::fromJson, "AppNotification"); };
    auto call = m_api->getDecoded(std::move(path), std::move(query), decode);
    co_return co_await std::move(call);
}

// Never reports a bad answer: 7 and "7" give 7, but 7.5, null and [7] fail toLongLong and give 0,
// the same as nothing unread.
qint64 NotificationRepository::countFrom(const Json &answer)
{
    if (answer.is_number_integer())
        return answer.get<qint64>();
    // A JSON text is read by its content ("7"), anything else by its JSON form.
    const QString text = answer.is_string() ? qs(answer.get<std::string>()) : qs(answer.dump());
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? n : 0;
}

QCoro::Task<qint64> NotificationRepository::unreadCount()
{
    QString path = u"/api/notifications/unread-count"_s;
    auto call = m_api->getDecoded(std::move(path), {}, &NotificationRepository::countFrom);
    co_return co_await std::move(call);
}

QCoro::Task<Json> NotificationRepository::markRead(qint64 id)
{
    QString path = repo::withId(u"/api/notifications/"_s, id, u"/read"_s);
    co_return co_await m_api->post(std::move(path));
}

QCoro::Task<Json> NotificationRepository::markAllRead()
{
    QString path = u"/api/notifications/read-all"_s;
    co_return co_await m_api->post(std::move(path));
}

QCoro::Task<Dashboard> DashboardRepository::get()
{
    QString path = u"/api/dashboard"_s;
    auto call = m_api->getDecoded(std::move(path), {}, &Dashboard::fromJson);
    co_return co_await std::move(call);
}

QCoro::Task<std::vector<LawyerOverview>> DashboardRepository::lawyers()
{
    QString path = u"/api/dashboard/lawyers"_s;
    const auto decode = [](const Json &answer) { return repo::decodeList<LawyerOverview>(answer, &LawyerOverview::fromJson, "LawyerOverview"); };
    auto call = m_api->getDecoded(std::move(path), {}, decode);
    co_return co_await std::move(call);
}

} // namespace kovnel

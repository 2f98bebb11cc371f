#pragma once

// The signed-in user's notifications, and the figures of the start page and of the lawyers'
// oversight.

#include "app/core/json.h"
#include "app/data/api/api_client.h"
#include "app/data/models/notification_records.h"

#include <QCoroTask>
#include <memory>
#include <optional>
#include <vector>

namespace kovnel {

class NotificationRepository {
public:
    explicit NotificationRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    // afterId is sent only when it is above 0.
    QCoro::Task<std::vector<AppNotification>> list(bool onlyUnread = false, std::optional<qint64> afterId = std::nullopt);
    QCoro::Task<qint64> unreadCount();
    QCoro::Task<Json> markRead(qint64 id);
    QCoro::Task<Json> markAllRead();

    // A JSON integer as is; anything else read as the whole number its text spells, else 0.
    static qint64 countFrom(const Json &answer);

private:
    std::shared_ptr<ApiClient> m_api;
};

class DashboardRepository {
public:
    explicit DashboardRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    QCoro::Task<Dashboard> get();
    QCoro::Task<std::vector<LawyerOverview>> lawyers();

private:
    std::shared_ptr<ApiClient> m_api;
};

} // namespace kovnel

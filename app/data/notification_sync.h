#pragma once

#include "app/core/local_notifications.h"
#include "app/data/api/session_store.h"
#include "app/data/models/notification_records.h"

#include <functional>
#include <memory>

namespace kovnel {

// One poll for new notifications: the unread ones after the last shown, at most the five
// newest shown on the desktop, lowest id first. Never fails.
class NotificationSync {
public:
    // How a poll without a store builds one (the keychain and preferences of the platform).
    using StoreFactory = std::function<std::shared_ptr<SessionStore>()>;
    static constexpr int kMaxShown = 5;

    static QCoro::Task<int> calistir(std::shared_ptr<SessionStore> mevcutDepo, std::shared_ptr<LocalNotifications> notifications,
                                     StoreFactory depoKur = {}, QString baseUrl = {});
    static QString yolBul(const AppNotification &n);
};

} // namespace kovnel

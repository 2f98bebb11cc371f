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

    // Hears every new notification of a poll (all of them, not only those shown), once per poll
    // that found any.
    using NewNotifications = std::function<void(const std::vector<AppNotification> &)>;

    static QCoro::Task<int> calistir(std::shared_ptr<SessionStore> mevcutDepo, std::shared_ptr<LocalNotifications> notifications,
                                     StoreFactory depoKur = {}, QString baseUrl = {}, NewNotifications yeniler = {});
    static QString yolBul(const AppNotification &n);
};

class ProviderContainer;

// What new notifications make out of date: a document's lists and badge, the court events and
// the update card, the work lists, the hearings, and the pages of the cases they name. Each
// kind is invalidated once however many notifications name it.
void invalidateForNotifications(ProviderContainer &c, const std::vector<AppNotification> &fresh);

} // namespace kovnel

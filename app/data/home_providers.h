#pragma once

// What the home shell shows around the screens: the chosen tab, the dashboard, the lawyers'
// overview and the notifications with their unread count.

#include "app/core/provider.h"
#include "app/data/notification_repositories.h"

#include <memory>
#include <vector>

namespace kovnel {

extern const StateProvider<QString> homeTabProvider;

extern const Provider<std::shared_ptr<NotificationRepository>> notificationRepositoryProvider;
extern const Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider;

extern const FutureProvider<std::vector<AppNotification>> notificationsProvider;
extern const FutureProvider<qint64> unreadNotificationCountProvider;
extern const FutureProvider<Dashboard> dashboardProvider;
extern const FutureProvider<std::vector<LawyerOverview>> lawyerOverviewProvider;

// The unread count and the notification list (a poll showed something new).
void invalidateNotifications(ProviderContainer &c);

} // namespace kovnel

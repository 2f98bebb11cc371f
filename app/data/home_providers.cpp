/*
 * Defines the shared state behind the home shell: a tab choice that starts at "Ana Sayfa", two
 * repositories and four asynchronous reads. The fetch functions take their repository from
 * ref.watch instead of building one, so a read is tied to the repository provider it came from.
 * Results pass through unchanged and nothing is caught here, so an exception from a request leaves
 * through the task.
 */
#include "app/data/home_providers.h"

#include "app/data/session_scope.h"

#include "app/data/session_providers.h"

namespace kovnel {

const StateProvider<QString> homeTabProvider{"homeTab", sessionChoice([]() { return QStringLiteral("Ana Sayfa"); })};

const Provider<std::shared_ptr<NotificationRepository>> notificationRepositoryProvider{"notificationRepository", repositoryOver<NotificationRepository>};
const Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider{"dashboardRepository", repositoryOver<DashboardRepository>};

namespace {

QCoro::Task<std::vector<AppNotification>> fetchNotifications(Ref ref)
{
    co_return co_await ref.watch(notificationRepositoryProvider)->list();
}

QCoro::Task<qint64> fetchUnreadCount(Ref ref) { co_return co_await ref.watch(notificationRepositoryProvider)->unreadCount(); }

QCoro::Task<Dashboard> fetchDashboard(Ref ref) { co_return co_await ref.watch(dashboardRepositoryProvider)->get(); }

QCoro::Task<std::vector<LawyerOverview>> fetchLawyers(Ref ref)
{
    co_return co_await ref.watch(dashboardRepositoryProvider)->lawyers();
}

} // namespace

const FutureProvider<std::vector<AppNotification>> notificationsProvider{"notifications", fetchNotifications};
const FutureProvider<qint64> unreadNotificationCountProvider{"unreadNotificationCount", fetchUnreadCount};
const FutureProvider<Dashboard> dashboardProvider{"dashboard", fetchDashboard};
const FutureProvider<std::vector<LawyerOverview>> lawyerOverviewProvider{"lawyerOverview", fetchLawyers};

void invalidateNotifications(ProviderContainer &c)
{
    // The count and the list come from separate requests, so both are invalidated together;
    // refreshing one alone could leave the number and the rows disagreeing.
    c.invalidate(unreadNotificationCountProvider);
    c.invalidate(notificationsProvider);
}

} // namespace kovnel

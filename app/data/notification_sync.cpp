#include "app/data/notification_sync.h"

#include "app/data/api/api_client.h"
#include "app/data/notification_repositories.h"

#include <QDebug>
#include <algorithm>

namespace kovnel {

namespace {
QCoro::Task<> nobodySignsOut() { co_return; }
} // namespace

QString NotificationSync::yolBul(const AppNotification &n)
{
    if (n.documentId)
        return QStringLiteral("/documents/") + QString::number(*n.documentId);
    if (n.workItemId)
        return QStringLiteral("/work/") + QString::number(*n.workItemId);
    if (n.caseId)
        return QStringLiteral("/cases/") + QString::number(*n.caseId);
    return QStringLiteral("/notifications");
}

QCoro::Task<int> NotificationSync::calistir(std::shared_ptr<SessionStore> mevcutDepo,
                                            std::shared_ptr<LocalNotifications> notifications, StoreFactory depoKur,
                                            QString baseUrl)
{
    std::optional<QString> failure;
    int shown = 0;
    try {
        auto store = mevcutDepo ? mevcutDepo : (depoKur ? depoKur() : nullptr);
        if (!store)
            throw AppError(QStringLiteral("oturum deposu yok"));
        co_await store->tazele();
        if (!store->pushEnabled())
            co_return 0;
        if (!(co_await store->readAccessToken()))
            co_return 0;
        // A client of its own: no cache, no outbox, no connection reports, and a refused
        // renewal signs nobody out.
        ApiClientOptions options;
        options.baseUrl = baseUrl;
        auto client = std::make_shared<ApiClient>(store, [] { return nobodySignsOut(); }, options);
        NotificationRepository repo(client);
        const qint64 after = store->lastNotificationId();
        std::vector<AppNotification> unread =
            co_await repo.list(true, after > 0 ? std::optional<qint64>(after) : std::nullopt);
        if (unread.empty())
            co_return 0;
        std::sort(unread.begin(), unread.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
        const size_t from = unread.size() > kMaxShown ? unread.size() - kMaxShown : 0;
        std::optional<QString> notShown;
        try {
            for (size_t i = from; i < unread.size(); ++i) {
                const AppNotification &n = unread[i];
                co_await notifications->goster(n.id, n.title, n.body, yolBul(n));
                ++shown;
            }
        } catch (const std::exception &e) {
            notShown = QString::fromUtf8(e.what());
        }
        // Without a notification service on this desktop they stay in the program's own list;
        // asking for them again on every poll would only fail the same way.
        co_await store->setLastNotificationId(unread.back().id);
        if (notShown && notifications->firstFailureSinceShown())
            qWarning().noquote() << QStringLiteral("Masaüstü bildirimi gösterilemiyor; bildirimler yalnızca "
                                                   "programın içinde görünecek: ") +
                                        *notShown;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure) {
        qWarning().noquote() << QStringLiteral("Bildirim yoklaması başarısız: ") + *failure;
        co_return 0;
    }
    co_return shown;
}

} // namespace kovnel

/*
 * Polls for unread notifications, shows the latest on the desktop and marks cached data as stale.
 * calistir checks the session store, asks the server for what lies beyond the stored last id,
 * shows a limited number, moves that id forward and then hands the whole batch to the callback.
 * invalidateForNotifications takes such a batch and maps kinds and ids to the providers that must
 * reload. The stored id is what links one poll to the next.
 */
#include "app/data/notification_sync.h"

#include "app/data/api/api_client.h"
#include "app/data/calendar_providers.h"
#include "app/data/case_providers.h"
#include "app/data/court_sync_providers.h"
#include "app/data/document_providers.h"
#include "app/data/home_providers.h"
#include "app/data/notification_repositories.h"
#include "app/data/team_providers.h"
#include "app/data/work_providers.h"

#include <QDebug>
#include <QSet>
#include <algorithm>

namespace kovnel {

namespace {
QCoro::Task<> nobodySignsOut() { co_return; }
} // namespace

// The first id present wins, in the order document, work item, case: documentId 5 with caseId 9
// opens /documents/5. With none of them the path leads to the notification list.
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
                                            QString baseUrl, NewNotifications yeniler)
{
    std::optional<QString> failure;
    int shown = 0;
    try {
        // A store passed in is used as it is; the factory runs only without one. If neither yields
        // a store, the throw below ends in the logged failure and a result of 0.
        auto store = mevcutDepo ? mevcutDepo : (depoKur ? depoKur() : nullptr);
        if (!store)
            throw AppError(QStringLiteral("oturum deposu yok"));
        // Awaited before the push setting, the token and the last id are read, so those reads see
        // the store as this call leaves it.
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
        // Ascending order is needed twice: the tail of the vector must hold the highest ids to
        // show, and back() must be the highest id to store.
        std::sort(unread.begin(), unread.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
        // The size is compared first because an unsigned subtraction would wrap for a short list.
        // With a limit of 5, 8 items start at index 3 and 4 items at index 0.
        const size_t from = unread.size() > kMaxShown ? unread.size() - kMaxShown : 0;
        std::optional<QString> notShown;
        // A failure to show ends the loop but stays in this inner block, so the last id still
        // moves forward and the callback still runs.
        try {
            for (size_t i = from; i < unread.size(); ++i) {
                const AppNotification &n = unread[i];
                co_await notifications->goster(n.id, n.title, n.body, yolBul(n));
                // Counted after the await, so an item whose display threw is not included.
                ++shown;
            }
        } catch (const std::exception &e) {
            notShown = QString::fromUtf8(e.what());
        }
        // Without a notification service on this desktop they stay in the program's own list;
        // asking for them again on every poll would only fail the same way.
        co_await store->setLastNotificationId(unread.back().id);
        // Gets the full batch, including items over the limit or not shown. The last id is already
        // stored, so an exception thrown here turns the result into 0 but does not bring the batch
        // back on the next poll.
        if (yeniler)
            yeniler(unread);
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

// The loop collects flags and case ids, so shared lists are invalidated once after it, however
// many items ask for them. A tebligat with caseId 7 invalidates the court providers, the three
// overview providers and the detail of case 7.
void invalidateForNotifications(ProviderContainer &c, const std::vector<AppNotification> &fresh)
{
    bool documents = false, court = false, work = false, hearings = false;
    // A set, so several notifications about one case invalidate its detail once.
    QSet<qint64> cases;
    for (const AppNotification &n : fresh) {
        switch (n.type) {
        case NotificationType::belgePaylasildi:
        case NotificationType::belgeEklendi:
            documents = true;
            break;
        case NotificationType::tebligat:
        case NotificationType::kararCikti:
        case NotificationType::dosyaHareketi:
        case NotificationType::uyapGuncelGerekli:
            court = true;
            break;
        case NotificationType::durusmaHatirlatma:
        case NotificationType::durusmaGuncellendi:
            hearings = true;
            break;
        case NotificationType::isAtandi:
        case NotificationType::isGuncellendi:
        case NotificationType::yorum:
        case NotificationType::sureHatirlatma:
        case NotificationType::onayBekliyor:
        case NotificationType::isTamamlandi:
            work = true;
            break;
        default:
            break;
        }
        // What a notification names is out of date whatever its kind says.
        if (n.documentId) {
            documents = true;
            c.invalidate(documentDetailProvider(*n.documentId));
        }
        if (n.workItemId) {
            work = true;
            c.invalidate(workDetailProvider(*n.workItemId));
        }
        // A case id sets no flag: with a kind that falls to default and no other id, only that
        // case's detail is invalidated.
        if (n.caseId)
            cases.insert(*n.caseId);
    }
    if (documents) {
        c.invalidate(documentListProvider);
        c.invalidate(documentInboxCountProvider);
        c.invalidate(linkedDocumentsProvider);
    }
    if (court) {
        c.invalidate(courtEventListProvider);
        c.invalidate(courtSyncStatusProvider);
        c.invalidate(courtUnseenCountProvider);
        c.invalidate(courtEventsProvider);
    }
    if (work)
        c.invalidate(workListProvider);
    if (hearings)
        invalidateCalendar(c);
    // Document changes alone leave these overview figures untouched.
    if (court || work || hearings) {
        c.invalidate(dashboardProvider);
        c.invalidate(lawyerOverviewProvider);
        c.invalidate(teamWorkloadProvider);
    }
    for (const qint64 id : cases)
        c.invalidate(caseDetailProvider(id));
}

} // namespace kovnel

/*
 * Replays changes queued while offline and keeps the connection state that the screens watch. The
 * controller's sync() raises isSyncing, awaits flush() on the replayer and folds its SyncResult
 * into the state; reportConnection() starts such a sync when the state turns from offline to
 * online. flush() takes the pending entries one at a time and records each answer in the store
 * before the next entry goes out. Overlapping runs are kept apart by m_busy in the replayer and by
 * isSyncing in the controller.
 */
#include "app/data/offline_controller.h"

#include "app/core/async.h"
#include "app/data/calendar_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/data/work_providers.h"

#include <QDebug>

namespace kovnel {

OfflineSync::OfflineSync(std::shared_ptr<OfflineStore> store, std::shared_ptr<ApiClient> client)
    : m_store(std::move(store)), m_client(std::move(client))
{
}

// Lets an ApiException through, so that flush() can tell a refusal from a lost connection. The
// entry is taken by value: the coroutine frame owns its strings while the request is pending.
QCoro::Task<> OfflineSync::replay(OutboxEntry entry)
{
    std::optional<OrderedJson> body;
    if (entry.govde)
        body = parseOrderedJson(entry.govde->toUtf8());
    // An entry without a body goes out as a default OrderedJson with PUT, while POST gets the
    // empty optional itself. Any method other than PUT and DELETE is sent as POST.
    if (entry.yontem == u"PUT")
        co_await m_client->put(entry.yol, body.value_or(OrderedJson()));
    else if (entry.yontem == u"DELETE")
        co_await m_client->delete_(entry.yol);
    else
        co_await m_client->post(entry.yol, body);
}

// Returns nullopt when the write succeeded. Only OfflineStoreError becomes a message; any other
// exception passes on to flush(), which rethrows it.
QCoro::Task<std::optional<QString>> OfflineSync::recordOrStop(QCoro::Task<> write)
{
    try {
        co_await std::move(write);
    } catch (const OfflineStoreError &e) {
        qWarning().noquote() << QStringLiteral("Giden kuyruğu güncellenemedi: ") + e.message();
        co_return QStringLiteral("Gönderilen değişiklikler bu bilgisayarda kaydedilemedi, gönderim durduruldu. "
                                 "Diskte yer açıp yeniden deneyin.");
    }
    co_return std::nullopt;
}

QCoro::Task<SyncResult> OfflineSync::flush()
{
    // There is no co_await between this test and setting the flag, so two calls on one thread
    // cannot both get past it and send the same entries.
    if (m_busy)
        co_return SyncResult{};
    auto self = shared_from_this();
    m_busy = true;
    SyncResult result;
    std::exception_ptr failure;
    try {
        const std::vector<OutboxEntry> entries = co_await m_store->pending();
        if (entries.empty()) {
            // Nothing to send says nothing about the server: "Dene" on an empty outbox must not
            // report it reachable while it is still down.
            std::optional<ApiException> unreachable;
            // An ApiException that is not a connection error still counts as an answer, so the
            // server is reported reachable.
            try {
                co_await m_client->get(QStringLiteral("/health"), {}, false);
            } catch (const ApiException &e) {
                if (e.isConnectionError())
                    unreachable = e;
            }
            result.offline = unreachable.has_value();
        }
        std::optional<QString> cannotRecord;
        if (!entries.empty()) {
            // Whatever the server takes must be recordable, or a full disk would send it again
            // at the next start: nothing goes out until there is room for that.
            try {
                QCoro::Task<> ready = m_store->readyToSend();
                co_await std::move(ready);
            } catch (const OfflineStoreError &e) {
                cannotRecord = e.message();
            }
        }
        if (cannotRecord) {
            qWarning().noquote() << QStringLiteral("Giden kuyruğu gönderilmedi: ") + *cannotRecord;
            result.storeProblem = QStringLiteral("Diskte yer kalmadığı için bekleyen değişiklikler gönderilmedi. "
                                                 "Diskte yer açıp yeniden deneyin.");
        }
        // When nothing may be sent the loop runs over an empty vector, and the code after it still
        // fills in the remaining count.
        for (const OutboxEntry &entry : cannotRecord ? std::vector<OutboxEntry>() : entries) {
            // A catch handler cannot contain co_await, so the exception is copied out and handled
            // after the try block.
            std::optional<ApiException> refused;
            try {
                co_await replay(entry);
            } catch (const ApiException &e) {
                refused = e;
            }
            if (!refused) {
                // The server applied it: it is never sent again, even when this device cannot
                // record that (the store then keeps it out of later replays). The replay stops
                // there, so that a full disk costs at most one entry per replay.
                ++result.sent;
                QCoro::Task<> removal = m_store->remove(entry.id);
                std::optional<QString> problem = co_await recordOrStop(std::move(removal));
                if (problem) {
                    result.storeProblem = problem;
                    break;
                }
                continue;
            }
            // The entry stays queued and is not marked as failed, so being offline never brings it
            // closer to being given up. Later entries wait too, which keeps their order. This
            // return skips the reset after the catch block, so it clears m_busy itself.
            if (refused->isConnectionError()) {
                result.remaining = co_await m_store->pendingCount();
                result.offline = true;
                m_busy = false;
                co_return result;
            }
            ++result.failed;
            QCoro::Task<> marking = m_store->markFailed(entry.id, refused->message());
            std::optional<QString> problem = co_await recordOrStop(std::move(marking));
            // entry.deneme was read before this refusal was marked, hence the + 1: with a limit of
            // 5, an entry read with 4 is removed now, and one read with 3 stays for another
            // replay. If marking failed, no removal is tried.
            if (!problem && entry.deneme + 1 >= kMaxRefusals) {
                QCoro::Task<> removal = m_store->remove(entry.id);
                problem = co_await recordOrStop(std::move(removal));
            }
            if (problem) {
                result.storeProblem = problem;
                break;
            }
        }
        if (result.storeProblem) {
            // the count is worth having, but not worth failing the replay over
            try {
                result.remaining = co_await m_store->pendingCount();
            } catch (const OfflineStoreError &) {
                // Estimated from this run when the store cannot count: 10 entries with 3 sent give
                // 7.
                result.remaining = int(entries.size()) - result.sent;
            }
        } else {
            result.remaining = co_await m_store->pendingCount();
        }
    } catch (...) {
        // Held back until m_busy is cleared; otherwise every later flush() on this object would
        // return an empty result.
        failure = std::current_exception();
    }
    m_busy = false;
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

OfflineController::OfflineController(Ref ref, std::function<QDateTime()> now)
    : Notifier<OfflineState>(OfflineState{}), m_ref(std::move(ref)), m_now(std::move(now))
{
    if (m_ref.container()) {
        OfflineState initial;
        initial.persistent = m_ref.read(offlineStorePersistentProvider);
        setState(initial);
    }
}

void OfflineController::reportConnection(bool online)
{
    // Repeated reports of the same value end here, so only a change from offline to online starts
    // a replay. If a request of a running sync causes that change, the extra sync returns at once
    // because isSyncing is set.
    if (online == state().isOnline)
        return;
    OfflineState::Changes c;
    c.isOnline = online;
    if (online)
        c.lastOnlineAt = m_now();
    setState(state().copyWith(c));
    if (online)
        startDetached(runSync(shared_from_this()), QStringLiteral("Bekleyen değişiklikler gönderilemedi: "));
}

// Takes the pointer by value, so the detached coroutine owns the controller until the sync ends.
QCoro::Task<> OfflineController::runSync(std::shared_ptr<OfflineController> self) { co_await self->sync(); }

QCoro::Task<SyncResult> OfflineController::sync()
{
    if (state().isSyncing)
        co_return SyncResult{};
    auto self = shared_from_this();
    setState(state().copyWith({.isSyncing = true}));
    SyncResult result;
    bool ok = false;
    try {
        auto replayer = m_ref.read(offlineSyncProvider);
        result = co_await replayer->flush();
        ok = true;
    } catch (...) {
    }
    // A replay that threw says nothing reliable about the server or the queue, so only isSyncing
    // changes.
    if (!ok) {
        setState(state().copyWith({.isSyncing = false}));
        co_return SyncResult{};
    }
    OfflineState::Changes c;
    c.pendingCount = result.remaining;
    c.isOnline = !result.offline;
    c.isSyncing = false;
    if (!result.offline)
        c.lastOnlineAt = m_now();
    // The state is read again after the await, because reportConnection() may have changed it
    // meanwhile.
    OfflineState next = state().copyWith(c);
    // Changes has no storeProblem, so it is assigned directly; an empty value clears the earlier
    // message. An offline run leaves that message standing.
    if (!result.offline)
        next.storeProblem = result.storeProblem;
    setState(std::move(next));
    if (result.sent > 0) {
        // what the replayed writes changed shows in these
        m_ref.invalidate(workListProvider);
        m_ref.invalidate(dashboardProvider);
        m_ref.invalidate(monthHearingsProvider);
    }
    co_return result;
}

QCoro::Task<> OfflineController::refreshPendingCount()
{
    auto self = shared_from_this();
    auto store = m_ref.read(offlineStoreProvider);
    const int count = co_await store->pendingCount();
    if (count != state().pendingCount)
        setState(state().copyWith({.pendingCount = count}));
}

QCoro::Task<> OfflineController::resumePending()
{
    auto self = shared_from_this();
    co_await refreshPendingCount();
    if (state().pendingCount > 0)
        co_await sync();
}

QCoro::Task<> OfflineController::clear()
{
    auto self = shared_from_this();
    auto store = m_ref.read(offlineStoreProvider);
    // The state is reset only after both deletions succeed; a store error leaves it as it was.
    co_await store->clearResponses();
    co_await store->clearOutbox();
    OfflineState initial;
    initial.persistent = state().persistent;
    setState(initial);
}

} // namespace kovnel

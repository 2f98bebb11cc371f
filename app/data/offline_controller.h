#pragma once

#include "app/core/provider.h"
#include "app/data/api/api_client.h"
#include "app/data/offline/offline_store.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>

namespace kovnel {

struct SyncResult {
    int sent = 0;
    int failed = 0;
    int remaining = 0;
    bool offline = false;
    // The replay stopped because this device could not record what was sent (a full disk):
    // the Turkish message to show. Nothing more is sent until the store takes writes again.
    std::optional<QString> storeProblem;
    bool operator==(const SyncResult &) const = default;
};

struct OfflineState {
    bool isOnline = true;
    int pendingCount = 0;
    std::optional<QDateTime> lastOnlineAt;
    bool isSyncing = false;
    // The outbox lives only in memory (the database could not be used): what waits is lost when
    // the program ends.
    bool persistent = true;
    // The last replay stopped because the device could not record what it sent; cleared by the
    // next replay that does not.
    std::optional<QString> storeProblem;

    bool needsBanner() const { return !isOnline || pendingCount > 0 || storeProblem.has_value(); }

    struct Changes {
        std::optional<bool> isOnline;
        std::optional<bool> isSyncing;
        std::optional<QDateTime> lastOnlineAt;
        std::optional<int> pendingCount;
    };
    // What is not given keeps its value, so lastOnlineAt can be replaced but never emptied.
    OfflineState copyWith(const Changes &c) const
    {
        OfflineState s = *this;
        if (c.isOnline)
            s.isOnline = *c.isOnline;
        if (c.isSyncing)
            s.isSyncing = *c.isSyncing;
        if (c.lastOnlineAt)
            s.lastOnlineAt = c.lastOnlineAt;
        if (c.pendingCount)
            s.pendingCount = *c.pendingCount;
        return s;
    }
    bool operator==(const OfflineState &) const = default;
};

// Replays the outbox in order: what the server takes is removed, what it refuses is counted
// and given up at its fifth refusal, and the replay stops at the first connection failure.
// With an empty outbox it asks the server whether it answers.
class OfflineSync : public std::enable_shared_from_this<OfflineSync> {
public:
    static constexpr int kMaxRefusals = 5;
    OfflineSync(std::shared_ptr<OfflineStore> store, std::shared_ptr<ApiClient> client);
    QCoro::Task<SyncResult> flush();
    bool isBusy() const { return m_busy; }

private:
    QCoro::Task<> replay(OutboxEntry entry);
    // Awaits a write to the store; a failure of the store becomes the message that stops the
    // replay.
    static QCoro::Task<std::optional<QString>> recordOrStop(QCoro::Task<> write);
    std::shared_ptr<OfflineStore> m_store;
    std::shared_ptr<ApiClient> m_client;
    bool m_busy = false;
};

// The connection and outbox state that the banner and the application object watch.
class OfflineController : public Notifier<OfflineState>, public std::enable_shared_from_this<OfflineController> {
public:
    // ref: the container handle (the controller reads the store, the replay and the lists it
    // refreshes when it needs them). now: the clock for lastOnlineAt.
    explicit OfflineController(Ref ref, std::function<QDateTime()> now = &QDateTime::currentDateTime);
    virtual ~OfflineController() = default;

    void reportConnection(bool online);
    virtual QCoro::Task<SyncResult> sync();
    QCoro::Task<> refreshPendingCount();
    // At sign-in: counts the outbox and, when something waits from an earlier run, replays it
    // (a replay that cannot reach the server leaves the state offline, and the first answer
    // of the server then replays by itself).
    QCoro::Task<> resumePending();
    QCoro::Task<> clear();

protected:
    // For stand-ins in tests of the screens that show this state.
    void replaceState(OfflineState s) { setState(std::move(s)); }

private:
    static QCoro::Task<> runSync(std::shared_ptr<OfflineController> self);
    Ref m_ref;
    std::function<QDateTime()> m_now;
};

} // namespace kovnel

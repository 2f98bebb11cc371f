/*
 * Keeps the response cache in a hash and the outbox in a vector; no method body awaits anything,
 * so each call has done its work by its co_return.
 */
#pragma once

#include "app/core/clock.h"
#include "app/data/offline/offline_store.h"

#include <QHash>
#include <memory>

namespace kovnel {

// The fallback when the database cannot be opened: same contract, no size limit, gone at exit.
class MemoryOfflineStore final : public OfflineStore {
public:
    explicit MemoryOfflineStore(std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    QCoro::Task<> saveResponse(QString key, QString body) override;
    QCoro::Task<std::optional<CachedResponse>> readResponse(QString key) override;
    QCoro::Task<> clearResponses() override;
    QCoro::Task<OutboxEntry> enqueue(std::optional<QString> body, QString label, QString method, QString path) override;
    QCoro::Task<std::vector<OutboxEntry>> pending() override;
    QCoro::Task<int> pendingCount() override;
    QCoro::Task<> remove(qint64 id) override;
    // Raises deneme by one, from 0 to 1 on the first failure; an unknown id changes nothing.
    QCoro::Task<> markFailed(qint64 id, QString error) override;
    QCoro::Task<> clearOutbox() override;

private:
    std::shared_ptr<const Clock> m_clock;
    QHash<QString, CachedResponse> m_responses;
    // Appended with rising ids, so pending() gives the oldest first without sorting.
    std::vector<OutboxEntry> m_entries;
    qint64 m_nextId = 1;
};

} // namespace kovnel

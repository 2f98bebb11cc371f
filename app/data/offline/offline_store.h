#pragma once

#include "app/core/app_error.h"
#include "app/core/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace kovnel {

class OfflineStoreError : public AppError {
public:
    using AppError::AppError;
};

// The file is not a usable database of this program (damaged, or another program's): it can be
// moved aside and a fresh one started.
class OfflineStoreCorrupt : public OfflineStoreError {
public:
    using OfflineStoreError::OfflineStoreError;
};

// One cached answer, kept as JSON text.
struct CachedResponse {
    QString govde;
    Json decode() const { return parseJson(govde.toUtf8()); }
};

// A write that could not reach the server and waits to be replayed.
struct OutboxEntry {
    qint64 id = 0;
    QString yontem;
    QString yol;
    std::optional<QString> govde;
    QString etiket;
    QDateTime olusturma;
    int deneme = 0;

    OutboxEntry copyWith(int newDeneme) const
    {
        OutboxEntry e = *this;
        e.deneme = newDeneme;
        return e;
    }
    bool operator==(const OutboxEntry &) const = default;
};

// The response cache and the outbox. Callers are on the UI thread; every call completes
// asynchronously and throws OfflineStoreError when the store itself fails.
class OfflineStore {
public:
    virtual ~OfflineStore() = default;

    virtual QCoro::Task<> saveResponse(QString key, QString body) = 0;
    virtual QCoro::Task<std::optional<CachedResponse>> readResponse(QString key) = 0;
    virtual QCoro::Task<> clearResponses() = 0;

    virtual QCoro::Task<OutboxEntry> enqueue(std::optional<QString> body, QString label, QString method, QString path) = 0;
    virtual QCoro::Task<std::vector<OutboxEntry>> pending() = 0;
    virtual QCoro::Task<int> pendingCount() = 0;
    // Before a replay sends anything: throws OfflineStoreError when the store could not keep
    // what the server takes from being sent again (no room left to record it).
    virtual QCoro::Task<> readyToSend() { co_return; }
    // An entry whose removal failed is never handed out again by this store, also not after a
    // restart where the store can keep that.
    virtual QCoro::Task<> remove(qint64 id) = 0;
    virtual QCoro::Task<> markFailed(qint64 id, QString error) = 0;
    virtual QCoro::Task<> clearOutbox() = 0;
};

} // namespace kovnel

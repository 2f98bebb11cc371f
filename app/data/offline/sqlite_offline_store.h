#pragma once

#include "app/core/clock.h"
#include "app/data/offline/offline_store.h"

#include <QSet>
#include <QThreadPool>
#include <memory>

namespace kovnel {

namespace detail {
struct SqliteConnection;
}

// The cache and outbox in "ofis_cevrimdisi.db". Every SQLite call runs on one worker thread,
// in the order the calls were made; the UI thread only awaits the results.
//
// One process at a time: the store holds a lock on "<file>-kilit" while it is open, and a second
// store on the same file (another copy of the program) fails to open instead of replaying the
// same outbox beside it.
//
// What the server took but could not be deleted (a full disk) is written into "<file>-gonderildi",
// a small file of fixed size made while there was room: overwriting it needs no new space, and
// the entries it names are never handed out again, after a restart too, until their rows can be
// deleted. A replay sends nothing while that file cannot be made (readyToSend).
class SqliteOfflineStore final : public OfflineStore {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kCacheLimit = 400;
    // slots of the sent-file: id and creation time, 8 bytes each
    static constexpr int kSentSlots = 256;

    // folder: where the file lives; empty means the application-support folder.
    explicit SqliteOfflineStore(QString fileName = QStringLiteral("ofis_cevrimdisi.db"), QString folder = QString(),
                                std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());
    ~SqliteOfflineStore() override;

    // Opens (and on first use creates) the database now; throws OfflineStoreError, or
    // OfflineStoreCorrupt when the file is not a usable database of this program.
    QCoro::Task<> open();
    QString filePath() const;

    QCoro::Task<> saveResponse(QString key, QString body) override;
    QCoro::Task<std::optional<CachedResponse>> readResponse(QString key) override;
    QCoro::Task<> clearResponses() override;
    QCoro::Task<OutboxEntry> enqueue(std::optional<QString> body, QString label, QString method, QString path) override;
    QCoro::Task<std::vector<OutboxEntry>> pending() override;
    QCoro::Task<int> pendingCount() override;
    QCoro::Task<> readyToSend() override;
    QCoro::Task<> remove(qint64 id) override;
    QCoro::Task<> markFailed(qint64 id, QString error) override;
    QCoro::Task<> clearOutbox() override;

private:
    QCoro::Task<> prune();

    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<detail::SqliteConnection> m_db;
    // Entries the server took whose row could not be deleted (a full disk): never handed out
    // again in this run (the sent-file keeps them across runs), and deleted as soon as the file
    // takes writes again. UI thread.
    QSet<qint64> m_undeleted;
    QThreadPool m_worker;
};

} // namespace kovnel

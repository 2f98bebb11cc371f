#include "app/data/offline/memory_offline_store.h"

namespace kovnel {

MemoryOfflineStore::MemoryOfflineStore(std::shared_ptr<const Clock> clock) : m_clock(std::move(clock)) {}

QCoro::Task<> MemoryOfflineStore::saveResponse(QString key, QString body)
{
    m_responses.insert(key, CachedResponse{body});
    co_return;
}

QCoro::Task<std::optional<CachedResponse>> MemoryOfflineStore::readResponse(QString key)
{
    auto it = m_responses.constFind(key);
    if (it == m_responses.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemoryOfflineStore::clearResponses()
{
    m_responses.clear();
    co_return;
}

QCoro::Task<OutboxEntry> MemoryOfflineStore::enqueue(std::optional<QString> body, QString label, QString method,
                                                     QString path)
{
    OutboxEntry e;
    e.id = m_nextId++;
    e.yontem = method;
    e.yol = path;
    e.govde = body;
    e.etiket = label;
    e.olusturma = m_clock->now();
    e.deneme = 0;
    m_entries.push_back(e);
    co_return e;
}

QCoro::Task<std::vector<OutboxEntry>> MemoryOfflineStore::pending()
{
    // g++ 12 moves from a member named in co_return; copy it into a local first.
    std::vector<OutboxEntry> copy = m_entries;
    co_return copy;
}

QCoro::Task<int> MemoryOfflineStore::pendingCount() { co_return int(m_entries.size()); }

QCoro::Task<> MemoryOfflineStore::remove(qint64 id)
{
    std::erase_if(m_entries, [id](const OutboxEntry &e) { return e.id == id; });
    co_return;
}

QCoro::Task<> MemoryOfflineStore::markFailed(qint64 id, QString error)
{
    Q_UNUSED(error); // only the database keeps the last error
    for (auto &e : m_entries) {
        if (e.id == id) {
            e = e.copyWith(e.deneme + 1);
            break;
        }
    }
    co_return;
}

QCoro::Task<> MemoryOfflineStore::clearOutbox()
{
    m_entries.clear(); // ids keep growing so that a replay never confuses an old entry with a new one
    co_return;
}

} // namespace kovnel

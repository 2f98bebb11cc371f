#pragma once

#include "app/data/api/api_client.h"
#include "app/data/courtsync/court_sync_records.h"
#include "app/data/models/paged.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kovnel {

// The office server's court synchronisation, court event and bridge account calls. Every call
// fails with the client's ApiException unchanged, or with DecodeError when an answer does not
// hold the records it should. Holds nothing but the client, so a call in flight keeps working
// even when the repository is replaced.
class CourtSyncRepository {
public:
    explicit CourtSyncRepository(std::shared_ptr<ApiClient> client);

    const std::shared_ptr<ApiClient> &client() const { return m_client; }

    // Never answered from the cache: a stale "open" must not start a portal run.
    QCoro::Task<UyapPortalIzni> uyapPortalIzni();
    // body: {"kaynak", "dosyalar", "durusmalar"} as the portal synchroniser built it. A large
    // upload may take the server a while to match, hence the long time-out.
    QCoro::Task<CourtSyncResult> uyapPortalGonder(OrderedJson body);
    // A court export as the multipart field "file": from bytes when given, else from the file
    // at path. Progress: bytes sent and the total.
    QCoro::Task<CourtSyncResult> import_(std::optional<QString> path, std::optional<QByteArray> bytes, QString fileName,
                                         Progress onProgress = {});

    QCoro::Task<Paged<CourtEvent>> listEvents(CourtEventFilter filter);
    QCoro::Task<> markSeen(qint64 eventId);
    // The number of events marked, 0 when the server does not say.
    QCoro::Task<qint64> markAllSeen(std::optional<qint64> caseId = std::nullopt);

    QCoro::Task<std::vector<CourtCaseLink>> links();
    QCoro::Task<CourtCaseLink> link(qint64 caseId, std::optional<QString> courtFileNumber,
                                    std::optional<QString> courtName, QString externalId);
    QCoro::Task<CourtSyncState> status();

    QCoro::Task<std::vector<CourtSyncAccount>> accounts();
    QCoro::Task<CourtSyncToken> createAccount(QString name, std::optional<qint64> userId = std::nullopt);
    QCoro::Task<> revokeAccount(qint64 accountId);
    QCoro::Task<CourtSyncToken> rotateToken(qint64 accountId);

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace kovnel

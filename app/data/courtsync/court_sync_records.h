#pragma once

// What the office server keeps of the court portal: court events, links of court files to
// office cases, synchronisation runs and the bridge accounts of office-side agents.

#include "app/core/json.h"
#include "app/data/api/api_client.h"
#include "app/data/models/app_user.h"
#include "app/data/models/enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace kovnel {

// One event read from the court portal or by a bridge: a hearing, a decision, a service of
// documents or another movement of a court file.
struct CourtEvent {
    qint64 id = 0;
    CourtEventType type = CourtEventType::islem;
    QString title;
    std::optional<QString> body;
    // Local time; the time of decoding when the server sent none.
    QDateTime occurredAt;
    std::optional<QDateTime> scheduledAt;
    std::optional<QString> location;
    std::optional<QDateTime> deliveredAt;
    // None when the event is no service of documents; an unknown text is still pending.
    std::optional<TebligatStatus> tebligatStatus;
    bool isSeen = false;
    std::optional<qint64> caseId;
    std::optional<QString> caseFileNumber;
    std::optional<QString> caseTitle;
    std::optional<QString> courtName;
    std::optional<QString> courtFileNumber;
    std::optional<qint64> hearingId;
    std::optional<qint64> documentId;

    static CourtEvent fromJson(const Json &json);
    bool operator==(const CourtEvent &) const = default;
};

// The query of the court event list. Equal by value (all seven fields), so that it can key a
// family of providers; changed only by making a new one.
struct CourtEventFilter {
    std::optional<qint64> caseId;
    std::optional<CourtEventType> type;
    std::optional<bool> onlyUnseen;
    bool onlyUnmatched = false;
    std::optional<QString> search;
    qint64 page = 1;
    qint64 pageSize = 30;

    // caseId, type (wire value), onlyUnseen, onlyUnmatched (only when true), search, page,
    // pageSize; absent values are dropped by the client.
    Query toQuery() const;
    // The same query on another page; every other field is carried over, so a paged list
    // keeps asking for what its first page asked for.
    CourtEventFilter copyWith(qint64 newPage) const;

    bool operator==(const CourtEventFilter &) const = default;
};

size_t qHash(const CourtEventFilter &filter, size_t seed = 0) noexcept;

// A court file linked to an office case.
struct CourtCaseLink {
    qint64 id = 0;
    QString externalId;
    std::optional<QString> courtName;
    std::optional<QString> courtFileNumber;
    bool isManuallyLinked = false;
    std::optional<QDateTime> lastSyncedAt;
    qint64 caseId = 0;
    QString caseFileNumber;
    QString caseTitle;
    QString clientName;
    qint64 eventCount = 0;

    static CourtCaseLink fromJson(const Json &json);
    bool operator==(const CourtCaseLink &) const = default;
};

// One recorded synchronisation run.
struct CourtSyncRun {
    CourtSyncProvider provider = CourtSyncProvider::uyapKoprusu;
    CourtSyncStatus status = CourtSyncStatus::devamEdiyor;
    QDateTime startedAt;
    qint64 filesSeen = 0;
    qint64 eventsCreated = 0;
    qint64 eventsUpdated = 0;
    qint64 hearingsCreated = 0;
    qint64 hearingsUpdated = 0;
    qint64 unmatchedFiles = 0;
    std::optional<QString> errorMessage;
    std::optional<QString> sourceInfo;
    std::optional<UserSummary> triggeredBy;

    static CourtSyncRun fromJson(const Json &json);
    bool operator==(const CourtSyncRun &) const = default;
};

// The bridge account of an office-side agent.
struct CourtSyncAccount {
    qint64 id = 0;
    QString name;
    UserSummary user;
    CourtSyncProvider provider = CourtSyncProvider::uyapKoprusu;
    // The first characters of the account's key, enough to tell keys apart; never the key.
    QString tokenPrefix;
    bool isActive = false;
    qint64 linkedCaseCount = 0;
    std::optional<QDateTime> lastSeenAt;
    std::optional<QDateTime> lastSyncAt;

    static CourtSyncAccount fromJson(const Json &json);

    // The agent was heard from less than 30 minutes before now.
    bool isAlive(const QDateTime &now = QDateTime::currentDateTime()) const;

    bool operator==(const CourtSyncAccount &) const = default;
};

// The office's synchronisation overview.
struct CourtSyncState {
    std::vector<CourtSyncAccount> accounts;
    std::vector<CourtSyncRun> recentRuns;
    qint64 unseenEventCount = 0;
    qint64 pendingTebligatCount = 0;
    qint64 linkedCaseCount = 0;
    std::optional<QDateTime> lastSyncAt;

    static CourtSyncState fromJson(const Json &json);

    // Only an office that has bridges can fall behind: no sync yet, or the last one more than
    // three days (259 200 s) ago; exactly three days is not stale.
    bool isStale(const QDateTime &now = QDateTime::currentDateTime()) const;
    // Whole days since the last sync, rounded toward zero; none without one.
    std::optional<qint64> staleDays(const QDateTime &now = QDateTime::currentDateTime()) const;
    QString staleShort(const QDateTime &now = QDateTime::currentDateTime()) const;
    QString staleMessage(const QDateTime &now = QDateTime::currentDateTime()) const;

    bool operator==(const CourtSyncState &) const = default;
};

// A bridge account with its new key. The key is given once, by the create and rotate calls,
// and is never stored by the program.
struct CourtSyncToken {
    CourtSyncAccount account;
    QString token;

    static CourtSyncToken fromJson(const Json &json);
    bool operator==(const CourtSyncToken &) const = default;
};

// The server's answer to a portal upload or an export import.
struct CourtSyncResult {
    qint64 filesSeen = 0;
    qint64 eventsCreated = 0;
    qint64 eventsUpdated = 0;
    qint64 hearingsCreated = 0;
    qint64 hearingsUpdated = 0;
    qint64 unmatchedFiles = 0;
    QStringList warnings;

    static CourtSyncResult fromJson(const Json &json);
    bool operator==(const CourtSyncResult &) const = default;
};

// Whether the in-program portal synchronisation may run, and the server's pacing wishes
// (seconds between portal requests, requests a minute); the pacer applies its own floors.
struct UyapPortalIzni {
    bool acik = false;
    std::optional<qint64> enAzSaniye;
    std::optional<qint64> enCokSaniye;
    std::optional<qint64> dakikadaEnCok;

    static UyapPortalIzni fromJson(const Json &json);
    bool operator==(const UyapPortalIzni &) const = default;
};

} // namespace kovnel

template<>
struct std::hash<kovnel::CourtEventFilter> {
    size_t operator()(const kovnel::CourtEventFilter &filter) const noexcept { return kovnel::qHash(filter); }
};

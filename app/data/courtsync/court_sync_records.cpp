/*
 * Turns the server's JSON into court records, builds the query and the hash of the event filter,
 * and judges how old the synchronised data is. Each fromJson wraps its object in a JsonReader that
 * carries the record's name, and nested records are decoded by their own fromJson, so a state is
 * put together from accounts and runs. The results are plain values. The age functions take the
 * current time as an argument and change nothing.
 */
#include "app/data/courtsync/court_sync_records.h"

#include "app/data/models/decoding.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

// Milliseconds, because QDateTime::msecsTo counts in them: 259 200 s become 259 200 000 ms.
constexpr qint64 kStaleAfterMs = 259200LL * 1000;
constexpr qint64 kDayMs = 86400LL * 1000;
constexpr qint64 kAliveForMs = 30LL * 60 * 1000;

// An absent value hashes differently from every present one.
template<typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    using ::qHash;
    return value ? qHash(*value, seed) : seed ^ size_t(0x9e3779b97f4a7c15ULL);
}

// The running hash is shifted and added in before the XOR, so the order of the calls matters and
// equal values in two fields do not cancel out. Example: combine(0, 5) is 0x9e3779b9 + 5 =
// 0x9e3779be. The arithmetic is unsigned, so wrapping around is well defined.
size_t combine(size_t seed, size_t value) { return seed ^ (value + size_t(0x9e3779b9) + (seed << 6) + (seed >> 2)); }

} // namespace

CourtEvent CourtEvent::fromJson(const Json &json)
{
    const JsonReader r(json, "CourtEvent");
    CourtEvent e;
    e.id = r.requiredInt("id");
    e.type = readEnum<CourtEventType>(r, "type");
    e.title = r.stringOr("title");
    e.body = r.optString("body");
    e.occurredAt = r.dateOrNow("occurredAt");
    e.scheduledAt = r.optDate("scheduledAt");
    e.location = r.optString("location");
    e.deliveredAt = r.optDate("deliveredAt");
    e.tebligatStatus = readEnum<TebligatStatus>(r, "tebligatStatus");
    e.isSeen = r.flagOr("isSeen", false);
    e.caseId = r.optInt("caseId");
    e.caseFileNumber = r.optString("caseFileNumber");
    e.caseTitle = r.optString("caseTitle");
    e.courtName = r.optString("courtName");
    e.courtFileNumber = r.optString("courtFileNumber");
    e.hearingId = r.optInt("hearingId");
    // The values read after this one are dropped, as CourtEvent has no fields for them.
    e.documentId = r.optInt("documentId");
    (void)r.optString("barcode");
    (void)r.optString("senderUnit");
    (void)r.optString("clientName");
    (void)r.optDate("createdAt");
    return e;
}

// onlyUnseen is an optional, so a set false is still sent, whereas a false onlyUnmatched becomes
// null and is left out. A filter with caseId 7 and page 2 and nothing else set asks for caseId=7,
// page=2 and pageSize=30.
Query CourtEventFilter::toQuery() const
{
    return {
        {u"caseId"_s, caseId},
        {u"type"_s, type ? QueryValue(toApi(*type)) : QueryValue(nullptr)},
        {u"onlyUnseen"_s, onlyUnseen},
        {u"onlyUnmatched"_s, onlyUnmatched ? QueryValue(true) : QueryValue(nullptr)},
        {u"search"_s, search},
        {u"page"_s, page},
        {u"pageSize"_s, pageSize},
    };
}

CourtEventFilter CourtEventFilter::copyWith(qint64 newPage) const
{
    CourtEventFilter copy = *this;
    copy.page = newPage;
    return copy;
}

// Mixes in the same seven fields that the defaulted operator== compares, so equal filters get
// equal hashes. A field may be left out here at the price of collisions, but nothing that
// operator== ignores may be added.
size_t qHash(const CourtEventFilter &f, size_t seed) noexcept
{
    using ::qHash;
    size_t h = seed;
    h = combine(h, hashOptional(f.caseId, seed));
    // An unset type hashes as seed + 1, since there is no enum value to take.
    h = combine(h, f.type ? qHash(int(*f.type), seed) : seed + 1);
    h = combine(h, hashOptional(f.onlyUnseen, seed));
    h = combine(h, qHash(f.onlyUnmatched, seed));
    h = combine(h, hashOptional(f.search, seed));
    h = combine(h, qHash(f.page, seed));
    h = combine(h, qHash(f.pageSize, seed));
    return h;
}

// The two ids are read as required, while the court's name and file number stay optional, so that
// a missing one can be told from an empty text.
CourtCaseLink CourtCaseLink::fromJson(const Json &json)
{
    const JsonReader r(json, "CourtCaseLink");
    CourtCaseLink l;
    l.id = r.requiredInt("id");
    l.externalId = r.stringOr("externalId");
    l.courtName = r.optString("courtName");
    l.courtFileNumber = r.optString("courtFileNumber");
    l.isManuallyLinked = r.flagOr("isManuallyLinked", false);
    l.lastSyncedAt = r.optDate("lastSyncedAt");
    l.caseId = r.requiredInt("caseId");
    l.caseFileNumber = r.stringOr("caseFileNumber");
    l.caseTitle = r.stringOr("caseTitle");
    l.clientName = r.stringOr("clientName");
    l.eventCount = r.intOr("eventCount", 0);
    return l;
}

// The id is read as required although the struct has no field for it, so that read can have no
// effect beyond the reader's own check.
CourtSyncRun CourtSyncRun::fromJson(const Json &json)
{
    const JsonReader r(json, "CourtSyncRun");
    CourtSyncRun run;
    (void)r.requiredInt("id");
    run.provider = readEnum<CourtSyncProvider>(r, "provider");
    run.status = readEnum<CourtSyncStatus>(r, "status");
    run.startedAt = r.dateOrNow("startedAt");
    (void)r.optDate("finishedAt");
    run.filesSeen = r.intOr("filesSeen", 0);
    run.eventsCreated = r.intOr("eventsCreated", 0);
    run.eventsUpdated = r.intOr("eventsUpdated", 0);
    run.hearingsCreated = r.intOr("hearingsCreated", 0);
    run.hearingsUpdated = r.intOr("hearingsUpdated", 0);
    run.unmatchedFiles = r.intOr("unmatchedFiles", 0);
    run.errorMessage = r.optString("errorMessage");
    run.sourceInfo = r.optString("sourceInfo");
    run.triggeredBy = r.optObject("triggeredBy", &UserSummary::fromJson);
    return run;
}

CourtSyncAccount CourtSyncAccount::fromJson(const Json &json)
{
    const JsonReader r(json, "CourtSyncAccount");
    CourtSyncAccount a;
    a.id = r.requiredInt("id");
    a.name = r.stringOr("name");
    a.user = r.requiredObject("user", &UserSummary::fromJson);
    a.provider = readEnum<CourtSyncProvider>(r, "provider");
    a.tokenPrefix = r.stringOr("tokenPrefix");
    a.isActive = r.flagOr("isActive", false);
    a.linkedCaseCount = r.intOr("linkedCaseCount", 0);
    a.lastSeenAt = r.optDate("lastSeenAt");
    a.lastSyncAt = r.optDate("lastSyncAt");
    (void)r.optDate("createdAt");
    return a;
}

// An account never heard from is not alive. At exactly 30 minutes the difference is 1 800 000 ms,
// which is not below the limit, so the account has just stopped being alive. A lastSeenAt later
// than now gives a negative difference and counts as alive.
bool CourtSyncAccount::isAlive(const QDateTime &now) const
{
    return lastSeenAt && lastSeenAt->msecsTo(now) < kAliveForMs;
}

CourtSyncState CourtSyncState::fromJson(const Json &json)
{
    const JsonReader r(json, "CourtSyncState");
    CourtSyncState s;
    s.accounts = r.list("accounts", &CourtSyncAccount::fromJson);
    s.recentRuns = r.list("recentRuns", &CourtSyncRun::fromJson);
    s.unseenEventCount = r.intOr("unseenEventCount", 0);
    s.pendingTebligatCount = r.intOr("pendingTebligatCount", 0);
    s.linkedCaseCount = r.intOr("linkedCaseCount", 0);
    s.lastSyncAt = r.optDate("lastSyncAt");
    return s;
}

// The office-wide lastSyncAt decides here, not the one each account carries. The accounts are
// tested for presence alone, so an inactive one also makes the office able to fall behind.
bool CourtSyncState::isStale(const QDateTime &now) const
{
    if (accounts.empty())
        return false;
    return !lastSyncAt || lastSyncAt->msecsTo(now) > kStaleAfterMs;
}

// Counts elapsed time, not calendar dates: 95 hours are 342 000 000 ms and give 3 days, and a sync
// at 23:00 seen at 01:00 the next morning gives 0.
std::optional<qint64> CourtSyncState::staleDays(const QDateTime &now) const
{
    if (!lastSyncAt)
        return std::nullopt;
    return lastSyncAt->msecsTo(now) / kDayMs; // integer division rounds toward zero
}

// Does not ask isStale, so it also has a text for fresh data, such as 0 days after ten hours. The
// caller decides when to show it.
QString CourtSyncState::staleShort(const QDateTime &now) const
{
    const auto days = staleDays(now);
    if (!days)
        return u"UYAP'a henüz hiç girmediniz"_s;
    return u"Son girişten "_s + QString::number(*days) + u" gün geçti — güncelleyin"_s;
}

// Takes its number from staleDays as staleShort does, so both texts agree when they are given the
// same now. With the default argument each call reads the clock for itself.
QString CourtSyncState::staleMessage(const QDateTime &now) const
{
    const auto days = staleDays(now);
    if (!days)
        return u"UYAP'a henüz hiç girmediniz — verilerinizi almak için giriş yapın"_s;
    return u"UYAP verinizi güncelleyin — son girişten "_s + QString::number(*days) + u" gün geçti"_s;
}

CourtSyncToken CourtSyncToken::fromJson(const Json &json)
{
    const JsonReader r(json, "CourtSyncToken");
    CourtSyncToken t;
    t.account = r.requiredObject("account", &CourtSyncAccount::fromJson);
    t.token = r.stringOr("token");
    return t;
}

// A count that the answer leaves out becomes 0, so a zero here can mean either "none" or "not
// reported".
CourtSyncResult CourtSyncResult::fromJson(const Json &json)
{
    const JsonReader r(json, "CourtSyncResult");
    CourtSyncResult res;
    (void)r.optInt("runId");
    (void)r.optString("status");
    res.filesSeen = r.intOr("filesSeen", 0);
    res.eventsCreated = r.intOr("eventsCreated", 0);
    res.eventsUpdated = r.intOr("eventsUpdated", 0);
    res.hearingsCreated = r.intOr("hearingsCreated", 0);
    res.hearingsUpdated = r.intOr("hearingsUpdated", 0);
    res.unmatchedFiles = r.intOr("unmatchedFiles", 0);
    (void)r.optString("errorMessage");
    res.warnings = r.stringList("warnings");
    return res;
}

// A missing "acik" reads as false, so the permission has to be stated outright. The pacing values
// stay empty when absent, which keeps "no wish" apart from a wish of 0.
UyapPortalIzni UyapPortalIzni::fromJson(const Json &json)
{
    const JsonReader r(json, "UyapPortalIzni");
    UyapPortalIzni i;
    i.acik = r.flagOr("acik", false);
    i.enAzSaniye = r.optInt("enAzSaniye");
    i.enCokSaniye = r.optInt("enCokSaniye");
    i.dakikadaEnCok = r.optInt("dakikadaEnCok");
    return i;
}

} // namespace kovnel

/*
 * Sends the court requests to the office server and turns the answers into records. Each method
 * builds its path, query or body, starts one client call, awaits it and returns a value. The lists
 * and the state hand a decoder to getDecoded, while the other calls that need an answer await the
 * raw JSON and decode it afterwards. Nothing is remembered between calls, so the methods can be
 * called in any order.
 */
#include "app/data/courtsync/court_sync_repository.h"

#include <chrono>

using namespace Qt::StringLiterals;

// Each call is made as its own statement and awaited afterwards: the arguments are copied into
// the callee's frame when it starts. A lambda handed to a call must be named before the
// co_await (app/core/async.h). The client is copied into the frame first, so nothing touches
// the repository after a suspension.

namespace kovnel {

namespace {

// Applies to the portal upload alone and is handed over as 120 000 ms.
constexpr std::chrono::seconds kUploadTimeout{120};

// An answer that is a JSON array of objects; one bad element fails the whole answer.
template<typename T>
std::vector<T> decodeArray(const Json &answer, const char *recordName)
{
    // Checked before the loop, so that an answer of another shape is reported as an error instead
    // of being walked as if it were a list. An empty array is valid and gives an empty vector.
    if (!answer.is_array())
        throw DecodeError(u"Yanıt çözümlenemedi: "_s + QString::fromUtf8(recordName) + u" listesi bekleniyordu."_s);
    std::vector<T> out;
    out.reserve(answer.size());
    for (const Json &element : answer)
        out.push_back(T::fromJson(element)); // fromJson refuses anything but an object
    return out;
}

// Both text pieces must end in a null character, as fromUtf16 gets no length. Example: the prefix
// "/api/court-events/", id 42 and the suffix "/seen" give "/api/court-events/42/seen".
QString idPath(const char16_t *prefix, qint64 id, const char16_t *suffix = u"")
{
    return QString::fromUtf16(prefix) + QString::number(id) + QString::fromUtf16(suffix);
}

} // namespace

CourtSyncRepository::CourtSyncRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<UyapPortalIzni> CourtSyncRepository::uyapPortalIzni()
{
    const auto client = m_client;
    auto call = client->get(u"/api/court-sync/uyap-portal/izin"_s, {}, false);
    const Json answer = co_await std::move(call);
    co_return UyapPortalIzni::fromJson(answer);
}

QCoro::Task<CourtSyncResult> CourtSyncRepository::uyapPortalGonder(OrderedJson body)
{
    const auto client = m_client;
    auto call = client->post(u"/api/court-sync/uyap-portal"_s, std::move(body), false,
                             std::chrono::milliseconds(kUploadTimeout));
    const Json answer = co_await std::move(call);
    co_return CourtSyncResult::fromJson(answer);
}

// The bytes win when both sources are given. With neither, the error is thrown before any request
// starts, and as this is a coroutine it reaches the caller when the task is awaited, not at the
// call itself.
QCoro::Task<CourtSyncResult> CourtSyncRepository::import_(std::optional<QString> path, std::optional<QByteArray> bytes,
                                                          QString fileName, Progress onProgress)
{
    const auto client = m_client;
    MultipartForm form;
    if (bytes)
        form.addBytes(u"file"_s, *bytes, fileName);
    else if (path)
        form.addFile(u"file"_s, *path, fileName);
    else
        throw AppError(u"Aktarılacak dosya seçilmedi."_s);
    auto call = client->upload(u"/api/court-sync/import"_s, std::move(form), std::move(onProgress));
    const Json answer = co_await std::move(call);
    co_return CourtSyncResult::fromJson(answer);
}

QCoro::Task<Paged<CourtEvent>> CourtSyncRepository::listEvents(CourtEventFilter filter)
{
    const auto client = m_client;
    const auto decode = [](const Json &answer) { return Paged<CourtEvent>::fromJson(answer); };
    auto call = client->getDecoded(u"/api/court-events"_s, filter.toQuery(), decode);
    co_return co_await std::move(call);
}

// The content of the answer is ignored; a failed call still throws out of the co_await.
QCoro::Task<> CourtSyncRepository::markSeen(qint64 eventId)
{
    const auto client = m_client;
    auto call = client->post(idPath(u"/api/court-events/", eventId, u"/seen"));
    co_await std::move(call);
}

// The case is appended to the path by hand, and digits need no escaping: case 12 gives
// "/api/court-events/seen-all?caseId=12". Without a case the path carries no restriction.
QCoro::Task<qint64> CourtSyncRepository::markAllSeen(std::optional<qint64> caseId)
{
    const auto client = m_client;
    QString path = u"/api/court-events/seen-all"_s;
    if (caseId)
        path += u"?caseId="_s + QString::number(*caseId);
    auto call = client->post(path);
    const Json answer = co_await std::move(call);
    // An answer that is no object still counts as success, as the call itself did not fail. A
    // result of 0 is therefore no proof that nothing was marked.
    if (!answer.is_object())
        co_return 0;
    const JsonReader r(answer, "markAllSeen");
    co_return r.intOr("marked", 0);
}

QCoro::Task<std::vector<CourtCaseLink>> CourtSyncRepository::links()
{
    const auto client = m_client;
    const auto decode = [](const Json &answer) { return decodeArray<CourtCaseLink>(answer, "CourtCaseLink"); };
    auto call = client->getDecoded(u"/api/court-sync/links"_s, {}, decode);
    co_return co_await std::move(call);
}

// courtFileNumber comes before courtName in the parameters but after it in the body. Both have the
// same type, so the compiler does not notice when a caller swaps them.
QCoro::Task<CourtCaseLink> CourtSyncRepository::link(qint64 caseId, std::optional<QString> courtFileNumber,
                                                     std::optional<QString> courtName, QString externalId)
{
    const auto client = m_client;
    OrderedJson body;
    body["externalId"] = ss(externalId);
    body["caseId"] = caseId;
    body["courtName"] = toJsonValue(courtName);
    body["courtFileNumber"] = toJsonValue(courtFileNumber);
    auto call = client->post(u"/api/court-sync/links"_s, std::move(body));
    const Json answer = co_await std::move(call);
    co_return CourtCaseLink::fromJson(answer);
}

// The answer is a single object, so fromJson can serve as the decoder directly; the list calls
// need a lambda to pass the record name to decodeArray.
QCoro::Task<CourtSyncState> CourtSyncRepository::status()
{
    const auto client = m_client;
    auto call = client->getDecoded(u"/api/court-sync/status"_s, {}, &CourtSyncState::fromJson);
    co_return co_await std::move(call);
}

QCoro::Task<std::vector<CourtSyncAccount>> CourtSyncRepository::accounts()
{
    const auto client = m_client;
    const auto decode = [](const Json &answer) { return decodeArray<CourtSyncAccount>(answer, "CourtSyncAccount"); };
    auto call = client->getDecoded(u"/api/court-sync/accounts"_s, {}, decode);
    co_return co_await std::move(call);
}

// The provider is no parameter: each account made here is a uyapKoprusu one. The caller has to
// hand the returned token on at once, because accounts() later delivers the prefix and not the
// key.
QCoro::Task<CourtSyncToken> CourtSyncRepository::createAccount(QString name, std::optional<qint64> userId)
{
    const auto client = m_client;
    OrderedJson body;
    body["name"] = ss(name);
    body["userId"] = toJsonValue(userId);
    body["provider"] = std::string(wireValue(CourtSyncProvider::uyapKoprusu));
    auto call = client->post(u"/api/court-sync/accounts"_s, std::move(body));
    const Json answer = co_await std::move(call);
    co_return CourtSyncToken::fromJson(answer);
}

QCoro::Task<> CourtSyncRepository::revokeAccount(qint64 accountId)
{
    const auto client = m_client;
    auto call = client->delete_(idPath(u"/api/court-sync/accounts/", accountId));
    co_await std::move(call);
}

// As with createAccount, the returned value is the one place where the new key appears.
QCoro::Task<CourtSyncToken> CourtSyncRepository::rotateToken(qint64 accountId)
{
    const auto client = m_client;
    auto call = client->post(idPath(u"/api/court-sync/accounts/", accountId, u"/rotate-token"));
    const Json answer = co_await std::move(call);
    co_return CourtSyncToken::fromJson(answer);
}

} // namespace kovnel

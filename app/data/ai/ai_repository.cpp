/*
 * Maps each AI operation to one HTTP call of the shared ApiClient and gives back decoded records.
 * The reads hand getDecoded a path, a query and a decoder, while send posts its body and decodes
 * the returned conversation itself. Deleting a conversation and reporting a message wait for the
 * call and discard its answer, so for them success is simply the absence of an exception.
 */
#include "app/data/ai/ai_repository.h"

#include <chrono>

using namespace Qt::StringLiterals;

// Each call is made as its own statement and awaited afterwards; a lambda handed to a call is
// named before the co_await (app/core/async.h). The client is copied into the frame first, so
// nothing touches the repository after a suspension.

namespace kovnel {

namespace {

// Both the upload of the question and the wait for the accepted conversation.
constexpr std::chrono::seconds kSendTimeout{60};

QString conversationPath(qint64 id) { return u"/api/ai/conversations/"_s + QString::number(id); }

} // namespace

AiRepository::AiRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<AiStatus> AiRepository::status()
{
    const auto client = m_client;
    auto call = client->getDecoded(u"/api/ai/status"_s, {}, &AiStatus::fromJson);
    co_return co_await std::move(call);
}

QCoro::Task<std::vector<AiConversationItem>> AiRepository::conversations()
{
    const auto client = m_client;
    const auto decode = [](const Json &answer) {
        // This answer is a bare array, so its shape is checked here rather than by a record's
        // decoder. Anything else, null included, is an error and not an empty history.
        if (!answer.is_array())
            throw DecodeError(u"Yanıt çözümlenemedi: AiConversationItem listesi bekleniyordu."_s);
        std::vector<AiConversationItem> out;
        out.reserve(answer.size());
        // An exception from one element leaves the lambda, so the list is decoded as a whole or
        // not at all.
        for (const Json &element : answer)
            out.push_back(AiConversationItem::fromJson(element));
        return out;
    };
    auto call = client->getDecoded(u"/api/ai/conversations"_s, {}, decode);
    co_return co_await std::move(call);
}

QCoro::Task<AiConversation> AiRepository::get(qint64 conversationId)
{
    const auto client = m_client;
    auto call = client->getDecoded(conversationPath(conversationId), {}, &AiConversation::fromJson);
    co_return co_await std::move(call);
}

QCoro::Task<AiConversation> AiRepository::send(QString message, std::optional<qint64> conversationId,
                                               std::optional<qint64> caseId, std::optional<AiConversationKind> kind,
                                               std::vector<qint64> belgeIdleri)
{
    const auto client = m_client;
    OrderedJson body;
    body["message"] = ss(message);
    // Both ids are written into the body on every call, set or not, unlike kind and belgeIdleri
    // below.
    body["conversationId"] = toJsonValue(conversationId);
    body["caseId"] = toJsonValue(caseId);
    if (kind)
        body["kind"] = std::string(wireValue(*kind));
    body["arkaPlan"] = true;
    if (!belgeIdleri.empty())
        body["belgeIdleri"] = belgeIdleri;
    // The false is skipAuth, so the bearer token goes along and a 401 can renew the session. The
    // one timeout replaces both the send and the receive limit, which makes the overall deadline
    // in sendOnce the connect timeout plus 120 seconds.
    auto call = client->post(u"/api/ai/send"_s, std::move(body), false, std::chrono::milliseconds(kSendTimeout));
    const Json answer = co_await std::move(call);
    co_return AiConversation::fromJson(answer);
}

// The trailing underscore is there because delete is a C++ keyword.
QCoro::Task<> AiRepository::delete_(qint64 conversationId)
{
    const auto client = m_client;
    auto call = client->delete_(conversationPath(conversationId));
    co_await std::move(call);
}

QCoro::Task<> AiRepository::bildir(qint64 messageId, QString neden)
{
    const auto client = m_client;
    OrderedJson body;
    body["neden"] = ss(neden);
    auto call = client->post(u"/api/ai/messages/"_s + QString::number(messageId) + u"/bildir"_s, std::move(body));
    co_await std::move(call);
}

QCoro::Task<MevzuatMaddesi> AiRepository::mevzuatMaddesi(qint64 kanunNo, QString madde)
{
    const auto client = m_client;
    auto call = client->getDecoded(u"/api/ai/mevzuat"_s, {{u"kanun"_s, kanunNo}, {u"madde"_s, madde}}, &MevzuatMaddesi::fromJson);
    co_return co_await std::move(call);
}

} // namespace kovnel

#pragma once

#include "app/data/ai/ai_records.h"
#include "app/data/api/api_client.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kovnel {

// The office server's AI calls. Every failure of the client arrives as its ApiException
// unchanged; an answer that does not hold the records it should fails with DecodeError. The
// reads are cached, so a conversation read once still opens without a connection.
class AiRepository {
public:
    explicit AiRepository(std::shared_ptr<ApiClient> client);

    const std::shared_ptr<ApiClient> &client() const { return m_client; }

    QCoro::Task<AiStatus> status();
    QCoro::Task<std::vector<AiConversationItem>> conversations();
    QCoro::Task<AiConversation> get(qint64 conversationId);
    // Posts a message; the server answers in the background (the answer's isleniyor), so the
    // caller polls get. kind only travels when given, belgeIdleri only when not empty.
    QCoro::Task<AiConversation> send(QString message, std::optional<qint64> conversationId = std::nullopt,
                                     std::optional<qint64> caseId = std::nullopt,
                                     std::optional<AiConversationKind> kind = std::nullopt,
                                     std::vector<qint64> belgeIdleri = {});
    QCoro::Task<> delete_(qint64 conversationId);
    // neden: "uygunsuz", "hatali" or "diger".
    QCoro::Task<> bildir(qint64 messageId, QString neden);
    QCoro::Task<MevzuatMaddesi> mevzuatMaddesi(qint64 kanunNo, QString madde);

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace kovnel

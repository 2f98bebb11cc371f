#pragma once

// A request to open the AI workspace: a past conversation, or a new one started for a case,
// with a prepared message and attachments.

#include "app/data/ai/ai_records.h"

#include <chrono>
#include <QString>
#include <optional>
#include <vector>

namespace kovnel {

struct AiLaunch {
    std::optional<qint64> conversationId;
    std::optional<qint64> caseId;
    std::optional<AiConversationKind> kind;
    std::optional<QString> message;
    // Send the message at once instead of leaving it in the composer.
    bool send = false;
    std::optional<QString> hint;
    std::vector<AiEk> ekler;
    // Ask the user to attach a document first.
    bool belgeIste = false;
    // Two launches with the same fields are still two requests: the workspace reacts to each.
    qint64 nonce = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();

    bool operator==(const AiLaunch &) const = default;
};

} // namespace kovnel

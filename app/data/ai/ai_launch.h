#pragma once

// A request to open the AI workspace: a past conversation, or a new one started for a case,
// with a prepared message and attachments.

#include "app/data/ai/ai_records.h"

#include <QHash>
#include <QString>
#include <QStringView>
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
    // Two launches with the same fields are still two requests: hosts key their chat by it.
    qint64 nonce = newNonce();

    bool operator==(const AiLaunch &) const = default;

    // "/ai/<id>" for a conversation; otherwise "/ai/sohbet" with the launch's fields as query
    // components ("kind", "caseId", "mesaj", "gonder", "ipucu", "ekler", "belge"), only those
    // that apply, in that order.
    QString route() const;
    // The launch of a "/ai/sohbet" query (decoded names and values). Never fails: what does not
    // parse is left out, and an "ekler" text that is not entirely valid gives no attachments.
    static AiLaunch fromQuery(const QHash<QString, QString> &query);
    // The copy a host keeps once the chat has created conversation `id`: same case, kind and
    // nonce, nothing left to send.
    AiLaunch opened(qint64 id) const;

    // The current time in microseconds since the epoch, raised above every nonce handed out
    // before, so that two launches made in the same microsecond still differ.
    static qint64 newNonce();
};

// Query components as forms and links write them: UTF-8, space as "+", everything but letters,
// digits and - _ . ~ as %XX.
QString encodeQueryComponent(QStringView text);
// The reverse: "+" is a space, %XX a byte; a "%" not followed by two hex digits stays as it is.
QString decodeQueryComponent(QStringView text);
// "a=1&b=x+y" as decoded names and values; a name without "=" has an empty value; the first of
// repeated names wins.
QHash<QString, QString> decodeQuery(QStringView query);

} // namespace kovnel

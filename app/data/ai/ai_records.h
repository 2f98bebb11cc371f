#pragma once

// The records of the office server's AI assistant: its availability, conversations and their
// messages with citations and attachments, and the law articles that citations point to.

#include "app/core/json.h"
#include "app/data/models/enums.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace kovnel {

// One tool of the server's assistant. Its keys are checked, but the program shows nothing of
// them.
struct AiToolInfo {
    static AiToolInfo fromJson(const Json &json);
    bool operator==(const AiToolInfo &) const = default;
};

// The office's AI usage.
struct AiKullanim {
    qint64 buAyIstek = 0;
    // Used shares of the daily and monthly limits; 1.0 is the limit reached.
    std::optional<double> gunlukOran;
    std::optional<double> aylikOran;

    static AiKullanim fromJson(const Json &json);

    // One line for the account screen: "Bu ay 12 istek", with the share of the nearer limit
    // or which limit is used up.
    QString ozet() const;

    bool operator==(const AiKullanim &) const = default;
};

// The office's AI availability.
struct AiStatus {
    bool enabled = false;
    QString provider = QStringLiteral("kapali");
    std::optional<QString> model;
    bool canCreateDocuments = false;
    bool canCreateWork = false;
    std::vector<AiToolInfo> tools;
    std::optional<AiKullanim> kullanim;

    static AiStatus fromJson(const Json &json);
    // What the program assumes while the real status is loading or cannot be had.
    static AiStatus disabled() { return {}; }

    bool operator==(const AiStatus &) const = default;
};

// A document attached to a message or to the composer. Equal by document id alone: the same
// document under another name is the same attachment.
struct AiEk {
    qint64 documentId = 0;
    QString fileName;

    // {"documentId", "fileName"}, as in a message's "ekler" and in launch links.
    OrderedJson toJson() const;
    // The lower-cased text after the last "." of the file name; empty without a dot.
    QString uzanti() const;

    bool operator==(const AiEk &other) const { return documentId == other.documentId; }
};

// A span of an answer that cites a law article. Start and length count UTF-16 code units of
// the message content.
struct AiAtif {
    qint64 baslangic = 0;
    qint64 uzunluk = 0;
    qint64 kanunNo = 0;
    QString madde;

    static AiAtif fromJson(const Json &json);
    bool operator==(const AiAtif &) const = default;
};

struct AiMessage {
    // The program's own message that the server has not confirmed yet.
    static constexpr qint64 kUnconfirmedId = -1;

    qint64 id = 0;
    AiMessageRole role = AiMessageRole::asistan;
    QString content;
    // A tool step: the server tool it ran, and the document it saved.
    std::optional<QString> toolName;
    std::optional<qint64> documentId;
    std::optional<QString> documentFileName;
    // An in-app path the assistant offers, with its label.
    std::optional<QString> link;
    std::optional<QString> linkLabel;
    std::vector<AiAtif> atiflar;
    std::vector<AiEk> ekler;

    static AiMessage fromJson(const Json &json);
    bool operator==(const AiMessage &) const = default;
};

// A conversation as a row of the history.
struct AiConversationItem {
    qint64 id = 0;
    QString title;
    AiConversationKind kind = AiConversationKind::genel;
    std::optional<qint64> caseId;
    std::optional<QString> caseFileNumber;
    QDateTime updatedAt;

    static AiConversationItem fromJson(const Json &json);
    bool operator==(const AiConversationItem &) const = default;
};

// A conversation with its messages in the server's order. isleniyor: the server is still
// working on an answer, so the chat keeps polling.
struct AiConversation {
    qint64 id = 0;
    QString title;
    AiConversationKind kind = AiConversationKind::genel;
    std::optional<qint64> caseId;
    std::optional<QString> caseFileNumber;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::vector<AiMessage> messages;
    bool isleniyor = false;

    static AiConversation fromJson(const Json &json);
    bool operator==(const AiConversation &) const = default;
};

// The text of one law article.
struct MevzuatMaddesi {
    // The article's title line.
    QString etiket;
    QString kanunAdi;
    QString metin;
    // The law's reference data.
    std::optional<QString> kunye;
    // The full text on the official legislation portal.
    QString adres;
    std::optional<QString> baslik;

    static MevzuatMaddesi fromJson(const Json &json);
    bool operator==(const MevzuatMaddesi &) const = default;
};

} // namespace kovnel

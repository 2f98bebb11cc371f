#pragma once

#include "app/core/json.h"
#include "app/data/models/app_user.h"
#include "app/data/models/enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kovnel {

// A document as a row of document lists and the heart of a document's detail.
struct DocumentItem {
    qint64 id = 0;
    QString fileName;
    QString extension;
    // The size as the server words it for display.
    QString sizeText;
    DocumentKind kind = DocumentKind::diger;
    DocumentSource source = DocumentSource::yukleme;
    UserSummary uploadedBy;
    QDateTime createdAt;
    qint64 shareCount = 0;
    // Shared with the user by someone else.
    bool isIncoming = false;
    // Shared with the user and not yet opened.
    bool isUnseen = false;
    // Can be viewed inside the program.
    bool canPreview = false;
    std::optional<QString> description;
    std::optional<qint64> caseId;
    std::optional<QString> caseFileNumber;
    std::optional<QString> caseTitle;
    std::optional<qint64> workItemId;
    std::optional<QString> workItemTitle;
    std::optional<qint64> clientId;
    std::optional<QString> clientName;

    static DocumentItem fromJson(const Json &json);

    // The one line that says what the document belongs to: the case (file number, then
    // " · " and its title) before the work item before the client; none when it has none.
    std::optional<QString> contextLabel() const;

    bool operator==(const DocumentItem &) const = default;
};

struct DocumentAbilities {
    bool canShare = false;
    bool canDelete = false;
    bool canSeeAccessLog = false;

    static DocumentAbilities fromJson(const Json &json);
    bool operator==(const DocumentAbilities &) const = default;
};

// One line of a document's access log.
struct DocumentAccessEntry {
    UserSummary user;
    DocumentAccessAction action = DocumentAccessAction::goruntuleme;
    QDateTime createdAt;

    static DocumentAccessEntry fromJson(const Json &json);
    bool operator==(const DocumentAccessEntry &) const = default;
};

struct DocumentShare {
    UserSummary sharedWith;
    UserSummary sharedBy;
    QDateTime createdAt;
    std::optional<QString> note;
    // When the recipient saw the share.
    std::optional<QDateTime> seenAt;

    static DocumentShare fromJson(const Json &json);
    bool operator==(const DocumentShare &) const = default;
};

// The answer of reading, uploading, changing and sharing a document.
struct DocumentDetail {
    DocumentItem document;
    std::vector<DocumentShare> shares;
    std::vector<DocumentAccessEntry> accessLog;
    DocumentAbilities abilities;

    static DocumentDetail fromJson(const Json &json);
    bool operator==(const DocumentDetail &) const = default;
};

// The upload limits.
struct DocumentLimits {
    // Largest upload in megabytes.
    qint64 maxFileSizeMb = 25;
    QStringList allowedExtensions;

    static DocumentLimits fromJson(const Json &json);

    // The allowed extensions for the system file picker: one leading "." dropped from each,
    // nothing else changed.
    QStringList pickerExtensions() const;

    bool operator==(const DocumentLimits &) const = default;
};

// Per-person document figures of the staff overview.
struct UserDocumentActivity {
    UserSummary user;
    qint64 uploadedCount = 0;
    qint64 accessedCount = 0;
    qint64 sharedOutCount = 0;
    qint64 receivedCount = 0;
    std::optional<QDateTime> lastActivityAt;

    static UserDocumentActivity fromJson(const Json &json);
    bool operator==(const UserDocumentActivity &) const = default;
};

} // namespace kovnel

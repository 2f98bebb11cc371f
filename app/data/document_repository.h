#pragma once

// Documents on the office server: lists, detail, changes, sharing, text, content, upload, and
// the private folder of opened copies.

#include "app/core/json.h"
#include "app/data/api/api_client.h"
#include "app/data/models/document_records.h"
#include "app/data/models/enums.h"
#include "app/data/models/paged.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kovnel {

// The query of the document lists; filters key shared lists, so equal values are the same filter.
struct DocumentFilter {
    QString scope = QStringLiteral("all"); // "all", "mine" or "shared"
    std::optional<qint64> caseId;
    std::optional<qint64> workItemId;
    std::optional<qint64> clientId;
    std::optional<DocumentKind> kind;
    std::optional<DocumentSource> source;
    std::optional<qint64> uploadedById;
    std::optional<QString> search;
    int page = 1;
    int pageSize = 30;

    // The owner ids and the page size never change through copyWith.
    struct Changes {
        std::optional<QString> scope;
        std::optional<DocumentKind> kind;
        std::optional<DocumentSource> source;
        std::optional<qint64> uploadedById;
        std::optional<QString> search;
        std::optional<int> page;
        bool clearKind = false;
        bool clearSource = false;
    };

    DocumentFilter copyWith(const Changes &changes) const;
    Query toQuery() const;
    // kind, source and uploader.
    int activeFilterCount() const;

    bool operator==(const DocumentFilter &) const = default;
};

size_t qHash(const DocumentFilter &filter, size_t seed = 0);

// One file to upload with what it belongs to. bytes wins over path when both are set.
struct DocumentUpload {
    std::optional<QString> path;
    std::optional<QByteArray> bytes;
    QString fileName;
    DocumentKind kind = DocumentKind::diger;
    std::optional<QString> description;
    std::optional<qint64> caseId;
    std::optional<qint64> workItemId;
    std::optional<qint64> clientId;
    std::vector<qint64> shareWithUserIds;
    bool fromCamera = false;

    // Replaces description, kind and the share list (unset values included); keeps the rest.
    DocumentUpload copyWith(std::optional<QString> newDescription, DocumentKind newKind,
                            std::vector<qint64> newShareWithUserIds) const;
    // The parts in the order the server reads them; throws AppError when neither bytes nor a
    // path is set.
    MultipartForm toForm() const;
};

// The private folder of opened document copies: under the user's cache folder, readable by
// the user alone, created when missing.
QString documentCopiesFolder();
// Removes every copy; the sign-out calls this so that the next user of the computer finds
// none of the documents. Never throws.
void clearDocumentCopies();
// "<id>-<file name>" with the characters that files cannot carry replaced by "_".
QString documentCopyName(qint64 id, const QString &fileName);

class DocumentRepository {
public:
    explicit DocumentRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    QCoro::Task<Paged<DocumentItem>> list(DocumentFilter filter);
    QCoro::Task<DocumentDetail> get(qint64 id);
    QCoro::Task<DocumentDetail> update(qint64 id, DocumentKind kind, std::optional<QString> description);
    QCoro::Task<Json> delete_(qint64 id);
    QCoro::Task<DocumentDetail> share(qint64 id, std::vector<qint64> userIds, QString note);
    QCoro::Task<QString> text(qint64 id);
    // The path of the document's copy in documentCopiesFolder(); a copy that is already there
    // is returned without a request.
    QCoro::Task<QString> download(DocumentItem item, Progress onProgress = {});
    QCoro::Task<QByteArray> downloadBytes(DocumentItem item, Progress onProgress = {});
    QCoro::Task<qint64> inboxCount();
    QCoro::Task<DocumentLimits> limits();
    QCoro::Task<std::vector<UserDocumentActivity>> teamActivity();
    QCoro::Task<DocumentDetail> upload(DocumentUpload upload, Progress onProgress = {});

private:
    std::shared_ptr<ApiClient> m_api;
};

} // namespace kovnel

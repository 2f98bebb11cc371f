/*
 * Talks to the server's document calls and keeps copies of opened documents in a folder of the
 * user's cache. Plain reads pass a decoder to getDecoded, while changes send a JSON body or a
 * multipart form, and all but the deletion decode the document that comes back. DocumentFilter
 * supplies the query of the list and DocumentUpload the form of an upload. A copy made by
 * download() is found again by id and file name until clearDocumentCopies() removes the folder.
 */
#include "app/data/document_repository.h"

#include "app/data/repository_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace kovnel {

using repo::pick;
using repo::trimmedOrNone;
using repo::withId;

namespace {


// On a folder the execute right is the right to enter it; without it the owner could not open the
// files inside.
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

} // namespace

// An empty field in the changes means "keep", so this call cannot unset uploadedById or search.
// The links to a case, work item or client and the page size are carried over. The page is kept
// too, so a caller that changes the search and wants the first page must pass page 1 as well.
DocumentFilter DocumentFilter::copyWith(const Changes &c) const
{
    DocumentFilter f = *this;
    if (c.scope)
        f.scope = *c.scope;
    if (c.uploadedById)
        f.uploadedById = c.uploadedById;
    if (c.search)
        f.search = c.search;
    if (c.page)
        f.page = *c.page;
    // kind and source need a separate clear flag, because an empty new value already stands for
    // "no change".
    f.kind = pick(c.clearKind, c.kind, kind);
    f.source = pick(c.clearSource, c.source, source);
    return f;
}

// The search text is trimmed here and not in the filter, so the filter keeps the text as it was
// typed.
Query DocumentFilter::toQuery() const
{
    return {{u"scope"_s, scope},
            {u"caseId"_s, caseId},
            {u"workItemId"_s, workItemId},
            {u"clientId"_s, clientId},
            {u"kind"_s, repo::wire(kind)},
            {u"source"_s, repo::wire(source)},
            {u"uploadedById"_s, uploadedById},
            {u"search"_s, trimmedOrNone(search)},
            {u"page"_s, page},
            {u"pageSize"_s, pageSize}};
}

// Scope, search and the linked records do not count: a filter with a kind, an uploader and a
// search text gives 2.
int DocumentFilter::activeFilterCount() const
{
    return int(kind.has_value()) + int(source.has_value()) + int(uploadedById.has_value());
}

// Absent ids and enums hash as -1. A real value of -1 would merely collide, which a hash may do.
size_t qHash(const DocumentFilter &f, size_t seed)
{
    QtPrivate::QHashCombine hash;
    seed = hash(seed, f.scope);
    seed = hash(seed, f.caseId.value_or(-1));
    seed = hash(seed, f.workItemId.value_or(-1));
    seed = hash(seed, f.clientId.value_or(-1));
    seed = hash(seed, f.kind ? int(*f.kind) : -1);
    seed = hash(seed, f.source ? int(*f.source) : -1);
    seed = hash(seed, f.uploadedById.value_or(-1));
    seed = hash(seed, f.search.value_or(QString()));
    // value_or turns an absent search into an empty string, which hashes like a search that is set
    // but empty. This extra step tells the two apart.
    seed = hash(seed, f.search.has_value());
    seed = hash(seed, f.page);
    seed = hash(seed, f.pageSize);
    return seed;
}

// Unlike DocumentFilter::copyWith, this replaces all three values unconditionally: an empty
// description erases the old one, and an empty list removes the recipients. The file and the
// linked records stay as they were.
DocumentUpload DocumentUpload::copyWith(std::optional<QString> newDescription, DocumentKind newKind,
                                        std::vector<qint64> newShareWithUserIds) const
{
    DocumentUpload u = *this;
    u.description = std::move(newDescription);
    u.kind = newKind;
    u.shareWithUserIds = std::move(newShareWithUserIds);
    return u;
}

// Bytes in memory take precedence over a path, and with neither there is nothing to send, so it
// throws. The kind and fromCamera are always part of the form; the description, the links and the
// recipients are added when they have a value.
MultipartForm DocumentUpload::toForm() const
{
    MultipartForm form;
    if (bytes)
        form.addBytes(u"file"_s, *bytes, fileName);
    else if (path)
        form.addFile(u"file"_s, *path, fileName);
    else
        throw AppError(u"Yüklenecek dosya seçilmedi."_s);
    form.addField(u"kind"_s, toApi(kind));
    if (const auto d = trimmedOrNone(description))
        form.addField(u"description"_s, *d);
    if (caseId)
        form.addField(u"caseId"_s, QString::number(*caseId));
    if (workItemId)
        form.addField(u"workItemId"_s, QString::number(*workItemId));
    if (clientId)
        form.addField(u"clientId"_s, QString::number(*clientId));
    // All recipients travel in one field: the ids 3 and 8 become "3,8". An empty list sends no
    // field at all.
    if (!shareWithUserIds.empty()) {
        QStringList ids;
        for (qint64 id : shareWithUserIds)
            ids << QString::number(id);
        form.addField(u"shareWithUserIds"_s, ids.join(u','));
    }
    form.addField(u"fromCamera"_s, fromCamera ? u"true"_s : u"false"_s);
    return form;
}

// Makes the folder when it is missing, so callers can write to the result straight away. A failure
// to make it is not reported here; download() meets it when it cannot open its temporary file.
QString documentCopiesFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + u"/.cache/kovnel"_s;
    const QString folder = base + u"/belgeler"_s;
    QDir().mkpath(folder);
    // Opened documents are client files: nobody else on the computer may read them, also
    // when the folder was made earlier with looser rights.
    QFile::setPermissions(folder, kOwnerOnly);
    return folder;
}

// Works out the base in the same way as documentCopiesFolder(), and the two must stay in step, or
// this would clear a different folder from the one being filled. Calling that function instead
// would first create the folder. A folder that does not exist is no error.
void clearDocumentCopies()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + u"/.cache/kovnel"_s;
    QDir(base + u"/belgeler"_s).removeRecursively();
}

// The id in front keeps two documents with the same file name apart. Replacing the separators
// keeps the name a single path element: id 42 with "dilekce 1/2.pdf" gives "42-dilekce 1_2.pdf".
QString documentCopyName(qint64 id, const QString &fileName)
{
    QString safe = fileName;
    for (const QChar c : QStringView(u"\\/:*?\"<>|"))
        safe.replace(c, u'_');
    return QString::number(id) + u'-' + safe;
}

// Here and in the methods below, m_api starts the one call and no member is read after the
// co_await. A method that is given a second call must make sure that the repository is still alive
// by then.
QCoro::Task<Paged<DocumentItem>> DocumentRepository::list(DocumentFilter filter)
{
    QString path = u"/api/documents"_s;
    Query query = filter.toQuery();
    const auto decode = [](const Json &answer) { return Paged<DocumentItem>::fromJson(answer); };
    auto call = m_api->getDecoded(std::move(path), std::move(query), decode);
    co_return co_await std::move(call);
}

QCoro::Task<DocumentDetail> DocumentRepository::get(qint64 id)
{
    QString path = withId(u"/api/documents/"_s, id);
    auto call = m_api->getDecoded(std::move(path), {}, &DocumentDetail::fromJson);
    co_return co_await std::move(call);
}

// The body holds both keys on every call; there is no way here to send the kind alone.
QCoro::Task<DocumentDetail> DocumentRepository::update(qint64 id, DocumentKind kind, std::optional<QString> description)
{
    OrderedJson body = OrderedJson::object();
    body["kind"] = repo::wireJson(kind);
    body["description"] = toJsonValue(description);
    QString path = withId(u"/api/documents/"_s, id);
    const Json answer = co_await m_api->put(std::move(path), std::move(body));
    co_return DocumentDetail::fromJson(answer);
}

QCoro::Task<Json> DocumentRepository::delete_(qint64 id)
{
    QString path = withId(u"/api/documents/"_s, id);
    co_return co_await m_api->delete_(std::move(path));
}

// A note of nothing but spaces leaves the "note" key out of the body, while the user ids are sent
// as given, even when there are none.
QCoro::Task<DocumentDetail> DocumentRepository::share(qint64 id, std::vector<qint64> userIds, QString note)
{
    OrderedJson body = OrderedJson::object();
    body["userIds"] = userIds;
    const QString trimmed = note.trimmed();
    if (!trimmed.isEmpty())
        body["note"] = ss(trimmed);
    QString path = withId(u"/api/documents/"_s, id, u"/share"_s);
    const Json answer = co_await m_api->post(std::move(path), std::move(body));
    co_return DocumentDetail::fromJson(answer);
}

QCoro::Task<QString> DocumentRepository::text(qint64 id)
{
    QString path = withId(u"/api/documents/"_s, id, u"/text"_s);
    const auto decode = [](const Json &answer) {
        // Checked before the reader is made, so that an answer of another shape fails with a
        // message that names the document text.
        if (!answer.is_object())
            throw DecodeError(u"Belge metni: nesne beklenirken başka bir yanıt geldi."_s);
        return JsonReader(answer, "DocumentText").stringOr("text");
    };
    auto call = m_api->getDecoded(std::move(path), {}, decode);
    co_return co_await std::move(call);
}

// Returns the path of a local copy. When one exists, it is returned without any request, and then
// onProgress is never called.
QCoro::Task<QString> DocumentRepository::download(DocumentItem item, Progress onProgress)
{
    const QString folder = documentCopiesFolder();
    const QString target = folder + u'/' + documentCopyName(item.id, item.fileName);
    if (QFileInfo::exists(target))
        co_return target;

    // The content goes to a temporary name first and gets its real name only when complete,
    // so a download cut short is never mistaken for the document later.
    QString partial;
    {
        // The temporary file lies in the target folder, so the later rename is a change of name
        // within one file system and not a copy. The X characters are replaced by unique ones,
        // which keeps parallel downloads apart.
        QTemporaryFile reserve(folder + u"/.indiriliyor-XXXXXX"_s);
        // Without this the file would be deleted at the end of the block. The block itself closes
        // the handle before the client writes to that name.
        reserve.setAutoRemove(false);
        if (!reserve.open())
            throw AppError(u"Belge kaydedilemedi: "_s + reserve.errorString());
        partial = reserve.fileName();
    }
    QString path = withId(u"/api/documents/"_s, item.id, u"/content"_s);
    // A second copy of the name, because into is moved away while partial is still needed for the
    // clean-up and the rename.
    QString into = partial;
    Progress progress = std::move(onProgress);
    try {
        co_await m_api->downloadToFile(std::move(path), std::move(into), std::move(progress));
    } catch (...) {
        // Removes the unfinished file and passes the original error on unchanged.
        QFile::remove(partial);
        throw;
    }
    // QFile::rename does not overwrite and returns false when the target already exists, which is
    // what happens when two downloads of one document overlap.
    if (!QFile::rename(partial, target)) {
        // Another download of the same document finished first; its copy is just as good.
        QFile::remove(partial);
        // The failed rename is an error only if there is still no target; otherwise the existing
        // copy is returned.
        if (!QFileInfo::exists(target))
            throw AppError(u"Belge kaydedilemedi: "_s + target);
    }
    co_return target;
}

// Holds the whole content in memory and neither looks for a local copy nor leaves one behind.
QCoro::Task<QByteArray> DocumentRepository::downloadBytes(DocumentItem item, Progress onProgress)
{
    QString path = withId(u"/api/documents/"_s, item.id, u"/content"_s);
    Progress progress = std::move(onProgress);
    co_return co_await m_api->downloadBytes(std::move(path), std::move(progress));
}

QCoro::Task<qint64> DocumentRepository::inboxCount()
{
    QString path = u"/api/documents/inbox-count"_s;
    const auto decode = [](const Json &answer) {
        if (!answer.is_object())
            throw DecodeError(u"Gelen belge sayısı: nesne beklenirken başka bir yanıt geldi."_s);
        // An object without the count reads as 0, whereas an answer that is no object has already
        // thrown above.
        return JsonReader(answer, "DocumentInboxCount").intOr("unseenCount", 0);
    };
    auto call = m_api->getDecoded(std::move(path), {}, decode);
    co_return co_await std::move(call);
}

QCoro::Task<DocumentLimits> DocumentRepository::limits()
{
    QString path = u"/api/documents/limits"_s;
    auto call = m_api->getDecoded(std::move(path), {}, &DocumentLimits::fromJson);
    co_return co_await std::move(call);
}

QCoro::Task<std::vector<UserDocumentActivity>> DocumentRepository::teamActivity()
{
    QString path = u"/api/documents/team-activity"_s;
    const auto decode = [](const Json &answer) { return repo::decodeList<UserDocumentActivity>(answer, &UserDocumentActivity::fromJson, "UserDocumentActivity"); };
    auto call = m_api->getDecoded(std::move(path), {}, decode);
    co_return co_await std::move(call);
}

// The form is built first, so an upload without a file fails before any request is made. The
// parameter hides the method's own name; the call below is the client's upload.
QCoro::Task<DocumentDetail> DocumentRepository::upload(DocumentUpload upload, Progress onProgress)
{
    MultipartForm form = upload.toForm();
    QString path = u"/api/documents"_s;
    Progress progress = std::move(onProgress);
    const Json answer = co_await m_api->upload(std::move(path), std::move(form), std::move(progress));
    co_return DocumentDetail::fromJson(answer);
}

} // namespace kovnel

/*
 * Turns the server's JSON for documents, their shares, access log, limits and per-person figures
 * into plain value records. Decoding is nested: DocumentDetail hands its parts to the other
 * fromJson functions, which hand people on to UserSummary, so one bad nested part is met while the
 * outer record is still being built. The name given to each JsonReader is that of the record being
 * read. Some keys are read and their values dropped, so a key named here need not have a member
 * behind it. Two small methods then shape decoded data for display and for the file picker.
 */
#include "app/data/models/document_records.h"

#include "app/data/models/decoding.h"

namespace kovnel {

DocumentItem DocumentItem::fromJson(const Json &json)
{
    const JsonReader r(json, "DocumentItem");
    DocumentItem d;
    d.id = r.requiredInt("id");
    d.fileName = r.stringOr("fileName");
    d.extension = r.stringOr("extension");
    (void)r.optString("contentType");
    (void)r.optInt("sizeBytes");
    d.sizeText = r.stringOr("sizeText");
    // An absent, null or unknown kind ends up as diger, so this never leaves the member unset; a
    // kind that is present but isn't text fails the decoding.
    d.kind = readEnum<DocumentKind>(r, "kind");
    d.source = readEnum<DocumentSource>(r, "source");
    d.uploadedBy = r.requiredObject("uploadedBy", &UserSummary::fromJson);
    // Without this key the time of decoding is used, so decoding the same JSON twice can give two
    // items that operator== calls different.
    d.createdAt = r.dateOrNow("createdAt");
    d.shareCount = r.intOr("shareCount", 0);
    d.isIncoming = r.flagOr("isIncoming", false);
    d.isUnseen = r.flagOr("isUnseen", false);
    d.canPreview = r.flagOr("canPreview", false);
    d.description = r.optString("description");
    d.caseId = r.optInt("caseId");
    d.caseFileNumber = r.optString("caseFileNumber");
    d.caseTitle = r.optString("caseTitle");
    d.workItemId = r.optInt("workItemId");
    d.workItemTitle = r.optString("workItemTitle");
    d.clientId = r.optInt("clientId");
    d.clientName = r.optString("clientName");
    (void)r.optInt("hearingId");
    return d;
}

std::optional<QString> DocumentItem::contextLabel() const
{
    // The title counts only beside a file number: "2024/15" with "Kira" gives "2024/15 · Kira",
    // while a title alone is passed over and the work item or the client is tried next. Presence
    // decides, not content, so a file number that is present but empty still wins.
    if (caseFileNumber)
        return caseTitle ? *caseFileNumber + u" · " + *caseTitle : *caseFileNumber;
    if (workItemTitle)
        return workItemTitle;
    return clientName;
}

DocumentAbilities DocumentAbilities::fromJson(const Json &json)
{
    const JsonReader r(json, "DocumentAbilities");
    DocumentAbilities a;
    (void)r.optFlag("canDownload");
    a.canShare = r.flagOr("canShare", false);
    a.canDelete = r.flagOr("canDelete", false);
    a.canSeeAccessLog = r.flagOr("canSeeAccessLog", false);
    return a;
}

DocumentAccessEntry DocumentAccessEntry::fromJson(const Json &json)
{
    const JsonReader r(json, "DocumentAccessEntry");
    DocumentAccessEntry e;
    e.user = r.requiredObject("user", &UserSummary::fromJson);
    e.action = readEnum<DocumentAccessAction>(r, "action");
    e.createdAt = r.dateOrNow("createdAt");
    return e;
}

DocumentShare DocumentShare::fromJson(const Json &json)
{
    const JsonReader r(json, "DocumentShare");
    DocumentShare s;
    (void)r.requiredInt("id");
    s.sharedWith = r.requiredObject("sharedWith", &UserSummary::fromJson);
    s.sharedBy = r.requiredObject("sharedBy", &UserSummary::fromJson);
    s.createdAt = r.dateOrNow("createdAt");
    s.note = r.optString("note");
    s.seenAt = r.optDate("seenAt");
    return s;
}

DocumentDetail DocumentDetail::fromJson(const Json &json)
{
    const JsonReader r(json, "DocumentDetail");
    DocumentDetail d;
    d.document = r.requiredObject("document", &DocumentItem::fromJson);
    d.shares = r.list("shares", &DocumentShare::fromJson);
    d.accessLog = r.list("accessLog", &DocumentAccessEntry::fromJson);
    d.abilities = r.requiredObject("abilities", &DocumentAbilities::fromJson);
    return d;
}

DocumentLimits DocumentLimits::fromJson(const Json &json)
{
    const JsonReader r(json, "DocumentLimits");
    DocumentLimits l;
    // The same 25 is the member's initial value in the header; change both together, or a
    // default-made record and one decoded without the key will disagree.
    l.maxFileSizeMb = r.intOr("maxFileSizeMb", 25);
    l.allowedExtensions = r.stringList("allowedExtensions");
    return l;
}

QStringList DocumentLimits::pickerExtensions() const
{
    QStringList out;
    out.reserve(allowedExtensions.size());
    // Order and duplicates are kept: ".pdf", "docx", ".tar.gz" become "pdf", "docx", "tar.gz".
    // Only the first character is looked at, so "..x" keeps its second dot.
    for (const QString &extension : allowedExtensions)
        out.append(extension.startsWith(u'.') ? extension.mid(1) : extension);
    return out;
}

UserDocumentActivity UserDocumentActivity::fromJson(const Json &json)
{
    const JsonReader r(json, "UserDocumentActivity");
    UserDocumentActivity a;
    a.user = r.requiredObject("user", &UserSummary::fromJson);
    a.uploadedCount = r.intOr("uploadedCount", 0);
    a.accessedCount = r.intOr("accessedCount", 0);
    a.sharedOutCount = r.intOr("sharedOutCount", 0);
    a.receivedCount = r.intOr("receivedCount", 0);
    a.lastActivityAt = r.optDate("lastActivityAt");
    return a;
}

} // namespace kovnel

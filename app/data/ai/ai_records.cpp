/*
 * Turns the AI part of the server's JSON answers into plain value records, and writes attachments
 * back out. Each decoder wraps its object in a JsonReader that carries the record's name and then
 * reads the keys one at a time. Nested lists and objects are handed to the decoder of their own
 * type, so a conversation decodes its messages, and a message its citations and attachments. A
 * read cast to void goes through the reader like the rest, but its value has no field in the
 * record.
 */
#include "app/data/ai/ai_records.h"

#include "app/data/models/decoding.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kovnel {

AiToolInfo AiToolInfo::fromJson(const Json &json)
{
    const JsonReader r(json, "AiToolInfo");
    (void)r.optString("name");
    (void)r.optString("description");
    (void)r.optFlag("isMutating");
    return {};
}

AiKullanim AiKullanim::fromJson(const Json &json)
{
    const JsonReader r(json, "AiKullanim");
    AiKullanim k;
    (void)r.optInt("bugunIstek");
    k.buAyIstek = r.intOr("buAyIstek", 0);
    k.gunlukOran = r.optNumber("gunlukOran");
    k.aylikOran = r.optNumber("aylikOran");
    return k;
}

// The larger of the two shares picks the wording. With 12 requests, a daily share of 0.42 and a
// monthly one of 0.1 the line is "Bu ay 12 istek · sınırın %42'i". With no share, or none that
// reaches 0.01, the count stands alone.
QString AiKullanim::ozet() const
{
    const QString base = u"Bu ay "_s + QString::number(buAyIstek) + u" istek"_s;
    std::optional<double> highest;
    for (const auto &share : {gunlukOran, aylikOran})
        if (share)
            highest = highest ? std::max(*highest, *share) : *share;
    if (!highest || *highest < 0.01)
        return base;
    if (*highest < 1)
        return base + u" · sınırın %"_s + QString::number(qint64(std::round(*highest * 100))) + u"'i"_s;
    // Some share is at least 1 here. The daily limit is tested first, so it is the one named when
    // both are used up.
    if (gunlukOran && *gunlukOran >= 1)
        return base + u" · bugünkü sınır doldu"_s;
    return base + u" · aylık sınır doldu"_s;
}

AiStatus AiStatus::fromJson(const Json &json)
{
    const JsonReader r(json, "AiStatus");
    AiStatus s;
    s.enabled = r.flagOr("enabled", false);
    // The fallbacks repeat the struct's own initial values, so a missing "enabled" or "provider"
    // reads the same as in AiStatus::disabled().
    s.provider = r.stringOr("provider", u"kapali"_s);
    s.model = r.optString("model");
    s.canCreateDocuments = r.flagOr("canCreateDocuments", false);
    s.canCreateWork = r.flagOr("canCreateWork", false);
    s.tools = r.list("tools", &AiToolInfo::fromJson);
    s.kullanim = r.optObject("kullanim", &AiKullanim::fromJson);
    return s;
}

OrderedJson AiEk::toJson() const
{
    OrderedJson o;
    o["documentId"] = documentId;
    o["fileName"] = ss(fileName);
    return o;
}

QString AiEk::uzanti() const
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    // "Dilekce.tar.GZ" gives "gz". A name ending in a dot gives an empty text, just as a name
    // without one does.
    return fileName.mid(dot + 1).toLower();
}

namespace {

// Decodes one entry of a message's "ekler", the same two keys that AiEk::toJson writes. The
// unnamed namespace keeps it private to this source.
AiEk ekFromJson(const Json &json)
{
    const JsonReader r(json, "AiEk");
    AiEk e;
    e.documentId = r.requiredInt("documentId");
    e.fileName = r.stringOr("fileName");
    return e;
}

} // namespace

AiAtif AiAtif::fromJson(const Json &json)
{
    const JsonReader r(json, "AiAtif");
    AiAtif a;
    a.baslangic = r.requiredInt("baslangic");
    a.uzunluk = r.requiredInt("uzunluk");
    a.kanunNo = r.requiredInt("kanunNo");
    a.madde = r.requiredString("madde");
    (void)r.requiredString("etiket");
    return a;
}

AiMessage AiMessage::fromJson(const Json &json)
{
    const JsonReader r(json, "AiMessage");
    AiMessage m;
    m.id = r.requiredInt("id");
    m.role = readEnum<AiMessageRole>(r, "role");
    m.content = r.stringOr("content");
    m.toolName = r.optString("toolName");
    m.documentId = r.optInt("documentId");
    m.documentFileName = r.optString("documentFileName");
    (void)r.dateOrNow("createdAt");
    m.link = r.optString("link");
    m.linkLabel = r.optString("linkLabel");
    m.atiflar = r.list("atiflar", &AiAtif::fromJson);
    m.ekler = r.list("ekler", &ekFromJson);
    return m;
}

AiConversationItem AiConversationItem::fromJson(const Json &json)
{
    const JsonReader r(json, "AiConversationItem");
    AiConversationItem c;
    c.id = r.requiredInt("id");
    c.title = r.stringOr("title");
    c.kind = readEnum<AiConversationKind>(r, "kind");
    c.caseId = r.optInt("caseId");
    c.caseFileNumber = r.optString("caseFileNumber");
    (void)r.optString("model");
    (void)r.dateOrNow("createdAt");
    // The history row keeps only the time of the last change; AiConversation keeps createdAt as
    // well.
    c.updatedAt = r.dateOrNow("updatedAt");
    (void)r.optInt("messageCount");
    return c;
}

AiConversation AiConversation::fromJson(const Json &json)
{
    const JsonReader r(json, "AiConversation");
    AiConversation c;
    c.id = r.requiredInt("id");
    c.title = r.stringOr("title");
    c.kind = readEnum<AiConversationKind>(r, "kind");
    c.caseId = r.optInt("caseId");
    c.caseFileNumber = r.optString("caseFileNumber");
    (void)r.optString("provider");
    (void)r.optString("model");
    c.createdAt = r.dateOrNow("createdAt");
    c.updatedAt = r.dateOrNow("updatedAt");
    c.messages = r.list("messages", &AiMessage::fromJson);
    // A missing flag counts as finished, so a chat that polls while it is set does not go on
    // polling for it.
    c.isleniyor = r.flagOr("isleniyor", false);
    return c;
}

// The answer's kanunNo and madde are read but dropped: they are the two values
// AiRepository::mevzuatMaddesi asked with, so the caller has them already.
MevzuatMaddesi MevzuatMaddesi::fromJson(const Json &json)
{
    const JsonReader r(json, "MevzuatMaddesi");
    MevzuatMaddesi m;
    m.etiket = r.requiredString("etiket");
    m.kanunAdi = r.requiredString("kanunAdi");
    (void)r.requiredInt("kanunNo");
    (void)r.requiredString("madde");
    m.metin = r.requiredString("metin");
    m.kunye = r.optString("kunye");
    m.adres = r.requiredString("adres");
    m.baslik = r.optString("baslik");
    return m;
}

} // namespace kovnel

#include "app/data/models/search_records.h"

#include "app/data/models/decoding.h"

namespace kovnel {

SearchHit SearchHit::fromJson(const Json &json)
{
    const JsonReader r(json, "SearchHit");
    SearchHit h;
    h.tur = r.stringOr("tur");
    h.id = r.optInt("id");
    h.baslik = r.stringOr("baslik");
    h.altBaslik = r.stringOr("altBaslik");
    (void)r.optString("ikincil");
    return h;
}

SearchResults SearchResults::fromJson(const Json &json)
{
    const JsonReader r(json, "SearchResults");
    SearchResults s;
    s.dosyalar = r.list("dosyalar", &SearchHit::fromJson);
    s.muvekkiller = r.list("muvekkiller", &SearchHit::fromJson);
    s.belgeler = r.list("belgeler", &SearchHit::fromJson);
    s.isler = r.list("isler", &SearchHit::fromJson);
    s.mevzuat = r.list("mevzuat", &SearchHit::fromJson);
    return s;
}

bool SearchResults::isEmpty() const
{
    return dosyalar.empty() && muvekkiller.empty() && belgeler.empty() && isler.empty() && mevzuat.empty();
}

ResmiGazeteKalem ResmiGazeteKalem::fromJson(const Json &json)
{
    const JsonReader r(json, "ResmiGazeteKalem");
    ResmiGazeteKalem k;
    k.bolum = r.stringOr("bolum");
    k.tur = r.stringOr("tur");
    k.baslik = r.stringOr("baslik");
    k.adres = r.stringOr("adres");
    k.mukerrer = r.flagOr("mukerrer", false);
    return k;
}

namespace {

// A gazette date names a calendar day, so it must not move to the previous or next day on the
// way into local time: a plain date stays local midnight and a text with an offset stays UTC.
QDateTime readGazetteDate(const JsonReader &r, const char *key)
{
    const QDateTime local = r.requiredDate(key);
    const QString text = r.requiredString(key);
    // The text parsed, so past the time separator only an offset can hold a letter or a sign.
    qsizetype i = text.indexOf(u'T');
    if (i < 0)
        i = text.indexOf(u' ');
    if (i < 0)
        return local;
    for (const QChar c : QStringView(text).mid(i + 1)) {
        if (c == u'Z' || c == u'z' || c == u'+' || c == u'-')
            return local.toUTC();
    }
    return local;
}

} // namespace

ResmiGazete ResmiGazete::fromJson(const Json &json)
{
    const JsonReader r(json, "ResmiGazete");
    ResmiGazete g;
    g.tarih = readGazetteDate(r, "tarih");
    g.sayi = r.optInt("sayi");
    (void)r.optString("adres");
    g.bulundu = r.flagOr("bulundu", false);
    g.kalemler = r.list("kalemler", &ResmiGazeteKalem::fromJson);
    return g;
}

ResmiGazeteMetni ResmiGazeteMetni::fromJson(const Json &json)
{
    const JsonReader r(json, "ResmiGazeteMetni");
    ResmiGazeteMetni m;
    (void)r.optString("adres");
    m.metin = r.stringOr("metin");
    m.okunabilir = r.flagOr("okunabilir", true);
    return m;
}

} // namespace kovnel

// Units, money and rates: the unit is written out after the number, a rate puts its denominator
// first in the locative, a currency symbol moves behind the amount. Numbers stay digits here;
// the number passes read them later in the chain.
#include "app/features/ses/text/desen.h"
#include "app/features/ses/text/turkce_normal_ic.h"

#include <QHash>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace kovnel::ses {

namespace {

using Table = std::vector<std::pair<QString, QString>>;

// Row order does not decide a match: in "5 m²" the key "m" fails because "²" counts as \p{N} for
// kKelimeSonu, so the regex goes on to "m²". No two keys may differ only in case, since bul()
// falls back to a lowercase comparison and would return the earlier row.
const Table &birimler()
{
    static const Table t = {
        {u"kWh"_s, u"kilovat saat"_s}, {u"MWh"_s, u"megavat saat"_s}, {u"Wh"_s, u"vat saat"_s},
        {u"kW"_s, u"kilovat"_s},       {u"MW"_s, u"megavat"_s},       {u"W"_s, u"vat"_s},
        {u"kV"_s, u"kilovolt"_s},      {u"V"_s, u"volt"_s},           {u"mA"_s, u"miliamper"_s},
        {u"A"_s, u"amper"_s},          {u"kHz"_s, u"kilohertz"_s},    {u"MHz"_s, u"megahertz"_s},
        {u"Hz"_s, u"hertz"_s},         {u"kg"_s, u"kilogram"_s},      {u"mg"_s, u"miligram"_s},
        {u"g"_s, u"gram"_s},           {u"km"_s, u"kilometre"_s},     {u"bit"_s, u"bit"_s},
        {u"SMS"_s, u"kısa mesaj"_s},   {u"cm"_s, u"santimetre"_s},    {u"mm"_s, u"milimetre"_s},
        {u"m³"_s, u"metreküp"_s},      {u"m²"_s, u"metrekare"_s},     {u"m"_s, u"metre"_s},
        {u"mL"_s, u"mililitre"_s},     {u"L"_s, u"litre"_s},          {u"°C"_s, u"santigrat derece"_s},
        {u"°F"_s, u"fahrenhayt derece"_s}, {u"dk"_s, u"dakika"_s},    {u"sn"_s, u"saniye"_s},
        {u"ms"_s, u"milisaniye"_s},    {u"KB"_s, u"kilobayt"_s},      {u"MB"_s, u"megabayt"_s},
        {u"GB"_s, u"gigabayt"_s},      {u"TB"_s, u"terabayt"_s},      {u"byte"_s, u"bayt"_s},
        {u"kişi"_s, u"kişi"_s},
    };
    return t;
}

// Letter codes and symbols share this table. harfMi() separates them later, because a symbol
// stands before its amount while a code is replaced where it stands.
const Table &paralar()
{
    static const Table t = {
        {u"TL"_s, u"Türk lirası"_s},  {u"₺"_s, u"Türk lirası"_s},      {u"USD"_s, u"Amerikan doları"_s},
        {u"$"_s, u"Amerikan doları"_s}, {u"EUR"_s, u"avro"_s},          {u"€"_s, u"avro"_s},
        {u"GBP"_s, u"İngiliz sterlini"_s}, {u"£"_s, u"İngiliz sterlini"_s},
    };
    return t;
}

// Denominator readings, looked up with a lowercased key, so the keys here must be lowercase. "h",
// "s" and "sa" have no row in birimler(), which keeps "5 s" from being read as a quantity while
// "m/s" still works.
const QHash<QString, QString> &zamanBirimleri()
{
    static const QHash<QString, QString> t = {
        {u"sa"_s, u"saat"_s}, {u"saat"_s, u"saat"_s}, {u"h"_s, u"saat"_s},
        {u"s"_s, u"saniye"_s}, {u"sn"_s, u"saniye"_s}, {u"dk"_s, u"dakika"_s},
    };
    return t;
}
// Keep in step with the keys of zamanBirimleri(). A key added only here would match as a
// denominator, miss the hash and could come back from bul() unread.
const QStringList kZamanAnahtarlari = {u"sa"_s, u"saat"_s, u"h"_s, u"s"_s, u"sn"_s, u"dk"_s};

// Keyed by the written-out reading, not the abbreviation. A reading without a row gets "başına"
// from paydaOkunusu(), so a new unit works without an entry.
const QHash<QString, QString> &bulunmaHalleri()
{
    static const QHash<QString, QString> t = {
        {u"saat"_s, u"saatte"_s},         {u"saniye"_s, u"saniyede"_s},   {u"dakika"_s, u"dakikada"_s},
        {u"kilometre"_s, u"kilometrede"_s}, {u"metrekare"_s, u"metrekarede"_s},
        {u"mililitre"_s, u"mililitrede"_s}, {u"litre"_s, u"litrede"_s},
    };
    return t;
}

// Each reading must be exactly two words with one space between them, because hizBirimi() splits
// it there and puts the number in the gap.
const Table &hizlar()
{
    static const Table t = {
        {u"Gbps"_s, u"saniyede gigabit"_s}, {u"Mbps"_s, u"saniyede megabit"_s}, {u"Kbps"_s, u"saniyede kilobit"_s}};
    return t;
}

QStringList anahtarlari(const Table &t)
{
    QStringList k;
    for (const auto &[a, d] : t)
        k << a;
    return k;
}

// True only when the whole string is letters: "TL" passes, "₺" does not, and neither does an empty
// string.
bool harfMi(const QString &s)
{
    static const QRegularExpression re = desenDerle(uR"(^\p{L}+$)");
    return bulunur(re, s);
}

// The exact pass comes first and the lowercase pass second, so "KWH" still finds "kWh" and reads
// "kilovat saat". An unknown key is returned unchanged, which leaves the text as written instead
// of dropping it.
QString bul(const Table &tablo, const QString &anahtar)
{
    for (const auto &[a, d] : tablo) {
        if (a == anahtar)
            return d;
    }
    const QString kucuk = anahtar.toLower();
    for (const auto &[a, d] : tablo) {
        if (a.toLower() == kucuk)
            return d;
    }
    return anahtar;
}

// "saat" becomes "saatte" through the table, while "gram" has no row and becomes "gram başına".
QString paydaOkunusu(const QString &okunus)
{
    const auto it = bulunmaHalleri().constFind(okunus);
    return it != bulunmaHalleri().cend() ? *it : okunus + u" başına"_s;
}

QString payda(const QString &birim) { return paydaOkunusu(bul(birimler(), birim)); }

// A number with an optional decimal part. The look-behind skips starts inside a digit run;
// the leftmost match always starts at the run's first digit, so the matches are the same.
const QString kSayi = uR"((?<!\d)(\d+(?:[.,]\d+)?))"_s;
// Needs no look-behind: it is used only after a slash or a currency symbol, which already fixes
// where the number starts.
const QString kSayiSonra = uR"((\d+(?:[.,]\d+)?))"_s;

QString birimSecenegi() { return secenek(anahtarlari(birimler())); }

QStringList paraSimgeleri()
{
    QStringList k;
    for (const QString &a : anahtarlari(paralar()))
        if (!harfMi(a))
            k << a;
    return k;
}

QStringList paraKelimeleri()
{
    QStringList k;
    for (const QString &a : anahtarlari(paralar()))
        if (harfMi(a))
            k << a;
    return k;
}

// Keys that may be read without a number in front. One-character keys such as "m" or "A" are left
// out because they are too easily something else in running text, and the first-character test
// drops "°C" and "°F". "m²" stays, since it has two characters and starts with a letter.
QStringList yalinBirimAnahtarlari()
{
    static const QRegularExpression harfVeyaRakam = desenDerle(uR"(^[\p{L}\p{N}]$)");
    QStringList k;
    for (const QString &a : anahtarlari(birimler())) {
        if (a.size() < 2 || a == u"kişi" || a == u"bit" || a == u"byte")
            continue;
        if (bulunur(harfVeyaRakam, a.first(1)))
            k << a;
    }
    return k;
}

} // namespace

QStringList birimAnahtarlari() { return anahtarlari(birimler()); }
QStringList paraAnahtarlari() { return anahtarlari(paralar()); }

namespace gecis {

// "12,5 TL/kWh" gives captures "12,5", "TL" and "kWh" and becomes "kilovat saat başına 12,5 Türk
// lirası". It has to see the text before paraKelimesi() and the plain unit passes, which would
// replace the keys it looks for.
QString birimBasinaPara(const QString &t)
{
    static const QRegularExpression re = desenDerle(
        kSayi + uR"(\s*()"_s + secenek(paraAnahtarlari()) + uR"()\s*/\s*()"_s + birimSecenegi() + u')' + kKelimeSonu,
        {.buyukKucuk = false});
    return hepsiniDegistir(t, re, [](const QRegularExpressionMatch &m) -> QString {
        return bul(birimler(), m.captured(3)) + u" başına "_s + m.captured(1) + u' ' + bul(paralar(), m.captured(2));
    });
}

// The sign is already in front of the number, as the spoken word is, so "%18,5" becomes "yüzde
// 18,5" without moving anything.
QString yuzde(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"(%\s*(\d+(?:,\d+)?))");
    return hepsiniDegistir(t, re, [](const QRegularExpressionMatch &m) -> QString { return u"yüzde "_s + m.captured(1); });
}

QString binde(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"(‰\s*(\d+(?:,\d+)?))");
    return hepsiniDegistir(t, re, [](const QRegularExpressionMatch &m) -> QString { return u"binde "_s + m.captured(1); });
}

QString hizBirimi(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(kSayi + uR"(\s*()"_s + secenek(anahtarlari(hizlar())) + u')' + kKelimeSonu);
    return hepsiniDegistir(t, re, [](const QRegularExpressionMatch &m) -> QString {
        // "100 Mbps" finds "saniyede megabit", which splits into two words around the number:
        // "saniyede 100 megabit".
        const QStringList k = bul(hizlar(), m.captured(2)).split(u' ');
        return k.value(0) + u' ' + m.captured(1) + u' ' + k.value(1);
    });
}

// Handles a denominator with its own number: "5 g/100 mL" becomes "100 mililitrede 5 gram".
// birimBasinaOran() cannot match this form, as it expects a unit directly after the slash.
QString miktarBasina(const QString &t)
{
    static const QRegularExpression re = desenDerle(kSayi + uR"(\s*()"_s + birimSecenegi() + uR"()\s*/\s*)"_s
                                                        + kSayiSonra + uR"(\s*()"_s + birimSecenegi() + u')' + kKelimeSonu,
                                                    {.buyukKucuk = false});
    return hepsiniDegistir(t, re, [](const QRegularExpressionMatch &m) -> QString {
        return m.captured(3) + u' ' + payda(m.captured(4)) + u' ' + m.captured(1) + u' ' + bul(birimler(), m.captured(2));
    });
}

// "90 km/h" becomes "saatte 90 kilometre" and "5 mg/kg" becomes "kilogram başına 5 miligram".
QString birimBasinaOran(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(kSayi + uR"(\s*()"_s + birimSecenegi() + uR"()\s*/\s*()"_s
                       + secenek(birimAnahtarlari() + kZamanAnahtarlari) + u')' + kKelimeSonu,
                   {.buyukKucuk = false});
    return hepsiniDegistir(t, re, [](const QRegularExpressionMatch &m) -> QString {
        const QString alt = m.captured(3);
        const QString kucuk = alt.toLower();
        const auto zaman = zamanBirimleri().constFind(kucuk);
        // The time table is asked first, because bul() would hand "h" or "s" back as the bare
        // letter.
        const QString okunus = zaman != zamanBirimleri().cend() ? *zaman : bul(birimler(), alt);
        return paydaOkunusu(okunus) + u' ' + m.captured(1) + u' ' + bul(birimler(), m.captured(2));
    });
}

// Moves the symbol behind the amount: "₺250" becomes "250 Türk lirası". The space between them is
// optional and is not carried over.
QString paraSimgesi(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(u'(' + secenek(paraSimgeleri()) + uR"()\s*)"_s + kSayiSonra);
    return hepsiniDegistir(t, re, [](const QRegularExpressionMatch &m) -> QString {
        return m.captured(2) + u' ' + bul(paralar(), m.captured(1));
    });
}

// Accepts "15kW" as well as "15 kW" and writes one space either way. The closing boundary keeps "5
// masa" from matching "m", but lets an apostrophe through, so "5 kg'lık" becomes "5 kilogram'lık".
// The rate passes must come earlier: after this one "90 km/h" would be "90 kilometre/h" and no
// longer match them.
QString sayidanSonraBirim(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(kSayi + uR"(\s*()"_s + birimSecenegi() + u')' + kKelimeSonu, {.buyukKucuk = false});
    return hepsiniDegistir(t, re, [](const QRegularExpressionMatch &m) -> QString {
        return m.captured(1) + u' ' + bul(birimler(), m.captured(2));
    });
}

// Catches units left without a number, as in "kaç kWh". The boundaries on both sides keep a key
// from matching inside a longer word.
QString yalinBirim(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(kKelimeOnu + u'(' + secenek(yalinBirimAnahtarlari()) + u')' + kKelimeSonu);
    return hepsiniDegistir(t, re, [](const QRegularExpressionMatch &m) -> QString { return bul(birimler(), m.captured(1)); });
}

// Replaces only the code, so in "1500 TL" the amount stays in place and the result is "1500 Türk
// lirası".
QString paraKelimesi(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(kKelimeOnu + u'(' + secenek(paraKelimeleri()) + u')' + kKelimeSonu);
    return hepsiniDegistir(t, re, [](const QRegularExpressionMatch &m) -> QString { return bul(paralar(), m.captured(1)); });
}

} // namespace gecis

} // namespace kovnel::ses

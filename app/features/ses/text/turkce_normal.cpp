/*
 * Rewrites Turkish text so that abbreviations, symbols, phone numbers and figures become words
 * that can be spoken. The text goes through a fixed chain of passes, each taking the result of the
 * one before, so their order is part of the behaviour. Special readings and phone numbers come
 * first, then letter case and abbreviations, then the passes for figures and units, and last the
 * removal of leftover symbols and spaces. Patterns and lookup tables are built on first use and
 * kept for later calls.
 */
#include "app/features/ses/text/turkce_normal.h"

#include "app/features/ses/text/desen.h"
#include "app/features/ses/text/sayi_okuma.h"
#include "app/features/ses/text/turkce_normal_ic.h"

#include <QHash>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace kovnel {

using namespace ses;

namespace {

using TextPair = std::pair<QString, QString>;

// Capitalised words that buyukleriDuzelt must leave alone, because kurum and teknik look them up
// afterwards by exact spelling. A new key of three or more capitals in either of their tables
// belongs here too; otherwise it would reach them in title case and not be found. "AI" needs no
// entry, since two letters are never rewritten.
const QStringList &kisaltmaliKelimeler()
{
    static const QStringList k = {u"EPDK"_s, u"TEDAŞ"_s, u"TEİAŞ"_s, u"EPİAŞ"_s, u"TBMM"_s,
                                  u"YÖK"_s,  u"TÜİK"_s,  u"TTS"_s,   u"SMS"_s,   u"API"_s,
                                  u"GPS"_s,  u"IBAN"_s,  u"TC"_s,    u"PTT"_s,   u"ATM"_s};
    return k;
}

// The closing dot or colon is part of the key and disappears with it: "Dr. Ali" becomes "Doktor
// Ali", with no dot left in mid-sentence that could pass for its end.
const std::vector<TextPair> &kisaltmaTablosu()
{
    static const std::vector<TextPair> t = {
        {u"T.C."_s, u"Türkiye Cumhuriyeti"_s}, {u"Dr."_s, u"Doktor"_s},     {u"Prof."_s, u"Profesör"_s},
        {u"Doç."_s, u"Doçent"_s},              {u"Av."_s, u"Avukat"_s},     {u"vb."_s, u"ve benzeri"_s},
        {u"vd."_s, u"ve diğerleri"_s},         {u"vs."_s, u"vesaire"_s},    {u"örn."_s, u"örneğin"_s},
        {u"yakl."_s, u"yaklaşık"_s},           {u"Mah."_s, u"Mahallesi"_s}, {u"Apt."_s, u"Apartmanı"_s},
        {u"No."_s, u"numara"_s},               {u"No:"_s, u"numara"_s},     {u"A.Ş."_s, u"Anonim Şirketi"_s},
        {u"Ltd."_s, u"Limited"_s},             {u"Şti."_s, u"Şirketi"_s},   {u"Tel:"_s, u"telefon"_s},
        {u"bkz."_s, u"bakınız"_s},             {u"Cad."_s, u"Caddesi"_s},   {u"Sok."_s, u"Sokağı"_s},
    };
    return t;
}

const std::vector<TextPair> &kurumTablosu()
{
    static const std::vector<TextPair> t = {
        {u"EPDK"_s, u"Enerji Piyasası Düzenleme Kurumu"_s},
        {u"TEDAŞ"_s, u"Türkiye Elektrik Dağıtım Anonim Şirketi"_s},
        {u"TEİAŞ"_s, u"Türkiye Elektrik İletim Anonim Şirketi"_s},
        {u"EPİAŞ"_s, u"Enerji Piyasaları İşletme Anonim Şirketi"_s},
        {u"TBMM"_s, u"Türkiye Büyük Millet Meclisi"_s},
        {u"YÖK"_s, u"Yükseköğretim Kurulu"_s},
        {u"TÜİK"_s, u"Türkiye İstatistik Kurumu"_s},
        {u"PTT"_s, u"Posta ve Telgraf Teşkilatı"_s},
    };
    return t;
}

const std::vector<TextPair> &teknikTablosu()
{
    static const std::vector<TextPair> t = {
        {u"API"_s, u"uygulama programlama arayüzü"_s},
        {u"AI"_s, u"yapay zekâ"_s},
        {u"TTS"_s, u"metinden konuşmaya dönüştürme"_s},
        {u"SMS"_s, u"kısa mesaj"_s},
        {u"GPS"_s, u"küresel konumlandırma sistemi"_s},
        {u"IBAN"_s, u"uluslararası banka hesap numarası"_s},
        {u"ATM"_s, u"bankamatik"_s},
        {u"TC"_s, u"Türkiye Cumhuriyeti"_s},
    };
    return t;
}

// Built-in whole-word readings followed by the extra table (empty in this program).
const std::vector<TextPair> &okunusTablosu()
{
    static const std::vector<TextPair> t = {{u"WhatsApp"_s, u"Vatsap"_s}};
    return t;
}

QStringList anahtarlar(const std::vector<TextPair> &tablo)
{
    QStringList k;
    for (const auto &[a, d] : tablo)
        k << a;
    return k;
}

// If a key occurs twice in the table, the later entry wins.
QHash<QString, QString> sozluk(const std::vector<TextPair> &tablo)
{
    QHash<QString, QString> h;
    for (const auto &[a, d] : tablo)
        h.insert(a, d);
    return h;
}

QString okunuslar(QString t)
{
    struct SpokenForm { QRegularExpression re; QString deger; };
    static const std::vector<SpokenForm> desenler = [] {
        std::vector<SpokenForm> v;
        for (const auto &[anahtar, deger] : okunusTablosu()) {
            const QString a = ecmaKirp(anahtar), d = ecmaKirp(deger);
            // A pair that is empty after trimming is skipped; an empty key would leave a pattern
            // made of the word guards alone.
            if (a.isEmpty() || d.isEmpty())
                continue;
            v.push_back({desenDerle(kKelimeOnu + kacis(a) + kKelimeSonu, {.buyukKucuk = false}), d});
        }
        return v;
    }();
    for (const SpokenForm &o : desenler)
        t = hepsiniDegistir(t, o.re, o.deger);
    return t;
}

// Cuts an unbroken digit run into the groups in which a phone number is usually said. The sizes
// given to kes must add up to the run's length, or digits would be lost or read past the end.
QStringList rakamGruplari(QStringView p)
{
    QStringList g;
    const qsizetype n = p.size();
    auto kes = [&](std::initializer_list<int> boylar) {
        qsizetype i = 0;
        for (int b : boylar) {
            g << p.sliced(i, b).toString();
            i += b;
        }
    };
    if (n <= 4) {
        g << p.toString();
    } else if (n == 11 && p.startsWith(u'0')) {
        kes({4, 3, 2, 2});
    } else if (n == 10) {
        kes({3, 3, 2, 2});
    } else if (n == 12 && p.startsWith(u"90")) {
        kes({2, 3, 3, 2, 2});
    } else {
        // Other lengths are read in pairs, and an odd length puts three digits in front: 1234567
        // becomes 123, 45, 67 and 12345678 becomes 12, 34, 56, 78.
        qsizetype i = (n % 2 == 1) ? 3 : 2;
        g << p.first(i).toString();
        for (; i < n; i += 2)
            g << p.sliced(i, 2).toString();
    }
    return g;
}

// Speaks each leading zero, which kardinalYazi would drop: "0212" is "sıfır iki yüz on iki", and
// "00" is "sıfır sıfır".
QString grupOku(QStringView g)
{
    QStringList k;
    qsizetype i = 0;
    while (i < g.size() && g[i] == u'0') {
        k << u"sıfır"_s;
        ++i;
    }
    if (i < g.size())
        k << kardinalYazi(g.sliced(i));
    return k.join(u' ');
}

QString telefonOku(const QRegularExpressionMatch &m)
{
    const QString eslesen = m.captured(0);
    qsizetype rakam = 0;
    for (const QChar c : eslesen)
        rakam += (c >= u'0' && c <= u'9') ? 1 : 0;
    // The alternatives that start with "+" or a bracket let separators fill most of the match, so
    // a few digits can satisfy them. Such text is returned unchanged and left to the later passes.
    if (rakam < 7)
        return eslesen;
    QStringList gruplar;
    qsizetype i = 0;
    const qsizetype n = eslesen.size();
    // Separators already in the text also divide groups: each unbroken digit run is cut on its
    // own, and the characters between runs are dropped.
    while (i < n) {
        while (i < n && !(eslesen[i] >= u'0' && eslesen[i] <= u'9'))
            ++i;
        const qsizetype bas = i;
        while (i < n && eslesen[i] >= u'0' && eslesen[i] <= u'9')
            ++i;
        if (i == bas)
            continue;
        for (const QString &grup : rakamGruplari(QStringView(eslesen).sliced(bas, i - bas))) {
            // A pair said twice ("45 45") is read as one number.
            if (!gruplar.isEmpty() && grup == gruplar.last() && !grup.startsWith(u'0') && grup.size() <= 2)
                gruplar.last() += grup;
            else
                gruplar << grup;
        }
    }
    QStringList okunus;
    for (const QString &g : gruplar)
        okunus << grupOku(g);
    // The result holds only words and commas, no digits, so the number passes that follow find
    // nothing in it to read again.
    return okunus.join(u", "_s);
}

QString telefon(const QString &t)
{
    // Four shapes: an international number after "+", an area code in brackets, a number starting
    // with 0 and split by up to three separators, and a bare run of seven or more digits. The
    // third may not start right after a digit and a dot or comma, so the "000" in "1.000 250 25
    // 25" does not open a phone number.
    static const QRegularExpression re = desenDerle(
        uR"(\+\d[\d\s\-\.\(\)]{6,}\d|\(0?\d{2,4}\)[\s\-\.]?\d[\d\s\-\.]{4,}\d|(?<!\d[.,])(?<![\p{L}\p{N}_])0\d{2,4}[\s\-\.]?\d{2,4}[\s\-\.]?\d{2,4}[\s\-\.]?\d{2,4}(?![\p{L}\p{N}_])|(?<![\p{L}\p{N}_])\d{7,}(?![\p{L}\p{N}_]))");
    return hepsiniDegistir(t, re, telefonOku);
}

QString cokBosluk(const QString &t)
{
    // Line breaks are left out of the class on purpose: satirBosluklari still has to see them.
    static const QRegularExpression re = desenDerle(u"[ \\t]{2,}");
    return hepsiniDegistir(t, re, u" "_s);
}

QString noktalamaOncesiBosluk(const QString &t)
{
    // The look-behind only skips starts inside a run of white space, which would re-scan the
    // run from every position; the leftmost match always starts at the run's first character.
    static const QRegularExpression re = desenDerle(uR"((?<!\s)\s+([.,!?;:]))");
    return hepsiniDegistir(t, re, [](const QRegularExpressionMatch &m) -> QString { return m.captured(1); });
}

QString emojiAt(const QString &t)
{
    static const QRegularExpression re = desenDerle(
        uR"([\u{1F000}-\u{1FAFF}\u{2190}-\u{21FF}\u{2600}-\u{27BF}\u{2B00}-\u{2BFF}\u{FE00}-\u{FE0F}\u{1F1E6}-\u{1F1FF}\u{24C2}\u{203C}\u{2049}\u{20E3}]+)");
    // A space replaces the symbols so that the words on both sides do not fuse. The two passes
    // after it tidy up: a symbol between "Tamam " and "!" first leaves two spaces, then one, then
    // "Tamam!".
    return ecmaKirp(noktalamaOncesiBosluk(cokBosluk(hepsiniDegistir(t, re, u" "_s))));
}

QString htmlEtiketi(const QString &t)
{
    // The length limit keeps a stray "<" from swallowing a long stretch of text up to some distant
    // ">". Brackets that survive here are deleted by atilanSimgeler.
    static const QRegularExpression re = desenDerle(u"<[^<>]{1,40}>");
    return hepsiniDegistir(t, re, u" "_s);
}

// Needs at least one character; the pattern in buyukleriDuzelt guarantees three.
QString turkceBaslik(const QString &kelime) { return kelime.first(1) + turkceKucuk(kelime.sliced(1)); }

QString buyukleriDuzelt(const QString &t)
{
    static const QRegularExpression buyukKelime =
        desenDerle(uR"((?<![\p{L}\p{N}_])[A-ZÇĞİÖŞÜ]{3,}(?![\p{L}\p{N}_]))");
    static const QRegularExpression yalnizRoma = desenDerle(u"^[IVXLCDM]{1,6}$");
    return hepsiniDegistir(t, buyukKelime, [](const QRegularExpressionMatch &m) -> QString {
        const QString k = m.captured(0);
        // Words of up to six Roman numeral letters, such as "XIV", keep their capitals for the
        // Roman numeral passes further down the chain. Other words change: "ANKARA" becomes
        // "Ankara".
        if (kisaltmaliKelimeler().contains(k) || bulunur(yalnizRoma, k))
            return k;
        return turkceBaslik(k);
    });
}

// grupNo names the capture that holds the bare key: 0 where the pattern is only the list of keys,
// 1 where word guards surround it. A key missing from the table leaves the match as it was.
QString tabloylaDegistir(const QString &t, const QRegularExpression &re, const QHash<QString, QString> &tablo, int grupNo)
{
    return hepsiniDegistir(t, re, [&](const QRegularExpressionMatch &m) -> QString {
        return tablo.value(m.captured(grupNo), m.captured(0));
    });
}

QString kisaltma(const QString &t)
{
    static const QRegularExpression re = desenDerle(secenek(anahtarlar(kisaltmaTablosu())));
    static const QHash<QString, QString> tablo = sozluk(kisaltmaTablosu());
    return tabloylaDegistir(t, re, tablo, 0);
}

QString kurum(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(kKelimeOnu + u'(' + secenek(anahtarlar(kurumTablosu())) + u')' + kKelimeSonu);
    static const QHash<QString, QString> tablo = sozluk(kurumTablosu());
    return tabloylaDegistir(t, re, tablo, 1);
}

QString teknik(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(kKelimeOnu + u'(' + secenek(anahtarlar(teknikTablosu())) + u')' + kKelimeSonu);
    static const QHash<QString, QString> tablo = sozluk(teknikTablosu());
    return tabloylaDegistir(t, re, tablo, 1);
}

QString ve(const QString &t)
{
    // Same matches as "\s*&\s*": a match never starts inside a run of white space, because the
    // one before it ends after its own trailing white space; the look-behind keeps the scan linear.
    static const QRegularExpression re = desenDerle(uR"((?:(?<!\s)\s+)?&\s*)");
    return hepsiniDegistir(t, re, u" ve "_s);
}

QString sil(const QString &t, const QRegularExpression &re) { return hepsiniDegistir(t, re, QString()); }

QString atilanSimgeler(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"([©®™\\|`~\^{}\[\]<>])");
    return sil(t, re);
}

QString yildiz(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"(\*+)");
    return sil(t, re);
}

QString tirnaklar(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"([\u0022\u201C\u201D\u201E\u00AB\u00BB])");
    return sil(t, re);
}

QString parantez(const QString &t)
{
    static const QRegularExpression re = desenDerle(u"[()]");
    return sil(t, re);
}

QString altCizgi(const QString &t)
{
    static const QRegularExpression re = desenDerle(u"_+");
    // An underscore separates words, so it turns into a space instead of vanishing: "dosya_adı"
    // becomes "dosya adı".
    return hepsiniDegistir(t, re, u" "_s);
}

QString ucNokta(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"(…|\.{3,})");
    return hepsiniDegistir(t, re, u"."_s);
}

// Works the genitive out again from the word now standing before the apostrophe, because the
// written suffix may have suited an abbreviation that has since been expanded: "Kurumu'nın"
// becomes "Kurumunun". It must run before kesme, which would simply join the two into "Kurumunın".
QString kesmeTamlayan(const QString &t)
{
    // The leading guard gives the same matches (the word run before the apostrophe is taken
    // whole from its first letter) but spares a re-scan of long words from every letter.
    static const QRegularExpression re = desenDerle(
        uR"((?<![\p{L}\p{N}_])([\p{L}\p{N}_]+)['’](?:n[ıiuü]n|[ıiuü]n)(?![\p{L}\p{N}_]))");
    return hepsiniDegistir(t, re, [](const QRegularExpressionMatch &m) -> QString { return tamlayan(m.captured(1)); });
}

QString kesme(const QString &t)
{
    // The match uses up the letter after the apostrophe, so in "a'b'c" the second apostrophe is
    // not matched here; kalanKesme removes it.
    static const QRegularExpression re = desenDerle(uR"(([\p{L}\p{N}_])['’]([\p{L}\p{N}_]))");
    return hepsiniDegistir(t, re, [](const QRegularExpressionMatch &m) -> QString { return m.captured(1) + m.captured(2); });
}

QString kalanKesme(const QString &t)
{
    static const QRegularExpression re = desenDerle(u"['’]");
    return sil(t, re);
}

QString satirBosluklari(const QString &t)
{
    static const QRegularExpression re = desenDerle(u"\\n{2,}");
    return ecmaKirp(hepsiniDegistir(t, re, u"\n"_s));
}

QString ac(QString t)
{
    using namespace ses::gecis;
    t = emojiAt(t);
    t = htmlEtiketi(t);
    // Must come before the abbreviation tables: "MAH." first becomes "Mah.", which kisaltma then
    // finds and expands.
    t = buyukleriDuzelt(t);
    t = kisaltma(t);
    t = kurum(t);
    t = teknik(t);
    t = tarih(t);
    t = birimBasinaPara(t);
    t = yuzde(t);
    t = binde(t);
    t = hizBirimi(t);
    t = miktarBasina(t);
    t = birimBasinaOran(t);
    t = paraSimgesi(t);
    t = sayidanSonraBirim(t);
    t = yalinBirim(t);
    t = paraKelimesi(t);
    t = binlik(t);
    t = saatAraligi(t);
    t = saat(t);
    t = siraBaglami(t);
    t = listeIsareti(t);
    t = siraKesme(t);
    t = ulestirmeKesme(t);
    t = addanSonraRoma(t);
    t = romaYuzyil(t);
    t = romaSirasi(t);
    t = noktaliSaatAraligi(t);
    t = aralik(t);
    t = eksi(t);
    t = arti(t);
    t = yaklasik(t);
    t = diyezSayi(t);
    t = bucuk(t);
    t = kesir(t);
    t = oran(t);
    t = us(t);
    t = kok(t);
    t = ondalik(t);
    t = tamsayi(t);
    t = islemArasi(t);
    t = sonsuz(t);
    t = ve(t);
    // Deletion of symbols starts only here, since characters such as "^", "~" and "<" have to stay
    // visible to the passes above.
    t = atilanSimgeler(t);
    t = yildiz(t);
    t = tirnaklar(t);
    t = parantez(t);
    t = altCizgi(t);
    t = ucNokta(t);
    t = kesmeTamlayan(t);
    t = kesme(t);
    t = kalanKesme(t);
    // The deletions leave gaps ("a * b" becomes "a  b"), so spacing is repaired after them, with
    // blank lines and the outer ends last.
    t = cokBosluk(t);
    t = noktalamaOncesiBosluk(t);
    t = satirBosluklari(t);
    return t;
}

} // namespace

QString turkceNormallestir(const QString &metin)
{
    QString t = gecerliUtf16(metin);
    t = okunuslar(t);
    // Has to precede ac, whose number passes would otherwise read the parts of a phone number as
    // ordinary figures.
    t = telefon(t);
    return ac(t);
}

// Maps the two Turkish capitals by hand before the general conversion, which ignores the language:
// it would turn "I" into "i" and "İ" into an "i" followed by a combining dot. "KADIKÖY" becomes
// "kadıköy".
QString turkceKucuk(const QString &metin)
{
    QString s = metin;
    for (QChar &c : s) {
        if (c == u'I')
            c = u'ı';
        else if (c == u'İ')
            c = u'i';
    }
    return s.toLower();
}

QString turkceBuyukBas(const QString &metin)
{
    if (metin.isEmpty())
        return metin;
    // The general conversion would give "I" without the dot: "istanbul" must become "İstanbul".
    if (metin.front() == u'i')
        return u'İ' + metin.sliced(1);
    // A first character outside the basic plane takes two code units; cutting after one would
    // split the pair.
    const qsizetype ilk = (metin.front().isHighSurrogate() && metin.size() > 1 && metin.at(1).isLowSurrogate()) ? 2 : 1;
    return metin.first(ilk).toUpper() + metin.sliced(ilk);
}

// Collects the unit, currency, institution and technical keys together with the protected
// capitals, each once. The dotted abbreviations of kisaltmaTablosu and the readings of
// okunusTablosu are not included. The set is filled on the first call, and the reference stays
// valid for later ones.
const QSet<QString> &normallestiricininKisaltmalari()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const QString &k : birimAnahtarlari())
            s.insert(k);
        for (const QString &k : paraAnahtarlari())
            s.insert(k);
        for (const auto &[k, d] : kurumTablosu())
            s.insert(k);
        for (const auto &[k, d] : teknikTablosu())
            s.insert(k);
        for (const QString &k : kisaltmaliKelimeler())
            s.insert(k);
        return s;
    }();
    return set;
}

} // namespace kovnel

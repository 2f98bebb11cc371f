// Legal shorthand is written out before the general normaliser runs, so that the normaliser
// then reads the numbers that are left (law numbers, file numbers, years).
#include "app/features/ses/text/desen.h"
#include "app/features/ses/text/okuma_metni.h"
#include "app/features/ses/text/sayi_okuma.h"
#include "app/features/ses/text/turkce_normal.h"

#include <QHash>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace kovnel {

using namespace ses;

namespace {

using M = QRegularExpressionMatch;
using Table = std::vector<std::pair<QString, QString>>;

// Left word boundary that counts Turkish letters as word characters, which an ASCII \b would not.
const QString kOnu = u"(?<![\\p{L}\\p{N}_])"_s;

// Keys match by exact case, dotted "İ" included. The last word of each name decides the form of a
// suffix in ekle: "Kanunu" takes a linking "n", "Kanun" does not.
const Table &kanunlar()
{
    static const Table t = {
        {u"TBK"_s, u"Türk Borçlar Kanunu"_s},
        {u"TMK"_s, u"Türk Medenî Kanunu"_s},
        {u"HMK"_s, u"Hukuk Muhakemeleri Kanunu"_s},
        {u"TCK"_s, u"Türk Ceza Kanunu"_s},
        {u"CMK"_s, u"Ceza Muhakemesi Kanunu"_s},
        {u"İİK"_s, u"İcra ve İflas Kanunu"_s},
        {u"TTK"_s, u"Türk Ticaret Kanunu"_s},
        {u"KMK"_s, u"Kat Mülkiyeti Kanunu"_s},
        {u"TKHK"_s, u"Tüketicinin Korunması Hakkında Kanun"_s},
        {u"İYUK"_s, u"İdari Yargılama Usulü Kanunu"_s},
        {u"AATUHK"_s, u"Amme Alacaklarının Tahsil Usulü Hakkında Kanun"_s},
        {u"HUAK"_s, u"Hukuk Uyuşmazlıklarında Arabuluculuk Kanunu"_s},
        {u"KVKK"_s, u"Kişisel Verilerin Korunması Kanunu"_s},
        {u"KTK"_s, u"Karayolları Trafik Kanunu"_s},
        {u"SMK"_s, u"Sınai Mülkiyet Kanunu"_s},
        {u"FSEK"_s, u"Fikir ve Sanat Eserleri Kanunu"_s},
        {u"CGTİHK"_s, u"Ceza ve Güvenlik Tedbirlerinin İnfazı Hakkında Kanun"_s},
        {u"MÖHUK"_s, u"Milletlerarası Özel Hukuk ve Usul Hukuku Hakkında Kanun"_s},
        {u"STİSK"_s, u"Sendikalar ve Toplu İş Sözleşmesi Kanunu"_s},
        {u"İSGK"_s, u"İş Sağlığı ve Güvenliği Kanunu"_s},
        {u"DMK"_s, u"Devlet Memurları Kanunu"_s},
        {u"KİK"_s, u"Kamu İhale Kanunu"_s},
        {u"KİSK"_s, u"Kamu İhale Sözleşmeleri Kanunu"_s},
        {u"SPKn"_s, u"Sermaye Piyasası Kanunu"_s},
        {u"RKHK"_s, u"Rekabetin Korunması Hakkında Kanun"_s},
        {u"BKKK"_s, u"Banka Kartları ve Kredi Kartları Kanunu"_s},
        {u"TVK"_s, u"Türk Vatandaşlığı Kanunu"_s},
        {u"YUKK"_s, u"Yabancılar ve Uluslararası Koruma Kanunu"_s},
        {u"VUK"_s, u"Vergi Usul Kanunu"_s},
        {u"GVK"_s, u"Gelir Vergisi Kanunu"_s},
        {u"KDVK"_s, u"Katma Değer Vergisi Kanunu"_s},
        {u"DVK"_s, u"Damga Vergisi Kanunu"_s},
        {u"VİVK"_s, u"Veraset ve İntikal Vergisi Kanunu"_s},
    };
    return t;
}

// Besides courts this holds institutions, taxes and currencies. Entry order has no effect, because
// secenek sorts the keys by length before they enter the pattern.
const Table &mahkemeler()
{
    static const Table t = {
        {u"HD"_s, u"Hukuk Dairesi"_s},
        {u"CD"_s, u"Ceza Dairesi"_s},
        {u"HGK"_s, u"Hukuk Genel Kurulu"_s},
        {u"CGK"_s, u"Ceza Genel Kurulu"_s},
        {u"YİBK"_s, u"Yargıtay İçtihadı Birleştirme Kararı"_s},
        {u"İBK"_s, u"İçtihadı Birleştirme Kararı"_s},
        {u"BAM"_s, u"Bölge Adliye Mahkemesi"_s},
        {u"BİM"_s, u"Bölge İdare Mahkemesi"_s},
        {u"AYM"_s, u"Anayasa Mahkemesi"_s},
        {u"AİHM"_s, u"Avrupa İnsan Hakları Mahkemesi"_s},
        {u"AİHS"_s, u"Avrupa İnsan Hakları Sözleşmesi"_s},
        {u"HSK"_s, u"Hâkimler ve Savcılar Kurulu"_s},
        {u"RG"_s, u"Resmî Gazete"_s},
        {u"KDV"_s, u"katma değer vergisi"_s},
        {u"ÖTV"_s, u"özel tüketim vergisi"_s},
        {u"SGK"_s, u"Sosyal Güvenlik Kurumu"_s},
        {u"TCKN"_s, u"Türkiye Cumhuriyeti kimlik numarası"_s},
        {u"ABD"_s, u"Amerika Birleşik Devletleri"_s},
        {u"AB"_s, u"Avrupa Birliği"_s},
        {u"USD"_s, u"Amerikan doları"_s},
        {u"EUR"_s, u"avro"_s},
        {u"GBP"_s, u"İngiliz sterlini"_s},
    };
    return t;
}

// Keyed by capital letters only; Q, W and X have no entry, so callers supply their own fallback.
const QHash<QChar, QString> &harfAdlari()
{
    static const QHash<QChar, QString> t = {
        {u'B', u"be"_s}, {u'C', u"ce"_s}, {u'Ç', u"çe"_s}, {u'D', u"de"_s}, {u'F', u"fe"_s},
        {u'G', u"ge"_s}, {u'Ğ', u"yumuşak ge"_s}, {u'H', u"he"_s}, {u'J', u"je"_s}, {u'K', u"ka"_s},
        {u'L', u"le"_s}, {u'M', u"me"_s}, {u'N', u"ne"_s}, {u'P', u"pe"_s}, {u'R', u"re"_s},
        {u'S', u"se"_s}, {u'Ş', u"şe"_s}, {u'T', u"te"_s}, {u'V', u"ve"_s}, {u'Y', u"ye"_s},
        {u'Z', u"ze"_s}, {u'A', u"a"_s}, {u'E', u"e"_s}, {u'I', u"ı"_s}, {u'İ', u"i"_s},
        {u'O', u"o"_s}, {u'Ö', u"ö"_s}, {u'U', u"u"_s}, {u'Ü', u"ü"_s},
    };
    return t;
}

// Lower case is enough because the last word of every table name ends in lower-case letters.
const QString kUnlulerSapkali = u"aeıioöuüâîû"_s;
const QString kKalinUnlulerSapkali = u"aıouâû"_s;
const QString kSertSessizHarfler = u"fstkçşhp"_s;

// Scans from the end, since vowel harmony follows the last vowel. A word without one yields "a",
// so a suffix can still be formed.
QChar sonUnluHukuk(QStringView k)
{
    for (qsizetype i = k.size() - 1; i >= 0; --i) {
        if (kUnlulerSapkali.contains(k[i]))
            return k[i];
    }
    return u'a';
}

// Judges by spelling whether the word carries a possessive ending: a final high vowel after "s",
// or after another consonant in a word of three letters or more. "Dairesi" and "Kanunu" pass,
// "Gazete" and "avro" do not. A pass makes ekle link most cases with "n" instead of "y".
bool iyelikli(QStringView son)
{
    static const QString yuksek = u"ıiuü"_s;
    if (son.size() < 2 || !yuksek.contains(son.back()))
        return false;
    const QChar onceki = son[son.size() - 2];
    return onceki == u's' || (son.size() >= 3 && !kUnlulerSapkali.contains(onceki));
}

bool kalin(QStringView son) { return kKalinUnlulerSapkali.contains(sonUnluHukuk(son)); }

// Four-way harmony: a and ı give ı, e and i give i, o and u give u, and the default covers ö and
// ü.
QString dortluUnlu(QChar unlu)
{
    switch (unlu.unicode()) {
    case u'a': case u'ı': case u'â': return u"ı"_s;
    case u'e': case u'i': case u'î': return u"i"_s;
    case u'o': case u'u': case u'û': return u"u"_s;
    default: return u"ü"_s;
    }
}

// The written suffix only tells which case is meant; its letters are made anew for the name.
QString ekle(const QString &ad, const QString &ek)
{
    // These run on the lower-cased suffix and are anchored at both ends. No suffix fits two of
    // them, so the order of the tests below does not affect the result.
    static const QRegularExpression tamlayanEki = desenDerle(u"^n?[ıiuü]n$");
    static const QRegularExpression yonelmeEki = desenDerle(u"^(?:y?[ae]|n[ae])$");
    static const QRegularExpression bulunmaEki = desenDerle(u"^(n?)[dt][ae](n?)(ki)?$");
    static const QRegularExpression belirtmeEki = desenDerle(u"^(?:y?[ıiuü]|n[ıiuü])$");
    static const QRegularExpression vasitaEki = desenDerle(u"^y?l[ae]$");

    // Only the last word shapes the suffix. For a one-word name such as "avro" lastIndexOf gives
    // -1, and the slice then starts at 0.
    const qsizetype bosluk = ad.lastIndexOf(u' ');
    const QStringView son = QStringView(ad).sliced(bosluk + 1);
    const bool iyelik = iyelikli(son);
    const bool unluSonlu = !son.isEmpty() && kUnlulerSapkali.contains(son.back());
    const QString a2 = kalin(son) ? u"a"_s : u"e"_s;
    const QString i4 = dortluUnlu(sonUnluHukuk(son));
    const QString s = turkceKucuk(ek);

    // "HMK'nın" ends in "Kanunu", which is possessive with last vowel "u", so it becomes "Hukuk
    // Muhakemeleri Kanununun". With "TKHK'nın" the last word is "Kanun" and the result ends in
    // "Kanunun".
    if (bulunur(tamlayanEki, s))
        return ad + ((iyelik || unluSonlu) ? u"n"_s : QString()) + i4 + u'n';
    // "AB'ye" gives "Avrupa Birliğine" with the possessive "n"; "EUR'ya" gives "avroya" with the
    // ordinary "y".
    if (bulunur(yonelmeEki, s))
        return ad + (iyelik ? u"n"_s : unluSonlu ? u"y"_s : QString()) + a2;
    if (const M m = eslestir(bulunmaEki, s); m.hasMatch()) {
        // "t" replaces "d" only directly after a hard consonant; a linking "n" or a vowel keeps
        // "d". Group 2 carries the "n" of the ablative and group 3 a trailing "ki": "HGK'dan"
        // becomes "Hukuk Genel Kurulundan" and "HGK'daki" becomes "Hukuk Genel Kurulundaki".
        const bool sert = !iyelik && !unluSonlu && !son.isEmpty() && kSertSessizHarfler.contains(son.back());
        return ad + (iyelik ? u"n"_s : QString()) + (sert ? u"t"_s : u"d"_s) + a2 + m.captured(2) + m.captured(3);
    }
    if (bulunur(belirtmeEki, s))
        return ad + (iyelik ? u"n"_s : unluSonlu ? u"y"_s : QString()) + i4;
    // Here a possessive name takes "y" like any other vowel ending: "TBK'yla" becomes "Türk
    // Borçlar Kanunuyla".
    if (bulunur(vasitaEki, s))
        return ad + ((unluSonlu || iyelik) ? u"y"_s : QString()) + u'l' + a2;
    // An unrecognised suffix is attached as written, without the apostrophe: "AYM'ce" becomes
    // "Anayasa Mahkemesice".
    return ad + ek;
}

// Characters without an entry in harfAdlari stand for themselves.
QString harfHarf(QStringView metin)
{
    QStringList k;
    for (const QChar c : metin)
        k << harfAdlari().value(c, QString(c));
    return k.join(u' ');
}

// Has to run before kisaltmalar, which would otherwise turn the "SGK" of "SGK K." into the
// institution's name and leave a stray "K." behind.
QString kanunAdlari(QString t)
{
    t.replace(u"Av. K."_s, u"Avukatlık Kanunu"_s);
    t.replace(u"SGK K."_s, u"Sosyal Sigortalar ve Genel Sağlık Sigortası Kanunu"_s);
    t.replace(u"E-İmza K."_s, u"Elektronik İmza Kanunu"_s);
    return t;
}

// "(?<!\d)" in front of a leading digit run only skips starts inside the run; the leftmost
// match starts at its first digit anyway, and long runs are not re-scanned from every digit.
QString sayiliKanun(const QString &t)
{
    // "6098 s. K." becomes "6098 sayılı Kanun"; the digits stay for the normaliser. This must
    // precede sayili, which would also accept the "s." before the capital "K" and leave "K."
    // unexpanded.
    static const QRegularExpression re = desenDerle(uR"((?<!\d)(\d+)\s*s\.\s*K\.(?=\s|,|;|$))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return m.captured(1) + u" sayılı Kanun"_s; });
}

QString adliKanun(const QString &t)
{
    // "K." stands for "Kanunu" only after one of these names, as in "Tebligat K."; a "K." after a
    // number is left for esasKarar.
    static const QRegularExpression re = desenDerle(
        uR"((?<![\p{L}\p{N}_])(İş Mahkemeleri|İş|Tebligat|Bankacılık|Harçlar|Sigortacılık|Çek|Noterlik|Tapu|Kadastro|Kamulaştırma|İmar|Kabahatler|Kooperatifler|Belediye|Basın|Vakıflar|Dernekler|Avukatlık) K\.(?=\s|,|;|$))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return m.captured(1) + u" Kanunu"_s; });
}

QString sayili(const QString &t)
{
    // The capital required after "s." tells a law from other uses: "4857 s. İş Kanunu" is
    // expanded, "5 s. sonra" is not.
    static const QRegularExpression re = desenDerle(uR"((?<!\d)(\d+)\s*s\.(?=\s+\p{Lu}))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return m.captured(1) + u" sayılı"_s; });
}

QString kisaltmalar(const QString &t)
{
    static const QRegularExpression re = [] {
        QStringList k;
        for (const auto &[a, d] : kanunlar())
            k << a;
        for (const auto &[a, d] : mahkemeler())
            k << a;
        // The raw literal begins with the ")" that closes the group around the keys. The final
        // look-ahead stops a key from matching at the start of a longer word, and group 2 takes
        // the suffix after a straight or curly apostrophe.
        return desenDerle(kOnu + u'(' + secenek(k) + uR"()(?:['’]([\p{L}\p{N}_]+))?(?![\p{L}\p{N}_]))"_s);
    }();
    static const QHash<QString, QString> adlar = [] {
        QHash<QString, QString> h;
        for (const auto &[a, d] : mahkemeler())
            h.insert(a, d);
        for (const auto &[a, d] : kanunlar())
            h.insert(a, d); // the law table wins
        return h;
    }();
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        const QString ad = adlar.value(m.captured(1));
        // capturedStart is -1 when no suffix was written; the plain name is then used.
        return m.capturedStart(2) >= 0 ? ekle(ad, m.captured(2)) : ad;
    });
}

QString maddeAtfi(const QString &t)
{
    // Group 2 is a paragraph number and group 3 a single capital. If the capital starts a longer
    // word, as in "m. 5/Ek", the optional part fails and only "m. 5" is replaced.
    static const QRegularExpression re = desenDerle(
        uR"((?<![\p{L}\p{N}_])(?:m|md)\.\s*(\d+)(?:\s*/\s*(?:(\d+)|(\p{Lu})(?![\p{L}\p{N}_])))?)");
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        // "m. 5/B" is read as kardinalYazi of 5 followed by "be maddesi". Without a letter, "m.
        // 12/2" uses siraYazi for both numbers, with "madde" after the first and "fıkra" after the
        // second.
        if (m.capturedStart(3) >= 0) {
            const QString harf = m.captured(3);
            // A capital outside the basic plane takes two UTF-16 units, so the size is checked
            // before the letter is looked up; without a name the lower-case letter is used.
            const QString ad = harf.size() == 1 ? harfAdlari().value(harf.front()) : QString();
            return kardinalYazi(m.capturedView(1)) + u' ' + (ad.isEmpty() ? turkceKucuk(harf) : ad) + u" maddesi"_s;
        }
        QString s = siraYazi(m.capturedView(1)) + u" madde"_s;
        if (m.capturedStart(2) >= 0)
            s += u' ' + siraYazi(m.capturedView(2)) + u" fıkra"_s;
        return s;
    });
}

// Handles a paragraph cited on its own, such as "f. 2"; one written after a slash has already been
// taken by maddeAtfi.
QString fikraAtfi(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"((?<![\p{L}\p{N}_])f\.\s*(\d+))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return siraYazi(m.capturedView(1)) + u" fıkra"_s; });
}

// Depends on kisaltmalar having run: "11. HD" is "11. Hukuk Dairesi" by now, and the head "hukuk"
// marks the number as an ordinal. Heads match as word beginnings, so inflected forms such as
// "maddesinde" count too.
QString siraliAd(const QString &t)
{
    // Case-blind matching folds I and i but not the Turkish capitals: "İcra" has a dotted
    // capital, "SINIF" a dotless one, so each i and ı of the heads accepts both of its capitals.
    static const QRegularExpression re = [] {
        QString basliklar =
            u"madde|fıkra|bent|bend|cümle|paragraf|kısım|bölüm|ayırım|başlık|hukuk|ceza|asliye|sulh|icra|aile|iş|"
            u"tüketici|ağır|idare|vergi|bölge|daire|noter|kat|sınıf|yüzyıl|celse|oturum|duruşma|derece"_s;
        // Neither inserted class contains the letter the other call searches for, so the two
        // replacements do not disturb each other.
        basliklar.replace(u'i', u"[iİ]"_s).replace(u'ı', u"[ıI]"_s);
        return desenDerle(uR"((?<![\p{L}\p{N}_])(\d+)\.\s+(?=(?:)"_s + basliklar + uR"()\p{L}*))"_s,
                          {.buyukKucuk = false});
    }();
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return siraYazi(m.capturedView(1)) + u' '; });
}

// "05/03/2021" becomes "05.03.2021". Days run to 31, months to 12 and years from 1900 to 2099,
// with no check of month lengths; "15/13/2020" stays as it is.
QString egikTarih(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(uR"((?<!\d)(0?[1-9]|[12]\d|3[01])/(0?[1-9]|1[0-2])/((?:19|20)\d{2})(?!\d))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        return m.captured(1) + u'.' + m.captured(2) + u'.' + m.captured(3);
    });
}

// "2019/1234" becomes "2019 bölü 1234". The word has to go in here because alfabeyeUydur later
// writes a slash as a blank. A further slash on either side, as in "5/2019/12", prevents the
// match.
QString dosyaNumarasi(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"((?<![\d/])((?:19|20)\d{2})\s*/\s*(\d{1,7})(?![\d/]))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return m.captured(1) + u" bölü "_s + m.captured(2); });
}

// The look-behind ties the letter to a number: "2019 bölü 1234 E., 2020 bölü 56 K." becomes "2019
// bölü 1234 esas, 2020 bölü 56 karar". The full stop is consumed with it.
QString esasKarar(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"((?<=\d)\s*([EK])\.(?=[\s,;)]|$))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        return m.captured(1) == u"E" ? u" esas"_s : u" karar"_s;
    });
}

// Covers the letter written before its number; the colon is required, the full stop optional: "E.:
// 2019" becomes "esas 2019".
QString esasKararIkiNokta(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"((?<![\p{L}\p{N}_])([EK])\.?\s*:\s*)");
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        return m.captured(1) == u"E" ? u"esas "_s : u"karar "_s;
    });
}

QString uzunTire(const QString &t)
{
    // Same matches as "\s+[—–]\s+": the match before always ends after its trailing white
    // space, so none starts inside a run; the look-behind keeps long runs linear.
    static const QRegularExpression re = desenDerle(uR"((?<!\s)\s+[—–]\s+)");
    // White space is needed on both sides, so a dash joining two numbers, as in "10–12", is not
    // turned into a comma.
    return hepsiniDegistir(t, re, u", "_s);
}

// Runs last, so it sees only abbreviations the tables did not expand. Two to six capital
// consonants standing alone are spelled out, for example "MR" as "me re"; those the normaliser
// knows are returned unchanged for it to handle.
QString sessizKisaltma(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(uR"((?<![\p{L}\p{N}_])([BCÇDFGĞHJKLMNPRSŞTVYZ]{2,6})(?![\p{L}\p{N}_]))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        const QString k = m.captured(1);
        return normallestiricininKisaltmalari().contains(k) ? m.captured(0) : harfHarf(k);
    });
}

} // namespace

// Each pass works on the output of the one before. gecerliUtf16 comes first because the matching
// helpers skip the UTF-16 check. The phrase forms ending in "K." go before the abbreviation
// tables, siraliAd after them, and spelling out letters comes at the end; a new pass has to
// respect these dependencies.
QString hukukMetniniAc(const QString &metin)
{
    QString t = gecerliUtf16(metin);
    t = kanunAdlari(t);
    t = sayiliKanun(t);
    t = adliKanun(t);
    t = sayili(t);
    t = kisaltmalar(t);
    t = maddeAtfi(t);
    t = fikraAtfi(t);
    t = siraliAd(t);
    t = egikTarih(t);
    t = dosyaNumarasi(t);
    t = esasKarar(t);
    t = esasKararIkiNokta(t);
    t = uzunTire(t);
    t = sessizKisaltma(t);
    return t;
}

} // namespace kovnel

// Dates, times, ordinals and numbers in running text. After the integer pass no ASCII digit
// is left; the operator passes then see only words around their signs.
#include "app/features/ses/text/desen.h"
#include "app/features/ses/text/sayi_okuma.h"
#include "app/features/ses/text/turkce_normal.h"
#include "app/features/ses/text/turkce_normal_ic.h"

#include <array>

using namespace Qt::StringLiterals;

namespace kovnel::ses::gecis {

namespace {

using M = QRegularExpressionMatch;

// Indexed from zero, so month 10 is kAylar[9], "Ekim".
const std::array<QString, 12> kAylar = {u"Ocak"_s,   u"Şubat"_s,  u"Mart"_s,    u"Nisan"_s,
                                        u"Mayıs"_s,  u"Haziran"_s, u"Temmuz"_s, u"Ağustos"_s,
                                        u"Eylül"_s,  u"Ekim"_s,   u"Kasım"_s,   u"Aralık"_s};

// Inserted into the pattern of siraBaglami() as a bare alternation, so it must stay inside a
// group. The word boundary after that group makes the order of "sokak" and "sok" irrelevant.
const QString kSiraBaglamlari =
    u"sokak|sok|cadde|cad|bulvar|blok|kat|daire|yüzyıl|yy|bölüm|madde|sayfa|sınıf|kısım|bölge|fıkra|derece"_s;

// Covers 1 to 39, as in "XXXIX". Every part is optional, so it also matches an empty string; that
// is why each caller tests for a value below 1 and then returns the match unchanged.
const QString kRoma = u"((?:X{0,3})(?:IX|IV|V?I{0,3}))"_s;

QString kardinal(const M &m, int n) { return kardinalYazi(m.capturedView(n)); }
QString sira(const M &m, int n) { return siraYazi(m.capturedView(n)); }

} // namespace

// Takes day.month.year with a year from 1900 to 2099. The day is limited to 1 to 31 but not
// checked against the month.
QString tarih(const QString &t)
{
    static const QRegularExpression re = desenDerle(
        uR"((?<![\p{L}\p{N}_])(0?[1-9]|[12]\d|3[01])\.(0?[1-9]|1[0-2])\.((?:19|20)\d{2})(?![\p{L}\p{N}_]))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        // The pattern admits only months 1 to 12, so the index below stays within 0 to 11.
        const qint64 ay = tamsayiDegeri(m.capturedView(2)).value_or(1);
        return kardinal(m, 1) + u' ' + kAylar[size_t(ay - 1)] + u' ' + kardinal(m, 3);
    });
}

// "1.234.567" is captured as "1" and ".234.567" and becomes "1234567", still in digits for the
// later passes. Every group after a dot needs exactly three digits, so "12.50" is left alone. In
// "1.500,75" the result "1500,75" is a form that ondalik() can match.
QString binlik(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"((?<![\p{L}\p{N}_])(\d{1,3})((?:\.\d{3})+)(?![\p{L}\p{N}_]))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return m.captured(1) + m.captured(2).remove(u'.'); });
}

// Must run before saat(), which would turn both ends into words and leave no range to recognise.
QString saatAraligi(const QString &t)
{
    static const QRegularExpression re = desenDerle(
        uR"((?<![\p{L}\p{N}_])([01]?\d|2[0-3]):([0-5]\d)\s*[-–]\s*([01]?\d|2[0-3]):([0-5]\d)(?![\p{L}\p{N}_]))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        return saatiYaz(m.capturedView(1), m.capturedView(2)) + u" ile "_s
            + saatiYaz(m.capturedView(3), m.capturedView(4));
    });
}

// Hours run from 0 to 23 and minutes need two digits, so "24:00" and "10:5" are not matched.
QString saat(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(uR"((?<![\p{L}\p{N}_])([01]?\d|2[0-3]):([0-5]\d)(?![\p{L}\p{N}_]))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return saatiYaz(m.capturedView(1), m.capturedView(2)); });
}

// In "3. kat" the match takes the number, the dot and the spaces, while "kat" is only looked at
// and stays. One space is put back in front of it.
QString siraBaglami(const QString &t)
{
    static const QRegularExpression re = desenDerle(
        kKelimeOnu + uR"((\d+)\.\s+(?=(?:)"_s + kSiraBaglamlari + u')' + kKelimeSonu + u')', {.buyukKucuk = false});
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return sira(m, 1) + u' '; });
}

// The indentation is captured and written back. siraBaglami() has to come first, otherwise "3.
// kat" at the start of a line would be taken for a list item and get a comma.
QString listeIsareti(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"(^([ \t]*)(\d+)[.)]\s+)", {.cokSatir = true});
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return m.captured(1) + sira(m, 2) + u", "_s; });
}

// The suffix only identifies the number as an ordinal and is then dropped; the ending comes from
// siraYazi(), so a suffix with the wrong vowel is accepted too.
QString siraKesme(const QString &t)
{
    static const QRegularExpression re = desenDerle(
        uR"((?<![\p{L}\p{N}_])(\d+)'(?:inci|ıncı|uncu|üncü|nci|ncı|ncu|ncü)(?![\p{L}\p{N}_]))", {.buyukKucuk = false});
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return sira(m, 1); });
}

// Covers "5'er" and "6'şar" alike: the written suffix is discarded and ulestirme() builds the form
// from the number word.
QString ulestirmeKesme(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(uR"((?<![\p{L}\p{N}_])(\d+)'(?:ş?er|ş?ar)(?![\p{L}\p{N}_]))", {.buyukKucuk = false});
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return ulestirme(kardinal(m, 1)); });
}

// Swaps the order: in "Bölüm IV" the ordinal for 4 goes first and "bölüm" follows.
QString addanSonraRoma(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(kKelimeOnu + uR"((Bölüm|Kısım|Cilt|Madde|Ek)\s+)"_s + kRoma + kKelimeSonu);
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        const int v = romadan(m.capturedView(2));
        // Reached, for example, with "Ek (": the numeral part matches nothing, and the text must
        // come back as it was.
        if (v < 1)
            return m.captured(0);
        // The noun no longer opens the phrase, so it is lowercased, with the Turkish rules for the
        // two kinds of i.
        return siraSayisi(v) + u' ' + turkceKucuk(m.captured(1));
    });
}

// There is no boundary after "yüzyıl" in the look-ahead, so inflected forms such as "XIX.
// yüzyılda" are read as well.
QString romaYuzyil(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(kKelimeOnu + kRoma + uR"(\.\s*(?=yüzyıl))"_s, {.buyukKucuk = false});
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        const int v = romadan(m.capturedView(1));
        return v < 1 ? m.captured(0) : siraSayisi(v) + u' ';
    });
}

// Requires a capital after the dot, as in "II. Dünya Savaşı". The ordinal takes over the capital
// through turkceBuyukBas(), because a plain uppercase of "i" would lose the dot.
QString romaSirasi(const QString &t)
{
    static const QRegularExpression re = desenDerle(kKelimeOnu + kRoma + uR"(\.\s+(?=[A-ZÇĞİÖŞÜ]))"_s);
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        const int v = romadan(m.capturedView(1));
        return v < 1 ? m.captured(0) : turkceBuyukBas(siraSayisi(v)) + u' ';
    });
}

// Reads dotted times only as a range. It must precede aralik(), which would find "30-17" inside
// "9.30-17.30" and leave "9.30 ile 17.30".
QString noktaliSaatAraligi(const QString &t)
{
    static const QRegularExpression re = desenDerle(
        uR"((?<![\p{L}\p{N}_])([01]?\d|2[0-3])\.([0-5]\d)\s*[-–]\s*([01]?\d|2[0-3])\.([0-5]\d)(?![\p{L}\p{N}_]))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        return u"saat "_s + saatiYaz(m.capturedView(1), m.capturedView(2)) + u" ile saat "_s
            + saatiYaz(m.capturedView(3), m.capturedView(4)) + u" arasında"_s;
    });
}

// Each end has one to four digits and no leading zero, and no further dash may touch the pair. So
// "10-15" becomes "10 ile 15", while "12-34-56" stays as it is.
QString aralik(const QString &t)
{
    static const QRegularExpression re =
        desenDerle(uR"((?<![\p{L}\p{N}_-])([1-9]\d{0,3})\s*[-–]\s*([1-9]\d{0,3})(?![\d-]))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return m.captured(1) + u" ile "_s + m.captured(2); });
}

// A dash is a sign only at the start of the text or after a space or "(", and directly before a
// digit. Like the next three passes it looks for digits, so it must run before tamsayi().
QString eksi(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"((?:(?<=^)|(?<=[\s(]))-(?=\d))");
    return hepsiniDegistir(t, re, u"eksi "_s);
}

QString arti(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"((?:(?<=^)|(?<=[\s(]))\+(?=\d))");
    return hepsiniDegistir(t, re, u"artı "_s);
}

QString yaklasik(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"((?:(?<=^)|(?<=[\s(]))~\s*(?=\d))");
    return hepsiniDegistir(t, re, u"yaklaşık "_s);
}

QString diyezSayi(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"(#\s*(?=\d))");
    return hepsiniDegistir(t, re, u"numara "_s);
}

// The "(?<!\d)" in front of the next two patterns only skips starts inside a digit run; the
// leftmost match starts at the run's first digit either way, and long runs stay linear.
QString bucuk(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"((?<!\d)(\d+)\s*½)");
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return m.captured(1) + u" buçuk"_s; });
}

// Both parts run from 1 to 99. The characters refused on either side keep pieces of "1/2/2023"
// from being read as fractions.
QString kesir(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"((?<![\d,./])([1-9]\d?)\s*/\s*([1-9]\d?)(?![\d,./]))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return kesirOku(m.capturedView(1), m.capturedView(2)); });
}

// A pair such as "2:3" counts as a ratio only if "oran" follows within 24 characters with no ".",
// "!" or "?" in between.
QString oran(const QString &t)
{
    static const QRegularExpression re = desenDerle(
        uR"((?<![\p{L}\p{N}_])([1-9]\d?):([1-9]\d?)(?![\p{L}\p{N}_])(?=[^.!?]{0,24}oran))", {.buyukKucuk = false});
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return yonelme(kardinal(m, 1)) + u' ' + kardinal(m, 2); });
}

QString us(const QString &t)
{
    static const QString kUstler = u"²³⁴⁵⁶⁷⁸⁹"_s;
    static const QRegularExpression re = desenDerle(uR"((?<!\d)(\d+)\s*([)"_s + kUstler + u"])"_s);
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        // The position in kUstler gives the exponent: "⁵" is at index 3, and 3 + 2 = 5. The string
        // must therefore start at "²" and have no gaps.
        const qint64 us = kUstler.indexOf(m.capturedView(2)) + 2;
        return diziyiYaz(m.capturedView(1)) + u" üzeri "_s + sayiyiYaz(us);
    });
}

QString kok(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"(√\s*(\d+))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return tamlayan(diziyiYaz(m.capturedView(1))) + u" karekökü"_s; });
}

// Both sides are passed on as text, so the zero in "3,05" is still there for ondalikOku(). It must
// run before tamsayi(), which would read the two sides as separate integers.
QString ondalik(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"((?<!\d)(\d+),(\d+)(?!\d))");
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return ondalikOku(m.capturedView(1), m.capturedView(2)); });
}

QString tamsayi(const QString &t)
{
    static const QRegularExpression re = desenDerle(uR"(\d+)");
    return hepsiniDegistir(t, re, [](const M &m) -> QString { return tamsayiOku(m.capturedView(0)); });
}

// Works on signs between two word characters, so it also fits number words: "iki+üç" becomes "iki
// artı üç". The neighbours are only looked at, so in "a+b+c" the "b" can serve both signs.
QString islemArasi(const QString &t)
{
    struct Operation { QString isaret, okunus; };
    static const std::array<Operation, 11> kIslemler = {{
        {u"+"_s, u"artı"_s}, {u"×"_s, u"çarpı"_s}, {u"*"_s, u"çarpı"_s}, {u"÷"_s, u"bölü"_s},
        {u"="_s, u"eşittir"_s}, {u">"_s, u"büyüktür"_s}, {u"<"_s, u"küçüktür"_s},
        {u"≥"_s, u"büyük veya eşittir"_s}, {u"≤"_s, u"küçük veya eşittir"_s},
        {u"≠"_s, u"eşit değildir"_s}, {u"±"_s, u"artı eksi"_s},
    }};
    static const QRegularExpression re = [] {
        // "+" and "*" are regex operators and must be escaped before they are joined into the
        // alternation.
        QStringList k;
        for (const Operation &i : kIslemler)
            k << kacis(i.isaret);
        return desenDerle(uR"((?<=[\d\p{L}\p{N}_])\s*()"_s + k.join(u'|') + uR"()\s*(?=[\d\p{L}\p{N}_]))"_s);
    }();
    return hepsiniDegistir(t, re, [](const M &m) -> QString {
        const QString isaret = m.captured(1);
        for (const Operation &i : kIslemler) {
            if (i.isaret == isaret)
                return u' ' + i.okunus + u' ';
        }
        return m.captured(0);
    });
}

QString sonsuz(const QString &t)
{
    static const QRegularExpression re = desenDerle(u"∞");
    return hepsiniDegistir(t, re, u"sonsuz"_s);
}

} // namespace kovnel::ses::gecis

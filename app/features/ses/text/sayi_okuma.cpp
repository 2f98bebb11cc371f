/*
 * Builds Turkish number words from integers and digit strings, and the suffixes that must agree
 * with a word's vowels. An integer is cut into groups of three digits, each group is worded on its
 * own, and the results are joined with single spaces; an ordinal is then made by changing the last
 * word of that text. Digit strings are turned into a value first and fall back to digit-by-digit
 * reading when they are too long or do not fit. The suffix helpers look only at the last letter
 * and last vowel of the finished word. The tables are constant, so calls may come in any order.
 */
#include "app/features/ses/text/sayi_okuma.h"

#include <QHash>
#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

const std::array<QString, 10> kBirler = {QString(), u"bir"_s, u"iki"_s, u"üç"_s, u"dört"_s,
                                         u"beş"_s, u"altı"_s, u"yedi"_s, u"sekiz"_s, u"dokuz"_s};
const std::array<QString, 10> kOnlar = {QString(), u"on"_s, u"yirmi"_s, u"otuz"_s, u"kırk"_s,
                                        u"elli"_s, u"altmış"_s, u"yetmiş"_s, u"seksen"_s, u"doksan"_s};
// Indexed by the three-digit group, counted from the right. The words carry their own leading
// space because they are appended directly to the words of the group.
const std::array<QString, 5> kOlcek = {QString(), u" bin"_s, u" milyon"_s, u" milyar"_s, u" trilyon"_s};
const std::array<QString, 10> kRakamlar = {u"sıfır"_s, u"bir"_s, u"iki"_s, u"üç"_s, u"dört"_s,
                                           u"beş"_s, u"altı"_s, u"yedi"_s, u"sekiz"_s, u"dokuz"_s};

const QHash<QString, QString> &siraTablosu()
{
    static const QHash<QString, QString> t = {
        {u"bir"_s, u"birinci"_s},       {u"iki"_s, u"ikinci"_s},         {u"üç"_s, u"üçüncü"_s},
        {u"dört"_s, u"dördüncü"_s},     {u"beş"_s, u"beşinci"_s},        {u"altı"_s, u"altıncı"_s},
        {u"yedi"_s, u"yedinci"_s},      {u"sekiz"_s, u"sekizinci"_s},    {u"dokuz"_s, u"dokuzuncu"_s},
        {u"on"_s, u"onuncu"_s},         {u"yirmi"_s, u"yirminci"_s},     {u"otuz"_s, u"otuzuncu"_s},
        {u"kırk"_s, u"kırkıncı"_s},     {u"elli"_s, u"ellinci"_s},       {u"altmış"_s, u"altmışıncı"_s},
        {u"yetmiş"_s, u"yetmişinci"_s}, {u"seksen"_s, u"sekseninci"_s},  {u"doksan"_s, u"doksanıncı"_s},
        {u"yüz"_s, u"yüzüncü"_s},       {u"bin"_s, u"bininci"_s},        {u"milyon"_s, u"milyonuncu"_s},
        {u"milyar"_s, u"milyarıncı"_s}, {u"trilyon"_s, u"trilyonuncu"_s}, {u"sıfır"_s, u"sıfırıncı"_s},
    };
    return t;
}

const QString kUnluler = u"aeıioöuü"_s;
const QString kKalinUnluler = u"aıou"_s;
const QString kSertSessizler = u"fstkçşhp"_s;

// Splits at the spaces and replaces the last word: "yirmi bir" becomes "yirmi birinci". A word
// that is not in the table gets a plain "inci". The split keeps empty parts, so last() has an
// element even for an empty text.
QString sonKelimeyiSiraYap(const QString &kardinal)
{
    QStringList kelimeler = kardinal.split(u' ');
    QString &son = kelimeler.last();
    const auto it = siraTablosu().constFind(son);
    son = it != siraTablosu().cend() ? *it : son + u"inci"_s;
    return kelimeler.join(u' ');
}

QString ondalikRakamlari(quint64 m)
{
    QString s = QString::number(m);
    return ses::rakamRakam(s);
}

bool unluMu(QChar c) { return kUnluler.contains(c); }

} // namespace

QString sayiyiYaz(qint64 n)
{
    if (n == 0)
        return kRakamlar[0];
    const QString onEk = n < 0 ? u"eksi "_s : QString();
    // Unsigned magnitude: the absolute value of the smallest 64-bit integer does not fit in a signed one.
    const quint64 m = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    // The scale words end at trillions, so the five groups of the loop cover values below 10^15;
    // without this exit the digits above them would be lost.
    if (m >= 1'000'000'000'000'000ULL)
        return onEk + ondalikRakamlari(m);
    QStringList parcalar;
    quint64 kalan = m;
    for (int i = 0; i <= 4 && kalan > 0; ++i) {
        const int g = int(kalan % 1000);
        kalan /= 1000;
        // An empty group is silent together with its scale word: 2000005 is "iki milyon beş".
        if (g == 0)
            continue;
        // One thousand is "bin", never "bir bin", while the larger scales keep their "bir":
        // 1001000 gives "bir milyon bin".
        if (i == 1 && g == 1)
            parcalar.prepend(u"bin"_s);
        else
            parcalar.prepend(QString(ses::ucBasamak(g) + kOlcek[size_t(i)]).trimmed());
    }
    return onEk + parcalar.join(u' ');
}

QString siraSayisi(qint64 n) { return sonKelimeyiSiraYap(sayiyiYaz(n)); }

namespace ses {

QString rakamKelimesi(QChar rakam)
{
    const int d = rakam.unicode() - u'0';
    return d >= 0 && d <= 9 ? kRakamlar[size_t(d)] : QString();
}

// A hundred is "yüz" without "bir" before it, and zero digits are left out: 305 gives "üç yüz
// beş". Zero itself gives an empty text, so callers deal with it beforehand.
QString ucBasamak(int g)
{
    QStringList p;
    const int h = g / 100, t = (g / 10) % 10, u = g % 10;
    if (h == 1)
        p << u"yüz"_s;
    else if (h >= 2)
        p << kBirler[size_t(h)] + u" yüz"_s;
    if (t != 0)
        p << kOnlar[size_t(t)];
    if (u != 0)
        p << kBirler[size_t(u)];
    return p.join(u' ');
}

QString rakamRakam(QStringView rakamlar)
{
    QString s;
    s.reserve(rakamlar.size() * 6);
    for (const QChar c : rakamlar) {
        if (!s.isEmpty())
            s += u' ';
        s += rakamKelimesi(c);
    }
    return s;
}

std::optional<qint64> tamsayiDegeri(QStringView rakamlar)
{
    if (rakamlar.isEmpty())
        return std::nullopt;
    quint64 v = 0;
    for (const QChar c : rakamlar) {
        const int d = c.unicode() - u'0';
        if (d < 0 || d > 9)
            return std::nullopt;
        // Tests before multiplying, so v never passes the largest signed value. With d = 7 the
        // limit is 922337203685477580, which still admits 9223372036854775807; with d = 8 it is
        // one lower.
        if (v > (quint64(INT64_MAX) - quint64(d)) / 10)
            return std::nullopt;
        v = v * 10 + quint64(d);
    }
    return qint64(v);
}

QString diziyiYaz(QStringView rakamlar)
{
    // Fifteen digits are the most that sayiyiYaz puts into number words. Leading zeros count
    // towards the length, so a run of 16 characters is read digit by digit whatever its value.
    if (rakamlar.size() < 16) {
        if (const auto v = tamsayiDegeri(rakamlar))
            return sayiyiYaz(*v);
    }
    return rakamRakam(rakamlar);
}

QString tamsayiOku(QStringView t)
{
    // A leading zero marks a code rather than a quantity, so "007" is "sıfır sıfır yedi". A lone
    // "0" goes on to the cardinal.
    if (t.size() > 1 && t.front() == u'0')
        return rakamRakam(t);
    return diziyiYaz(t);
}

QString ondalikOku(QStringView tam, QStringView kesir)
{
    // One or two decimals are read as a number, "3,14" being "üç virgül on dört". A leading zero
    // has to be heard ("05" is "sıfır beş"), and three or more decimals are read one by one.
    const QString k = (kesir.size() < 3 && !kesir.startsWith(u'0')) ? diziyiYaz(kesir) : rakamRakam(kesir);
    return diziyiYaz(tam) + u" virgül "_s + k;
}

QString kesirOku(QStringView pay, QStringView payda)
{
    const qint64 a = tamsayiDegeri(pay).value_or(0);
    const qint64 b = tamsayiDegeri(payda).value_or(0);
    if (a == 1 && b == 2)
        return u"yarım"_s;
    if (a == 1 && b == 4)
        return u"çeyrek"_s;
    // The denominator comes first, in the locative: 3/4 is "dörtte üç".
    return bulunmaHali(sayiyiYaz(b)) + u' ' + sayiyiYaz(a);
}

QString saatiYaz(QStringView saat, QStringView dakika)
{
    const qint64 h = tamsayiDegeri(saat).value_or(0);
    const qint64 m = tamsayiDegeri(dakika).value_or(0);
    if (h == 0 && m == 0)
        return u"gece yarısı"_s;
    QString s = sayiyiYaz(h);
    // Full hours are said without minutes. Leading zeros vanish in the conversion: 09:05 is "dokuz
    // beş".
    if (m >= 1)
        s += u' ' + sayiyiYaz(m);
    return s;
}

int romadan(QStringView metin)
{
    struct Numeral { QStringView yazi; int deger; };
    // The order matters because the first match wins: IX and IV must be tried before I. XIV is X
    // then IV, 14. Any other letter makes the whole result 0, which is also the answer for an
    // empty text.
    static constexpr Numeral kSimgeler[] = {{u"X", 10}, {u"IX", 9}, {u"V", 5}, {u"IV", 4}, {u"I", 1}};
    const QString s = metin.toString().toUpper();
    if (s.isEmpty())
        return 0;
    int toplam = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        bool bulundu = false;
        for (const Numeral &simge : kSimgeler) {
            if (QStringView(s).sliced(i).startsWith(simge.yazi)) {
                toplam += simge.deger;
                i += simge.yazi.size();
                bulundu = true;
                break;
            }
        }
        if (!bulundu)
            return 0;
    }
    return toplam;
}

QChar sonUnlu(QStringView kelime)
{
    for (qsizetype i = kelime.size() - 1; i >= 0; --i) {
        if (unluMu(kelime[i]))
            return kelime[i];
    }
    // A word without a lower-case vowel counts as ending in a back vowel, so the suffix helpers
    // always have something to agree with.
    return u'a';
}

QString uyum(QStringView kelime, const QString &kalin, const QString &ince)
{
    return kKalinUnluler.contains(sonUnlu(kelime)) ? kalin : ince;
}

// A final vowel needs the buffer "y": "altı" gives "altıya", "beş" gives "beşe".
QString yonelme(const QString &kelime)
{
    const bool unluyleBiter = !kelime.isEmpty() && unluMu(kelime.back());
    return kelime + (unluyleBiter ? u"y"_s : QString()) + uyum(kelime, u"a"_s, u"e"_s);
}

// After a hard consonant the suffix starts with t: "üç" gives "üçte", but "altı" gives "altıda".
QString bulunmaHali(const QString &kelime)
{
    const bool sert = !kelime.isEmpty() && !unluMu(kelime.back()) && kSertSessizler.contains(kelime.back());
    return kelime + (sert ? uyum(kelime, u"ta"_s, u"te"_s) : uyum(kelime, u"da"_s, u"de"_s));
}

// Four-way harmony, with the buffer "n" after a vowel: "iki" gives "ikinin", "üç" gives "üçün".
// The default case serves ö and ü.
QString tamlayan(const QString &kelime)
{
    const bool unluyleBiter = !kelime.isEmpty() && unluMu(kelime.back());
    QString ek;
    switch (sonUnlu(kelime).unicode()) {
    case u'a':
    case u'ı':
        ek = u"ın"_s;
        break;
    case u'e':
    case u'i':
        ek = u"in"_s;
        break;
    case u'o':
    case u'u':
        ek = u"un"_s;
        break;
    default:
        ek = u"ün"_s;
    }
    return kelime + (unluyleBiter ? u"n"_s : QString()) + ek;
}

// "beş" gives "beşer"; after a vowel the suffix gains "ş", so "altı" gives "altışar".
QString ulestirme(const QString &kelime)
{
    const bool unluyleBiter = !kelime.isEmpty() && unluMu(kelime.back());
    return kelime + (unluyleBiter ? uyum(kelime, u"şar"_s, u"şer"_s) : uyum(kelime, u"ar"_s, u"er"_s));
}

namespace {
QStringView basSifirsiz(QStringView r)
{
    qsizetype i = 0;
    // Stops before the last character, so "000" still leaves one "0" to read.
    while (i + 1 < r.size() && r[i] == u'0')
        ++i;
    return r.sliced(i);
}
} // namespace

QString kardinalYazi(QStringView rakamlar)
{
    if (const auto v = tamsayiDegeri(rakamlar))
        return sayiyiYaz(*v);
    return rakamRakam(basSifirsiz(rakamlar));
}

QString siraYazi(QStringView rakamlar)
{
    if (const auto v = tamsayiDegeri(rakamlar))
        return siraSayisi(*v);
    return sonKelimeyiSiraYap(rakamRakam(basSifirsiz(rakamlar)));
}

} // namespace ses
} // namespace kovnel

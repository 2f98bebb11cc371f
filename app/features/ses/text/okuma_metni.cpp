/*
 * Turns Markdown text into an ordered list of sentences written in a limited alphabet, each paired
 * with a number that depends on its word count. okumaCumleleri drives the work: markup is removed
 * line by line, shorthand and numbers are expanded, what is left is forced into the alphabet, and
 * the result is cut into sentences and then into shorter parts. Forcing the alphabet has to follow
 * the first two steps, as it blanks signs they still need. Functions that match patterns against
 * the caller's text repair it with gecerliUtf16 first, and no state is kept between calls beyond
 * constant statics.
 */
#include "app/features/ses/text/okuma_metni.h"

#include "app/features/ses/text/desen.h"
#include "app/features/ses/text/sayi_okuma.h"
#include "app/features/ses/text/turkce_normal.h"

using namespace Qt::StringLiterals;

namespace kovnel {

using namespace ses;

namespace {

using M = QRegularExpressionMatch;

// Counted in UTF-16 units. It is a target for joining pieces, not a hard limit: a stretch without
// a separator may be longer.
constexpr qsizetype kEnUzunParca = 200;

// "^\|?[\s:|-]*-{2,}[\s:|-]*\|?$" holds exactly when every character is white space, ":", "|"
// or "-" and two dashes stand together somewhere. Checked directly: the pattern's nested
// quantifiers backtrack cubically on a long line of dashes that does not match.
bool tabloAyirici(QStringView satir)
{
    // One dash per cell is not enough: "|:--|--:|" gives true, while "|-|-|" gives false and is
    // treated as a table row.
    bool ciftTire = false;
    for (qsizetype i = 0; i < satir.size(); ++i) {
        const QChar c = satir[i];
        if (c == u'-') {
            if (i > 0 && satir[i - 1] == u'-')
                ciftTire = true;
        } else if (c != u':' && c != u'|' && !ecmaBosluk(c)) {
            return false;
        }
    }
    return ciftTire;
}

// Removes the first match only. The patterns passed in are anchored at the start, so this strips
// at most one prefix.
QString ilkEslesmeyiSil(const QString &s, const QRegularExpression &re)
{
    const M m = eslestir(re, s);
    if (!m.hasMatch())
        return s;
    return s.first(m.capturedStart()) + s.sliced(m.capturedEnd());
}

// Links and images ("!?\[([^\]]*)\]\([^)]*\)") keep their text. Walked by hand: a "[" whose
// first following "]" is not followed by "(...)" fails, and so does every "[" before that
// same "]", which a regular expression would re-scan from each of them.
QString baglantilar(const QString &s)
{
    const qsizetype n = s.size();
    QString sonuc;
    // End of the input already dealt with; text from here on still has to be appended. "bkz.
    // ![resim](a.png) ve" yields "bkz. resim ve".
    qsizetype kopyalanan = 0;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype ac = s.indexOf(u'[', i);
        if (ac < 0)
            break;
        const qsizetype kapa = s.indexOf(u']', ac + 1);
        if (kapa < 0)
            break;
        if (kapa + 1 < n && s.at(kapa + 1) == u'(') {
            const qsizetype parantez = s.indexOf(u')', kapa + 2);
            if (parantez < 0)
                break; // no ")" after any later "]" either
            qsizetype bas = ac;
            // The first test keeps ac - 1 in range when the line begins with "[".
            if (ac > kopyalanan && s.at(ac - 1) == u'!')
                bas = ac - 1;
            sonuc.append(QStringView(s).sliced(kopyalanan, bas - kopyalanan));
            sonuc.append(QStringView(s).sliced(ac + 1, kapa - ac - 1));
            kopyalanan = parantez + 1;
            i = parantez + 1;
        } else {
            i = kapa + 1;
        }
    }
    if (kopyalanan == 0)
        return s;
    sonuc.append(QStringView(s).sliced(kopyalanan));
    return sonuc;
}

// Strips at most one heading, one quote and one list marker, in that order, so "> - metin" loses
// both markers. Emphasis is removed only when the closing run equals the opening one, and a single
// underscore is left alone.
QString satiriSadelestir(QString s)
{
    static const QRegularExpression baslik = desenDerle(uR"(^#{1,6}\s+)");
    static const QRegularExpression alinti = desenDerle(uR"(^>\s?)");
    static const QRegularExpression madde = desenDerle(uR"(^[-*+•]\s+)");
    static const QRegularExpression satirIciKod = desenDerle(u"`([^`]*)`");
    static const QRegularExpression kalinItalik = desenDerle(uR"((\*{1,3}|_{2,3})(.+?)\1)");
    static const QRegularExpression sonNoktalamaVar = desenDerle(uR"([.!?…:;,]$)");

    s = ilkEslesmeyiSil(s, baslik);
    s = ilkEslesmeyiSil(s, alinti);
    s = ilkEslesmeyiSil(s, madde);
    // A leading or trailing bar marks a table row: "| Ad | Tutar |" becomes "Ad, Tutar". Empty
    // cells are dropped, so they leave no double commas.
    if (s.startsWith(u'|') || s.endsWith(u'|')) {
        QStringList hucreler;
        for (const QString &h : s.split(u'|')) {
            const QString k = ecmaKirp(h);
            if (!k.isEmpty())
                hucreler << k;
        }
        s = hucreler.join(u", "_s);
    }
    s = baglantilar(s);
    s = hepsiniDegistir(s, satirIciKod, [](const M &m) -> QString { return m.captured(1); });
    s = hepsiniDegistir(s, kalinItalik, [](const M &m) -> QString { return m.captured(2); });
    s = ecmaKirp(s);
    // alfabeyeUydur later turns line breaks into blanks, so without this full stop a heading or
    // list item would run into the next line. A line ending in a comma or colon is meant to run
    // on.
    if (!s.isEmpty() && !bulunur(sonNoktalamaVar, s))
        s += u'.';
    return s;
}

// Every accepted character fits in one UTF-16 unit, which alfabeyeUydur relies on when it narrows
// the value. Digits are missing because they are replaced by words first.
bool sesAlfabesinde(char32_t c)
{
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))
        return c != U'q' && c != U'w' && c != U'x' && c != U'Q' && c != U'W' && c != U'X';
    switch (c) {
    case U' ': case U'!': case U'"': case U'\'': case U',': case U'-': case U'.': case U':':
    case U';': case U'?': case U'[': case U']':
    case U'Â': case U'Ç': case U'Î': case U'Ö': case U'Û': case U'Ü': case U'Ğ': case U'İ': case U'Ş':
    case U'â': case U'ç': case U'î': case U'ö': case U'û': case U'ü': case U'ğ': case U'ı': case U'ş':
    case U'\u2581':
        return true;
    default:
        return false;
    }
}

// The returned pointer refers to a static string and stays valid; null means the character has no
// replacement of its own.
const QString *alfabeKarsiligi(char32_t c)
{
    static const QString w = u"v"_s, W = u"V"_s, x = u"ks"_s, X = u"Ks"_s, q = u"k"_s, Q = u"K"_s,
                         bolu = u" "_s, et = u" et "_s;
    switch (c) {
    case U'w': return &w;
    case U'W': return &W;
    case U'x': return &x;
    case U'X': return &X;
    case U'q': return &q;
    case U'Q': return &Q;
    case U'/': return &bolu;
    case U'@': return &et;
    default: return nullptr;
    }
}

// "(?:^|[^\p{L}\p{N}_])\p{Lu}$" on the text before a full stop: it ends in a capital letter
// standing alone. Only the last two code points matter, so they are looked at directly
// instead of searching the whole text before every full stop.
bool basHarfleBiter(QStringView once)
{
    qsizetype i = once.size();
    auto oncekiKodNoktasi = [&once, &i]() -> char32_t {
        // Steps back one code point and moves i, taking a surrogate pair as one. The caller must
        // make sure i is above 0.
        const QChar d = once[--i];
        if (d.isLowSurrogate() && i > 0 && once[i - 1].isHighSurrogate()) {
            --i;
            return QChar::surrogateToUcs4(once[i], d);
        }
        return d.unicode();
    };
    if (i == 0)
        return false;
    if (QChar::category(oncekiKodNoktasi()) != QChar::Letter_Uppercase)
        return false;
    // A capital at the very start of the text counts as standing alone. "Madde A" also passes;
    // "TBK" and "5B" fail on the character before the last one.
    if (i == 0)
        return true;
    const char32_t onceki = oncekiKodNoktasi();
    return !(QChar::isLetterOrNumber(onceki) || onceki == U'_');
}

} // namespace

// Works on each line by itself. Only the fence lines of a code block are dropped; the lines
// between them are treated like any other. The views from split point into t, which has to outlive
// the loop.
QString markdowndanDuzMetne(const QString &metin)
{
    static const QRegularExpression yatayCizgi = desenDerle(uR"(^(?:-{3,}|\*{3,}|_{3,})$)");
    QStringList tutulan;
    const QString t = gecerliUtf16(metin);
    for (QStringView satirGorunumu : QStringView(t).split(u'\n')) {
        // Trimming also removes indentation and the "\r" of Windows line ends, so the patterns
        // anchored at line start and end can match.
        const QString satir = ecmaKirp(satirGorunumu);
        if (satir.isEmpty() || satir.startsWith(u"```"))
            continue;
        if (bulunur(yatayCizgi, satir))
            continue;
        if (satir.contains(u'|') && tabloAyirici(satir))
            continue;
        const QString s = satiriSadelestir(satir);
        if (!s.isEmpty())
            tutulan << s;
    }
    return tutulan.join(u'\n');
}

// Handles one code point at a time, so a character outside the basic plane becomes one blank
// rather than two. Blanks added freely here are collapsed at the end.
QString alfabeyeUydur(const QString &metin)
{
    static const QRegularExpression bosluklar = desenDerle(uR"(\s+)");
    static const QRegularExpression noktalamaOncesi = desenDerle(uR"((?<!\s)\s+([.,;:!?]))");
    QString s;
    s.reserve(metin.size() + metin.size() / 4);
    const qsizetype n = metin.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = metin.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && metin.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(metin.at(i), metin.at(i + 1));
            ++i;
        }
        if (const QString *k = alfabeKarsiligi(c)) {
            s += *k;
        } else if (c >= U'0' && c <= U'9') {
            // Digits still present are read one by one, so "42" becomes two separate words; the
            // blanks keep them apart from each other and from neighbouring letters.
            s += u' ' + rakamKelimesi(QChar(char16_t(c))) + u' ';
        } else if (sesAlfabesinde(c)) {
            s += QChar(char16_t(c));
        } else {
            // A blank instead of nothing, so that words on both sides of a dropped sign do not
            // merge.
            s += u' ';
        }
    }
    s = ecmaKirp(hepsiniDegistir(s, bosluklar, u" "_s));
    // Removes the blank a dropped character leaves before punctuation: "a* ." has become "a ." and
    // ends as "a.".
    return hepsiniDegistir(s, noktalamaOncesi, [](const M &m) -> QString { return m.captured(1); });
}

// A mark ends a sentence only when white space follows, so "3.5" is not cut. The mark stays with
// the sentence and the white space is dropped.
QStringList cumlelereBol(const QString &metin)
{
    static const QRegularExpression cumleSonu = desenDerle(uR"([.!?…]\s+)");
    const QString t = gecerliUtf16(metin);
    QStringList cumleler;
    auto ekle = [&cumleler](QStringView c) {
        const QString k = ecmaKirp(c);
        if (!k.isEmpty())
            cumleler << k;
    };
    qsizetype kesim = 0;
    qsizetype konum = 0;
    while (konum < t.size()) {
        const M m = eslestir(cumleSonu, t, konum);
        if (!m.hasMatch())
            break;
        const qsizetype isaret = m.capturedStart();
        konum = m.capturedEnd();
        // Only the search position moves on, not kesim, so the text stays in the current sentence:
        // "A. Yılmaz geldi. Sonra" is cut only after "geldi.".
        if (t.at(isaret) == u'.' && basHarfleBiter(QStringView(t).first(isaret)))
            continue;
        ekle(QStringView(t).sliced(kesim, isaret + 1 - kesim));
        kesim = konum;
    }
    // The rest after the last cut, which may lack a closing mark; an empty rest is not added.
    ekle(QStringView(t).sliced(kesim));
    return cumleler;
}

namespace ses {

// Splits after a comma, semicolon or colon and joins neighbouring pieces again while they fit. The
// look-behind leaves the sign on the left piece, and the white space after it becomes one blank.
QStringList uzunuBol(const QString &metin)
{
    if (metin.size() <= kEnUzunParca)
        return {metin};
    const QString cumle = gecerliUtf16(metin);
    static const QRegularExpression ayirici = desenDerle(uR"((?<=[,;:])\s+)");
    QStringList parcalar;
    QString parca;
    qsizetype bas = 0;
    auto koy = [&](const QString &kisim) {
        // The 1 is the joining blank. Pieces of 120, 70 and 50 units give 120 + 1 + 70 = 191,
        // which fits, then 191 + 1 + 50 = 242, which starts a new part.
        if (!parca.isEmpty() && parca.size() + 1 + kisim.size() > kEnUzunParca) {
            parcalar << parca;
            parca = kisim;
        } else {
            parca = parca.isEmpty() ? kisim : parca + u' ' + kisim;
        }
    };
    qsizetype konum = 0;
    while (konum <= cumle.size()) {
        const M m = eslestir(ayirici, cumle, konum);
        if (!m.hasMatch())
            break;
        koy(cumle.sliced(bas, m.capturedStart() - bas));
        bas = konum = m.capturedEnd();
    }
    koy(cumle.sliced(bas));
    if (!parca.isEmpty())
        parcalar << parca;
    return parcalar;
}

} // namespace ses

// Puts a comma and a blank before the first letter and lower-cases it: "Merhaba dünya." becomes ",
// merhaba dünya.". Opening quotes or brackets stay in front. A part that starts with anything
// else, such as a digit, comes back without the comma.
QString ilkKelimeyiKoru(const QString &parca)
{
    static const QRegularExpression ilkHarf =
        desenDerle(uR"(^(["'(«]*)(\p{L})(.*)$)", {.noktaHerSey = true});
    const QString p = gecerliUtf16(parca);
    const M m = eslestir(ilkHarf, p);
    if (!m.hasMatch())
        return p;
    return m.captured(1) + u", "_s + turkceKucuk(m.captured(2)) + m.captured(3);
}

QString sonNoktalama(const QString &parca)
{
    QString s = ecmaKirp(parca);
    s.replace(u'\r', u' ').replace(u'\n', u' ');
    s.replace(u"  "_s, u" "_s);
    static const QString kapanislar = u"\"'”’)]» "_s;
    // Closing quotes and brackets are set aside so that the last character of the sentence proper
    // is judged, not the sign wrapped around it.
    qsizetype i = s.size();
    while (i > 0 && kapanislar.contains(s.at(i - 1)))
        --i;
    QString govde = s.first(i);
    const QString kuyruk = ecmaKirp(QStringView(s).sliced(i));
    if (govde.isEmpty())
        return s;
    static const QString bitisler = u".!?…"_s;
    static const QString askidakiler = u",;:-–—"_s;
    if (bitisler.contains(govde.back()))
        return s;
    if (!askidakiler.contains(govde.back()))
        return s + u'.';
    // Hanging signs are replaced by one full stop placed inside the closing signs: "Şunlar:"
    // becomes "Şunlar.", and a quote that closed the text follows the stop again.
    while (!govde.isEmpty() && (askidakiler.contains(govde.back()) || govde.back() == u' '))
        govde.chop(1);
    return govde + u'.' + kuyruk;
}

QList<ReadingSentence> okumaCumleleri(const QString &metin)
{
    static const QRegularExpression harfVar = desenDerle(uR"([\p{L}\p{N}_])");
    const QString t = alfabeyeUydur(turkceNormallestir(hukukMetniniAc(markdowndanDuzMetne(metin))));
    QList<ReadingSentence> sonuc;
    for (const QString &cumle : cumlelereBol(t)) {
        for (const QString &parca : ses::uzunuBol(cumle)) {
            // A part made only of punctuation has nothing to read aloud and is skipped.
            if (!bulunur(harfVar, parca))
                continue;
            const QString m = sonNoktalama(ilkKelimeyiKoru(parca));
            // The comma added by ilkKelimeyiKoru is a token of its own here: ", merhaba dünya."
            // counts as 3. A part that starts with a letter therefore gets 3 from four words on,
            // and 5 below that.
            const qsizetype kelime = m.split(u' ', Qt::SkipEmptyParts).size();
            sonuc.append({kelime > 4 ? 3 : 5, m});
        }
    }
    return sonuc;
}

} // namespace kovnel

/*
 * Rewrites patterns from ECMAScript syntax into PCRE2 text, compiles them, and supplies the text
 * helpers that go with them. desenDerle sends its pattern through ecmaDeseniniCevir; the result is
 * meant to be run with eslestir or hepsiniDegistir, which skip the UTF-16 check, so the subject
 * text has to pass gecerliUtf16 first. Table keys reach a pattern through secenek, which escapes
 * each one with kacis. The white space set is spelled out as class items, as their complement and
 * as the switch in ecmaBosluk, and a change to one has to be made in all three.
 */
#include "app/features/ses/text/desen.h"

#include <QDebug>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kovnel::ses {

namespace {

// ECMAScript's white space and line terminators (WhiteSpace + LineTerminator), as class items.
const QString kBoslukOgeleri =
    u"\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"_s;
// The same set complemented, for \S inside a class.
const QString kBoslukOlmayanOgeler =
    u"\\x{0}-\\x{8}\\x{E}-\\x{1F}!-\\x{9F}\\x{A1}-\\x{167F}\\x{1681}-\\x{1FFF}\\x{200B}-\\x{2027}"
    u"\\x{202A}-\\x{202E}\\x{2030}-\\x{205E}\\x{2060}-\\x{2FFF}\\x{3001}-\\x{FEFE}\\x{FF00}-\\x{10FFFF}"_s;
// Bare class items without brackets, because they are used both negated (for the dot) and plain
// (for a multi-line "$").
const QString kSatirSonlari = u"\\n\\r\\x{2028}\\x{2029}"_s;

bool hexMi(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

// Walks the pattern once from left to right. sinifIcinde tells whether the walk is inside [...],
// where a shorthand must add bare items; outside, it must become one complete atom so that a
// following quantifier covers all of it. Groups, quantifiers and look-arounds are copied
// unchanged.
QString ecmaDeseniniCevir(QStringView e, const PatternOptions &secenek)
{
    QString p;
    p.reserve(e.size() * 2);
    bool sinifIcinde = false;
    const qsizetype n = e.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = e[i];
        if (c == u'\\' && i + 1 < n) {
            const QChar d = e[i + 1];
            ++i;
            switch (d.unicode()) {
            case u'd':
                p += sinifIcinde ? u"0-9"_s : u"[0-9]"_s;
                continue;
            case u'D':
                // A negated class cannot be nested in another, so the complement is written as
                // ranges: up to "/" (just before "0") and from ":" (just after "9").
                p += sinifIcinde ? u"\\x{0}-/:-\\x{10FFFF}"_s : u"[^0-9]"_s;
                continue;
            case u'w':
                p += sinifIcinde ? u"A-Za-z0-9_"_s : u"[A-Za-z0-9_]"_s;
                continue;
            case u'W':
                // The gaps between these ranges are exactly the word characters: 0-9, A-Z, a-z and
                // "_", which lies between "^" and the backquote.
                p += sinifIcinde ? u"\\x{0}-/:-@\\[-^`{-\\x{10FFFF}"_s : u"[^A-Za-z0-9_]"_s;
                continue;
            case u's':
                p += sinifIcinde ? kBoslukOgeleri : (u'[' + kBoslukOgeleri + u']');
                continue;
            case u'S':
                p += sinifIcinde ? kBoslukOlmayanOgeler : (u"[^"_s + kBoslukOgeleri + u']');
                continue;
            case u'b':
                if (!sinifIcinde) {
                    // Written as look-arounds because \b would follow Unicode letters under the
                    // option set in desenDerle. With the ASCII set there is a boundary between "a"
                    // and "ş".
                    p += u"(?:(?<=[A-Za-z0-9_])(?![A-Za-z0-9_])|(?<![A-Za-z0-9_])(?=[A-Za-z0-9_]))"_s;
                    continue;
                }
                p += u"\\x{8}"_s; // [\b] is the backspace
                continue;
            case u'B':
                p += u"(?:(?<=[A-Za-z0-9_])(?=[A-Za-z0-9_])|(?<![A-Za-z0-9_])(?![A-Za-z0-9_]))"_s;
                continue;
            case u'u':
                if (i + 1 < n && e[i + 1] == u'{') {
                    const qsizetype kapa = e.indexOf(u'}', i + 2);
                    if (kapa > i + 2) {
                        p += u"\\x{"_s + e.sliced(i + 2, kapa - i - 2) + u'}';
                        i = kapa;
                        continue;
                    }
                } else if (i + 4 < n && hexMi(e[i + 1]) && hexMi(e[i + 2]) && hexMi(e[i + 3])
                           && hexMi(e[i + 4])) {
                    p += u"\\x{"_s + e.sliced(i + 1, 4) + u'}';
                    i += 4;
                    continue;
                }
                p += u'u';
                continue;
            default:
                // Both characters are copied as a pair, so an escaped "[" or "]" never reaches the
                // bracket handling and cannot change sinifIcinde.
                p += u'\\';
                p += d;
                continue;
            }
        }
        if (sinifIcinde) {
            if (c == u']') {
                sinifIcinde = false;
            } else if (c == u'[') {
                // Literal in ECMAScript; PCRE2 would read "[:" as the start of a POSIX class.
                p += u"\\["_s;
                continue;
            }
            p += c;
            continue;
        }
        switch (c.unicode()) {
        case u'[':
            sinifIcinde = true;
            p += c;
            // "[]" never matches and "[^]" matches anything in ECMAScript; PCRE2 reads the
            // bracket as a literal member there.
            if (i + 1 < n && e[i + 1] == u']') {
                p += u"^\\x{0}-\\x{10FFFF}]"_s;
                sinifIcinde = false;
                ++i;
            } else if (i + 2 < n && e[i + 1] == u'^' && e[i + 2] == u']') {
                p += u"\\x{0}-\\x{10FFFF}]"_s;
                sinifIcinde = false;
                i += 2;
            } else if (i + 1 < n && e[i + 1] == u'^') {
                p += u'^';
                ++i;
            }
            break;
        case u'.':
            p += secenek.noktaHerSey ? u"(?s:.)"_s : (u"[^"_s + kSatirSonlari + u']');
            break;
        case u'^':
            // The double negation holds where the previous character is a line end and also at the
            // very start, where there is no previous character.
            p += secenek.cokSatir ? (u"(?<![^"_s + kSatirSonlari + u"])"_s) : u"^"_s;
            break;
        case u'$':
            p += secenek.cokSatir ? (u"(?=["_s + kSatirSonlari + u"]|\\z)"_s) : u"\\z"_s;
            break;
        default:
            p += c;
        }
    }
    return p;
}

// The logged error text refers to the translated pattern, while the pattern printed beside it is
// the ECMAScript source.
QRegularExpression desenDerle(QStringView ecma, const PatternOptions &secenek)
{
    QRegularExpression::PatternOptions o = QRegularExpression::UseUnicodePropertiesOption;
    if (!secenek.buyukKucuk)
        o |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression re(ecmaDeseniniCevir(ecma, secenek), o);
    if (!re.isValid()) {
        qWarning().noquote() << u"Okuma deseni derlenemedi: "_s << re.errorString() << ecma.toString();
        // A pattern that cannot match, so that the pass leaves the text alone.
        return QRegularExpression(u"(?!)"_s);
    }
    re.optimize();
    return re;
}

// The first loop only looks for a lone surrogate, so valid text is returned without being modified
// or detached. Replacement swaps one UTF-16 unit for one, so the length and all offsets stay the
// same.
QString gecerliUtf16(const QString &metin)
{
    const qsizetype n = metin.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const QChar c = metin.at(i);
        if (c.isHighSurrogate() && i + 1 < n && metin.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            break;
    }
    if (i >= n)
        return metin;
    QString s = metin;
    // Continues from the index where the first loop stopped, since everything before it is known
    // to be valid.
    for (; i < n; ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            s[i] = QChar(QChar::ReplacementCharacter);
    }
    return s;
}

QString hepsiniDegistir(const QString &metin, const QRegularExpression &re, const QString &sabit)
{
    return hepsiniDegistir(metin, re, [&sabit](const QRegularExpressionMatch &) { return sabit; });
}

// A backslash before punctuation is literal in PCRE2 even where it is not needed, and
// ecmaDeseniniCevir passes such pairs through: "a.b" becomes "a\.b".
QString kacis(QStringView anahtar)
{
    static const QString ozel = u"^$\\.*+?()[]{}|/-"_s;
    QString s;
    s.reserve(anahtar.size() * 2);
    for (const QChar c : anahtar) {
        if (ozel.contains(c))
            s += u'\\';
        s += c;
    }
    return s;
}

// Alternation takes the first branch that fits, so "ABD" has to stand before "AB". The result has
// no group around it; the caller must add one, or the "|" would split the whole pattern.
QString secenek(QStringList anahtarlar)
{
    std::stable_sort(anahtarlar.begin(), anahtarlar.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList kacisli;
    kacisli.reserve(anahtarlar.size());
    for (const QString &a : anahtarlar)
        kacisli << kacis(a);
    return kacisli.join(u'|');
}

} // namespace kovnel::ses

namespace kovnel::ses {

// Testing single UTF-16 units is enough, as no member of the set needs a surrogate pair.
bool ecmaBosluk(QChar c)
{
    switch (c.unicode()) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c.unicode() >= 0x2000 && c.unicode() <= 0x200A;
    }
}

// The second loop stops at bas, so text of white space alone gives an empty string. The result is
// a copy and may outlive the view.
QString ecmaKirp(QStringView metin)
{
    qsizetype bas = 0, son = metin.size();
    while (bas < son && ecmaBosluk(metin[bas]))
        ++bas;
    while (son > bas && ecmaBosluk(metin[son - 1]))
        --son;
    return metin.sliced(bas, son - bas).toString();
}

} // namespace kovnel::ses

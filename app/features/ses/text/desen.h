#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <concepts>

// The rewrite patterns of the reading-text chain are written in ECMAScript syntax (with the
// "u" flag unless said otherwise). QRegularExpression is PCRE2, which reads several of the same
// signs differently: \d, \s and \w follow Unicode there when properties are on, "$" also matches
// before a final line break, "." stops only at "\n", and \u{...} is spelled \x{...}. desenDerle()
// translates a pattern so that it keeps its ECMAScript meaning on PCRE2.
namespace kovnel::ses {

struct PatternOptions {
    bool buyukKucuk = true;   // case-sensitive
    bool cokSatir = false;    // ^ and $ also at line breaks
    bool noktaHerSey = false; // "." also matches line breaks
};

// PCRE2 text of an ECMAScript pattern.
QString ecmaDeseniniCevir(QStringView ecma, const PatternOptions &secenek = {});

// Compiled once by the caller (a function-local static); a faulty pattern is a programming
// error and is reported on the console, the expression then matches nothing.
QRegularExpression desenDerle(QStringView ecma, const PatternOptions &secenek = {});
inline QRegularExpression desenDerle(const QString &ecma, const PatternOptions &secenek = {})
{
    return desenDerle(QStringView(ecma), secenek);
}

// Every pattern in this library runs on text that has passed gecerliUtf16(), so the per-call
// UTF-16 check of the whole subject (quadratic over many matches) is switched off.
inline constexpr QRegularExpression::MatchOptions kEslesmeSecenekleri =
    QRegularExpression::DontCheckSubjectStringMatchOption;

inline QRegularExpressionMatch eslestir(const QRegularExpression &re, const QString &metin,
                                        qsizetype konum = 0)
{
    return re.match(metin, konum, QRegularExpression::NormalMatch, kEslesmeSecenekleri);
}

inline bool bulunur(const QRegularExpression &re, const QString &metin)
{
    return eslestir(re, metin).hasMatch();
}

// Lone surrogates become U+FFFD. Neither is a letter, digit, space or part of the voice
// alphabet, so every pattern treats them alike; the replacement only makes the text valid.
QString gecerliUtf16(const QString &metin);

// Replaces every non-overlapping match from left to right, as String.replace with a global
// pattern does: after an empty match the walk moves on by one code point.
template <class Fn>
    requires std::invocable<Fn &, const QRegularExpressionMatch &>
QString hepsiniDegistir(const QString &metin, const QRegularExpression &re, Fn &&yerine)
{
    // A QStringBuilder result would refer to temporaries of the callback that are gone by now.
    static_assert(std::same_as<std::invoke_result_t<Fn &, const QRegularExpressionMatch &>, QString>);
    const qsizetype n = metin.size();
    QString sonuc;
    qsizetype kopyalanan = 0;
    qsizetype konum = 0;
    bool degisti = false;
    while (konum <= n) {
        const QRegularExpressionMatch m = eslestir(re, metin, konum);
        if (!m.hasMatch())
            break;
        if (!degisti) {
            sonuc.reserve(n + n / 4);
            degisti = true;
        }
        const qsizetype bas = m.capturedStart();
        const qsizetype son = m.capturedEnd();
        sonuc.append(QStringView(metin).sliced(kopyalanan, bas - kopyalanan));
        sonuc.append(yerine(m));
        kopyalanan = son;
        if (son > bas) {
            konum = son;
        } else {
            if (son >= n)
                break;
            konum = son + ((metin.at(son).isHighSurrogate() && son + 1 < n) ? 2 : 1);
        }
    }
    if (!degisti)
        return metin;
    sonuc.append(QStringView(metin).sliced(kopyalanan));
    return sonuc;
}

// Fixed replacement: inserted literally, no group references.
QString hepsiniDegistir(const QString &metin, const QRegularExpression &re, const QString &sabit);

// Escapes a table key so that it matches literally inside an ECMAScript pattern.
QString kacis(QStringView anahtar);

// Alternation of table keys, longest first; keys of equal length keep their order.
QString secenek(QStringList anahtarlar);

// Captured text of a group, empty when the group did not take part.
inline QString grup(const QRegularExpressionMatch &m, int n) { return m.captured(n); }

} // namespace kovnel::ses

namespace kovnel::ses {

// White space as ECMAScript counts it (\s, String.prototype.trim).
bool ecmaBosluk(QChar c);

// Trims ECMAScript white space (line breaks included) at both ends.
QString ecmaKirp(QStringView metin);

} // namespace kovnel::ses

#include "app/features/ses/text/desen.h"

#include "tests/ses/qstring_yazdir.h"

#include <gtest/gtest.h>

using namespace kovnel::ses;
using namespace Qt::StringLiterals;

namespace {

bool tamEslesir(QStringView desen, const QString &metin, PatternOptions s = {})
{
    const QRegularExpression re = desenDerle(desen, s);
    const auto m = eslestir(re, metin);
    return m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == metin.size();
}

TEST(EcmaDeseni, ClassEscapesKeepTheirEcmaScriptMeaning)
{
    // \d is ASCII only even with Unicode properties on.
    EXPECT_TRUE(tamEslesir(u"\\d+", u"0123456789"_s));
    EXPECT_FALSE(tamEslesir(u"\\d+", u"٣"_s));   // Arabic-Indic digit
    EXPECT_FALSE(tamEslesir(u"[\\d]+", u"٣"_s));
    EXPECT_TRUE(tamEslesir(u"\\D", u"٣"_s));
    // \s is ECMAScript's set: U+FEFF yes, U+0085 (NEL) no.
    EXPECT_TRUE(tamEslesir(u"\\s", u"\uFEFF"_s));
    EXPECT_TRUE(tamEslesir(u"[\\s]", u"\u3000"_s));
    EXPECT_FALSE(tamEslesir(u"\\s", u"\u0085"_s));
    EXPECT_FALSE(tamEslesir(u"[\\s]", u"\u180E"_s));
    EXPECT_TRUE(tamEslesir(u"\\S", u"\u0085"_s));
    // \w is ASCII only.
    EXPECT_FALSE(tamEslesir(u"\\w", u"ş"_s));
    // Unicode properties are on.
    EXPECT_TRUE(tamEslesir(u"\\p{Lu}\\p{L}+", u"Şığ"_s));
    EXPECT_TRUE(tamEslesir(u"[\\u{1F000}-\\u{1FAFF}]", u"👍"_s));
    EXPECT_TRUE(tamEslesir(u"\\u00AB", u"«"_s));
}

TEST(EcmaDeseni, AnchorsAndDotFollowEcmaScript)
{
    // "$" is the very end, never before a final line break.
    EXPECT_FALSE(bulunur(desenDerle(u"a$"), u"a\n"_s));
    EXPECT_TRUE(bulunur(desenDerle(u"a$"), u"ba"_s));
    // The dot stops at every line terminator, not only at "\n".
    EXPECT_FALSE(bulunur(desenDerle(u"a.b"), u"a\rb"_s));
    EXPECT_FALSE(bulunur(desenDerle(u"a.b"), u"a\u2028b"_s));
    EXPECT_TRUE(bulunur(desenDerle(u"a.b", {.noktaHerSey = true}), u"a\u2028b"_s));
    // Multi-line anchors see "\r" and U+2029 as line breaks too.
    EXPECT_TRUE(bulunur(desenDerle(u"^b", {.cokSatir = true}), u"a\rb"_s));
    EXPECT_TRUE(bulunur(desenDerle(u"a$", {.cokSatir = true}), u"a\u2029b"_s));
    EXPECT_FALSE(bulunur(desenDerle(u"^b"), u"a\nb"_s));
    // A "[" inside a class is a plain character, not a POSIX class.
    EXPECT_TRUE(tamEslesir(u"[[:]+", u"[:["_s));
}

TEST(EcmaDeseni, CaseInsensitiveFollowsUnicodeButNotTurkishDots)
{
    EXPECT_TRUE(tamEslesir(u"şöğüç", u"ŞÖĞÜÇ"_s, {.buyukKucuk = false}));
    EXPECT_FALSE(tamEslesir(u"i", u"İ"_s, {.buyukKucuk = false}));
    EXPECT_FALSE(tamEslesir(u"ı", u"I"_s, {.buyukKucuk = false}));
}

TEST(HepsiniDegistir, WalksLeftToRightAndStepsOverEmptyMatchesByCodePoint)
{
    const QRegularExpression bos = desenDerle(u"x*");
    EXPECT_EQ(hepsiniDegistir(u"abc"_s, bos, u"-"_s), u"-a-b-c-"_s);
    EXPECT_EQ(hepsiniDegistir(u"😀"_s, bos, u"-"_s), u"-😀-"_s);
    EXPECT_EQ(hepsiniDegistir(u"axxb"_s, bos, u"-"_s), u"-a--b-"_s);
    // Fixed replacements are literal: no group references.
    EXPECT_EQ(hepsiniDegistir(u"ab"_s, desenDerle(u"(a)"), u"$1\\1"_s), u"$1\\1b"_s);
    // Non-overlapping: the second "aa" starts after the first.
    EXPECT_EQ(hepsiniDegistir(u"aaa"_s, desenDerle(u"aa"), u"b"_s), u"ba"_s);
}

TEST(Secenek, LongestKeyFirstAndKeysMatchLiterally)
{
    EXPECT_EQ(secenek({u"W"_s, u"kW"_s, u"kWh"_s, u"Wh"_s}), u"kWh|kW|Wh|W"_s);
    const QRegularExpression re = desenDerle(u"^(?:"_s + secenek({u"T.C."_s, u"$"_s, u"m³"_s}) + u")$"_s);
    EXPECT_TRUE(bulunur(re, u"T.C."_s));
    EXPECT_FALSE(bulunur(re, u"TxCx"_s));
    EXPECT_TRUE(bulunur(re, u"$"_s));
}

TEST(GecerliUtf16, OnlyLoneSurrogatesAreReplaced)
{
    QString s = u"a😀b"_s;
    EXPECT_EQ(gecerliUtf16(s), s);
    s.append(QChar(0xD800));
    s.prepend(QChar(0xDC00));
    EXPECT_EQ(gecerliUtf16(s), u"\uFFFDa😀b\uFFFD"_s);
}

} // namespace

/*
 * Checks how citation spans in an answer become Markdown links and how the addresses of those
 * links are written and read back. atiflariBagla() takes a text and spans counted in UTF-16 units,
 * and leaves the text as it was wherever a link would not fit. mevzuatAdresi() and
 * mevzuatBaglantisi() are tested as inverses, with malformed addresses giving no result.
 * webAdresiMi() is checked apart from these, as the test for ordinary web links.
 */
#include "app/features/ai/atiflar.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// The defaults point to article 49 of law 6098, so a row that cites it needs only offsets: atif(0,
// 9) covers the 9 units of "TBK m. 49".
AiAtif atif(qint64 start, qint64 length, qint64 kanun = 6098, const QString &madde = u"49"_s)
{
    AiAtif a;
    a.baslangic = start;
    a.uzunluk = length;
    a.kanunNo = kanun;
    a.madde = madde;
    return a;
}

} // namespace

TEST(Atiflar, SpansBecomeLinksOnlyWhereTheyFit)
{
    const QString emoji = u"📌 "_s; // one character, two UTF-16 units, then a space
    struct Case {
        const char *name;
        QString text;
        std::vector<AiAtif> atiflar;
        QString expected;
    };
    // The pin takes units 0 and 1 and the space unit 2, so the citation after it starts at 3, and
    // a span from 1 would split the pair. In the overlap row, 0 to 9 meets 4 to 15 and the span
    // from 4 is linked. Both spans with huge offsets overflow 64 bits if start and length are
    // simply added. Brackets in the label are escaped so they cannot end it early.
    const std::vector<Case> cases{
        {"plain", u"TBK m. 49 uyarınca"_s, {atif(0, 9)}, u"[TBK m. 49](mevzuat:6098/49) uyarınca"_s},
        {"no citations", u"metin"_s, {}, u"metin"_s},
        {"after a non-BMP character (UTF-16 units)", emoji + u"TBK m. 49"_s, {atif(3, 9)},
         emoji + u"[TBK m. 49](mevzuat:6098/49)"_s},
        {"span splitting a surrogate pair", emoji + u"x"_s, {atif(1, 2)}, emoji + u"x"_s},
        {"two citations in any order", u"İİK m. 67 ve TBK m. 49"_s, {atif(13, 9), atif(0, 9, 2004, u"67"_s)},
         u"[İİK m. 67](mevzuat:2004/67) ve [TBK m. 49](mevzuat:6098/49)"_s},
        {"overlapping: the later one wins, the text stays well-formed", u"TBK m. 49 ve 50"_s, {atif(0, 9), atif(4, 11)},
         u"TBK [m. 49 ve 50](mevzuat:6098/49)"_s},
        {"negative start", u"TBK m. 49"_s, {atif(-1, 5)}, u"TBK m. 49"_s},
        {"zero length", u"TBK m. 49"_s, {atif(0, 0)}, u"TBK m. 49"_s},
        {"past the end", u"TBK m. 49"_s, {atif(5, 10)}, u"TBK m. 49"_s},
        {"huge offsets", u"TBK m. 49"_s, {atif(std::numeric_limits<qint64>::max() - 2, 5), atif(2, std::numeric_limits<qint64>::max())},
         u"TBK m. 49"_s},
        {"inside inline code", u"bkz. `TBK m. 49` hükmü"_s, {atif(6, 9)}, u"bkz. `TBK m. 49` hükmü"_s},
        {"after closed code on the line", u"`kod` TBK m. 49"_s, {atif(6, 9)}, u"`kod` [TBK m. 49](mevzuat:6098/49)"_s},
        {"code on an earlier line does not count", u"`a\nTBK m. 49"_s, {atif(3, 9)}, u"`a\n[TBK m. 49](mevzuat:6098/49)"_s},
        {"directly after [", u"[TBK m. 49](https://x.tr)"_s, {atif(1, 9)}, u"[TBK m. 49](https://x.tr)"_s},
        {"directly before ](", u"a TBK m. 49](x)"_s, {atif(2, 9)}, u"a TBK m. 49](x)"_s},
        {"inside a link target", u"[bak](https://x.tr/TBK m. 49)"_s, {atif(19, 9)}, u"[bak](https://x.tr/TBK m. 49)"_s},
        {"brackets escaped", u"TBK [m.] 49"_s, {atif(0, 11)}, u"[TBK \\[m.\\] 49](mevzuat:6098/49)"_s},
        {"article with a slash", u"m. 12/A"_s, {atif(0, 7, 5237, u"12/A"_s)}, u"[m. 12/A](mevzuat:5237/12%2FA)"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(atiflariBagla(c.text, c.atiflar), c.expected);
    }
}

TEST(Atiflar, APartialTextLinksACitationOnlyOnceItsSpanIsWhole)
{
    const QString text = u"Bkz. TBK m. 49 uyarınca"_s;
    const std::vector<AiAtif> a{atif(5, 9)};
    // The span runs from 5 to 14, so 10 units cut it short and nothing is linked, while at 14 it
    // ends exactly with the text and is accepted.
    EXPECT_EQ(atiflariBagla(text.left(10), a), text.left(10));
    EXPECT_EQ(atiflariBagla(text.left(14), a), u"Bkz. [TBK m. 49](mevzuat:6098/49)"_s);
}

TEST(Atiflar, AddressesRoundTripAndMalformedOnesAreNotArticles)
{
    // U+FFFD and U+FEFF are here because a decoder may take the first for an error or strip the
    // second as a byte order mark; as part of an article, both must come back.
    for (const QString &madde : {u"49"_s, u"12/A"_s, u"ek madde 3"_s, u"Geçici 1"_s, u"a%b?c#d&e"_s, u"!~*'()-_."_s,
                                 u"bozuk \uFFFD işaret"_s, u"\uFEFF"_s, u"\uFEFF49"_s}) {
        SCOPED_TRACE(madde.toStdString());
        const auto back = mevzuatBaglantisi(mevzuatAdresi(4857, madde));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->kanunNo, 4857);
        EXPECT_EQ(back->madde, madde);
    }
    EXPECT_EQ(mevzuatAdresi(6098, u"49"_s), u"mevzuat:6098/49"_s);
    // A space becomes %20, not a plus, and a slash %2F, since a bare slash separates law from
    // article.
    EXPECT_EQ(uriBileseniKodla(u"a b/ç!~*'()"_s), u"a%20b%2F%C3%A7!~*'()"_s);
    // An address needs a non-negative law number and exactly one article. %C3 is half a two-byte
    // sequence and %ED%A0%80 encodes a lone surrogate, so neither is valid UTF-8.
    for (const QString &bad : {u"mevzuat:6098"_s, u"mevzuat:6098/49/1"_s, u"mevzuat:x/49"_s, u"mevzuat:-1/49"_s,
                              u"mevzuat:/49"_s, u"mevzuat:6098/%zz"_s, u"mevzuat:6098/%FF"_s,
                              u"mevzuat:6098/%C3"_s, u"mevzuat:6098/%ED%A0%80"_s, u"https://a.tr"_s, u""_s}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(mevzuatBaglantisi(bad));
    }
    EXPECT_FALSE(mevzuatBaglantisi(std::nullopt));
}

TEST(Atiflar, OnlyHttpAndHttpsAreWebAddresses)
{
    struct Case {
        QString address;
        bool web;
    };
    // The scheme matches in either case, and a scheme with no host after it is refused.
    const std::vector<Case> cases{
        {u"https://www.mevzuat.gov.tr/mevzuat?MevzuatNo=6098"_s, true},
        {u"http://example.tr/a"_s, true},
        {u"HTTPS://example.tr"_s, true},
        {u"file:///etc/passwd"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"mailto:a@b.tr"_s, false},
        {u"/cases/3"_s, false},
        {u"https://"_s, false},
        {u"ftp://x.tr/a"_s, false},
        {u""_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(webAdresiMi(c.address), c.web);
    }
}

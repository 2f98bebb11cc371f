/*
 * Checks how numbers are turned into Turkish words: cardinals, ordinals, digit strings, decimals,
 * fractions, clock times, Roman numerals and case endings. Some functions take a qint64, others
 * the digits as text, because leading zeros and runs too long for 64 bits can only be seen in the
 * text. The tables therefore concentrate on the borders where reading as one number gives way to
 * reading digit by digit.
 */
#include "app/features/ses/text/sayi_okuma.h"

#include "tests/ses/qstring_yazdir.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kovnel;
using namespace kovnel::ses;
using namespace Qt::StringLiterals;

namespace {

struct NumberCase { qint64 n; QString okunus; };

TEST(SayiyiYaz, CardinalsFromTheTable)
{
    // A thousands group of exactly one is plain "bin", while a million keeps its "bir": 1001000 is
    // "bir milyon bin", but 101000 is "yüz bir bin". Named groups reach up to 999 trillion; from
    // 1'000'000'000'000'000 on, the sixteen digits are read one by one, with "eksi" in front when
    // negative.
    const NumberCase durumlar[] = {
        {0, u"sıfır"_s},
        {7, u"yedi"_s},
        {10, u"on"_s},
        {100, u"yüz"_s},
        {101, u"yüz bir"_s},
        {110, u"yüz on"_s},
        {999, u"dokuz yüz doksan dokuz"_s},
        {1000, u"bin"_s},
        {1001, u"bin bir"_s},
        {1100, u"bin yüz"_s},
        {2024, u"iki bin yirmi dört"_s},
        {101000, u"yüz bir bin"_s},
        {101001, u"yüz bir bin bir"_s},
        {1000000, u"bir milyon"_s},
        {1001000, u"bir milyon bin"_s},
        {1234567, u"bir milyon iki yüz otuz dört bin beş yüz altmış yedi"_s},
        {2000000000, u"iki milyar"_s},
        {-5, u"eksi beş"_s},
        {-1000, u"eksi bin"_s},
        {999'999'999'999'999, u"dokuz yüz doksan dokuz trilyon dokuz yüz doksan dokuz milyar dokuz yüz doksan "
                              u"dokuz milyon dokuz yüz doksan dokuz bin dokuz yüz doksan dokuz"_s},
        {1'000'000'000'000'000, u"bir sıfır sıfır sıfır sıfır sıfır sıfır sıfır sıfır sıfır sıfır sıfır sıfır "
                                u"sıfır sıfır sıfır"_s},
        {-1'000'000'000'000'000, u"eksi bir sıfır sıfır sıfır sıfır sıfır sıfır sıfır sıfır sıfır sıfır sıfır "
                                 u"sıfır sıfır sıfır sıfır"_s},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.n);
        EXPECT_EQ(sayiyiYaz(d.n), d.okunus);
    }
}

TEST(SayiyiYaz, ExtremesOfSixtyFourBitsDoNotOverflow)
{
    EXPECT_EQ(sayiyiYaz(std::numeric_limits<qint64>::max()),
              u"dokuz iki iki üç üç yedi iki sıfır üç altı sekiz beş dört yedi yedi beş sekiz sıfır yedi"_s);
    // The lowest value has no positive counterpart in qint64, so plain negation would overflow;
    // the final "sekiz", against "yedi" for the maximum, shows that the exact digits are read.
    EXPECT_EQ(sayiyiYaz(std::numeric_limits<qint64>::min()),
              u"eksi dokuz iki iki üç üç yedi iki sıfır üç altı sekiz beş dört yedi yedi beş sekiz sıfır sekiz"_s);
}

TEST(SiraSayisi, OnlyTheLastWordChanges)
{
    // The ending follows the last word's vowels, as in "kırkıncı" and "yüzüncü", and "dört"
    // softens to "dördüncü". Words before the last, "eksi" included, stay as they are.
    const NumberCase durumlar[] = {
        {0, u"sıfırıncı"_s},     {1, u"birinci"_s},        {4, u"dördüncü"_s},
        {21, u"yirmi birinci"_s}, {40, u"kırkıncı"_s},      {60, u"altmışıncı"_s},
        {90, u"doksanıncı"_s},   {100, u"yüzüncü"_s},      {1000, u"bininci"_s},
        {2000, u"iki bininci"_s}, {1000000, u"bir milyonuncu"_s}, {3000000000, u"üç milyarıncı"_s},
        {-5, u"eksi beşinci"_s},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.n);
        EXPECT_EQ(siraSayisi(d.n), d.okunus);
    }
}

TEST(SayiOkuyuculari, DigitRunsDecimalsFractionsAndTimes)
{
    EXPECT_EQ(tamsayiOku(u"0"), u"sıfır"_s);
    // A leading zero makes the whole run read digit by digit, so that no zero is lost; a single
    // "0" is simply the number. Fifteen digits are still read as one number, sixteen are not.
    EXPECT_EQ(tamsayiOku(u"00"), u"sıfır sıfır"_s);
    EXPECT_EQ(tamsayiOku(u"007"), u"sıfır sıfır yedi"_s);
    EXPECT_EQ(tamsayiOku(u"123456789012345"),
              u"yüz yirmi üç trilyon dört yüz elli altı milyar yedi yüz seksen dokuz milyon on iki bin üç yüz kırk beş"_s);
    EXPECT_EQ(tamsayiOku(u"1234567890123456"),
              u"bir iki üç dört beş altı yedi sekiz dokuz sıfır bir iki üç dört beş altı"_s);

    // One or two decimals are read as a number, but a leading zero is spoken, so 05 is "sıfır
    // beş". Three decimals are read singly, even 100.
    EXPECT_EQ(ondalikOku(u"3", u"25"), u"üç virgül yirmi beş"_s);
    EXPECT_EQ(ondalikOku(u"3", u"05"), u"üç virgül sıfır beş"_s);
    EXPECT_EQ(ondalikOku(u"3", u"125"), u"üç virgül bir iki beş"_s);
    EXPECT_EQ(ondalikOku(u"3", u"100"), u"üç virgül bir sıfır sıfır"_s);
    EXPECT_EQ(ondalikOku(u"0", u"5"), u"sıfır virgül beş"_s);
    EXPECT_EQ(ondalikOku(u"12", u"50"), u"on iki virgül elli"_s);

    // One half and one quarter have names of their own. Otherwise the denominator comes first with
    // the locative ending, and nothing is reduced: 2/4 stays "dörtte iki".
    EXPECT_EQ(kesirOku(u"1", u"2"), u"yarım"_s);
    EXPECT_EQ(kesirOku(u"1", u"4"), u"çeyrek"_s);
    EXPECT_EQ(kesirOku(u"1", u"3"), u"üçte bir"_s);
    EXPECT_EQ(kesirOku(u"1", u"10"), u"onda bir"_s);
    EXPECT_EQ(kesirOku(u"2", u"4"), u"dörtte iki"_s);
    EXPECT_EQ(kesirOku(u"3", u"4"), u"dörtte üç"_s);
    EXPECT_EQ(kesirOku(u"5", u"8"), u"sekizde beş"_s);

    // Midnight has its own phrase, but only with zero minutes; 00:30 starts with "sıfır". Minutes
    // of 00 are left out elsewhere, and 05 is just "beş", unlike in decimals.
    EXPECT_EQ(saatiYaz(u"00", u"00"), u"gece yarısı"_s);
    EXPECT_EQ(saatiYaz(u"09", u"00"), u"dokuz"_s);
    EXPECT_EQ(saatiYaz(u"14", u"05"), u"on dört beş"_s);
    EXPECT_EQ(saatiYaz(u"00", u"30"), u"sıfır otuz"_s);
    EXPECT_EQ(saatiYaz(u"23", u"59"), u"yirmi üç elli dokuz"_s);
}

TEST(Romadan, GreedySumWithoutOrderCheck)
{
    struct D { QString yazi; int deger; };
    // Pairs such as IV and IX count as one value, so XIV is 10 + 4. Order is not checked, which
    // makes VX 5 + 10 = 15, and a letter outside I, V and X makes the whole result 0: XL is not
    // 10.
    const D durumlar[] = {{u"XIV"_s, 14}, {u"XXXIX"_s, 39}, {u"iv"_s, 4}, {QString(), 0},
                          {u"XL"_s, 0},   {u"IIII"_s, 4},   {u"VX"_s, 15}, {u"I"_s, 1}, {u"ABC"_s, 0}};
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.yazi.toStdString());
        EXPECT_EQ(romadan(d.yazi), d.deger);
    }
}

TEST(SayiEkleri, VowelHarmonyWithoutConsonantAlternation)
{
    struct D { QString kelime, yonelme, bulunma, tamlayan, ulestirme; };
    // After a vowel a joining consonant comes in ("ikiye", "ikinin", "ikişer"), and after a
    // voiceless consonant the locative has t. The stem never changes, so "dört" gives "dörte" here
    // although its ordinal softens.
    const D durumlar[] = {
        {u"üç"_s, u"üçe"_s, u"üçte"_s, u"üçün"_s, u"üçer"_s},
        {u"dört"_s, u"dörte"_s, u"dörtte"_s, u"dörtün"_s, u"dörter"_s},
        {u"iki"_s, u"ikiye"_s, u"ikide"_s, u"ikinin"_s, u"ikişer"_s},
        {u"altı"_s, u"altıya"_s, u"altıda"_s, u"altının"_s, u"altışar"_s},
        {u"on"_s, u"ona"_s, u"onda"_s, u"onun"_s, u"onar"_s},
        {u"beş"_s, u"beşe"_s, u"beşte"_s, u"beşin"_s, u"beşer"_s},
        {u"dokuz"_s, u"dokuza"_s, u"dokuzda"_s, u"dokuzun"_s, u"dokuzar"_s},
        {u"yirmi"_s, u"yirmiye"_s, u"yirmide"_s, u"yirminin"_s, u"yirmişer"_s},
        {u"kırk"_s, u"kırka"_s, u"kırkta"_s, u"kırkın"_s, u"kırkar"_s},
        {u"bin"_s, u"bine"_s, u"binde"_s, u"binin"_s, u"biner"_s},
        {u"yüz"_s, u"yüze"_s, u"yüzde"_s, u"yüzün"_s, u"yüzer"_s},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.kelime.toStdString());
        EXPECT_EQ(yonelme(d.kelime), d.yonelme);
        EXPECT_EQ(bulunmaHali(d.kelime), d.bulunma);
        EXPECT_EQ(tamlayan(d.kelime), d.tamlayan);
        EXPECT_EQ(ulestirme(d.kelime), d.ulestirme);
    }
}

TEST(SayiOkuyuculari, RunsTooLongForSixtyFourBitsAreReadDigitByDigit)
{
    // Twenty digits exceed qint64, so they are read singly and only the last one takes the ordinal
    // ending. Leading zeros do not count towards the limit: the long run ending in 12 is still "on
    // iki".
    const QString yirmi = u"12345678901234567890"_s;
    EXPECT_EQ(kardinalYazi(yirmi), rakamRakam(yirmi));
    EXPECT_EQ(siraYazi(yirmi), rakamRakam(yirmi.chopped(1)) + u" sıfırıncı"_s);
    EXPECT_EQ(kardinalYazi(u"0000000000000000000000012"), u"on iki"_s);
    EXPECT_EQ(siraYazi(u"0005"), u"beşinci"_s);
    // One above the largest qint64 gives no value, while the largest itself is still accepted.
    EXPECT_FALSE(tamsayiDegeri(u"9223372036854775808").has_value());
    EXPECT_EQ(tamsayiDegeri(u"9223372036854775807"), std::numeric_limits<qint64>::max());
}

} // namespace

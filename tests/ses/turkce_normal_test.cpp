/*
 * Pins down how Turkish text is turned into words that can be read aloud, by tables of inputs and
 * the exact output expected. Most tables run the whole of turkceNormallestir, so a row shows what
 * the passes do together, and a change in one pass can break rows in several tables. The units
 * table goes through birimGecisleri instead, which stops before the number passes and so leaves
 * digits in place. The letter-case helpers and the set of abbreviations are checked directly.
 */
#include "app/features/ses/text/turkce_normal.h"
#include "app/features/ses/text/turkce_normal_ic.h"

#include "tests/ses/tablo.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

TEST(TurkceHarf, DottedAndDotlessIFirst)
{
    EXPECT_EQ(turkceKucuk(u"ILIK İSTANBUL Çağ"_s), u"ılık istanbul çağ"_s);
    EXPECT_EQ(turkceKucuk(QString()), QString());
    EXPECT_EQ(turkceBuyukBas(u"ikinci"_s), u"İkinci"_s);
    EXPECT_EQ(turkceBuyukBas(u"ışık"_s), u"Işık"_s);
    // Only the first letter of the text changes; the second word keeps its small letter.
    EXPECT_EQ(turkceBuyukBas(u"şubat ayı"_s), u"Şubat ayı"_s);
    // Qt treats a null and an empty string as equal, so this shows that the result is empty, not
    // that it is null.
    EXPECT_EQ(turkceBuyukBas(QString()), QString());
}

TEST(TurkceNormallestir, WordsSymbolsAndSpacing)
{
    // Rows that are easy to break: an emoji goes together with the extra space it leaves, and the
    // space before a closing mark goes too. A suffix after an apostrophe is joined straight to the
    // word, so "5'in" becomes "beşin". "ANKARA" is brought down to "Ankara", but "XIV AB" stays in
    // capitals. Replacements are not capitalised, even at the start of the text, as "API" shows.
    // Several line breaks shrink to one, and those at the edges disappear.
    tabloyuSina({
        {QString(), QString()},
        {u"Harika 👍 iş !"_s, u"Harika iş!"_s},
        {u"Harika 👍 iş"_s, u"Harika iş"_s},
        {u"whatsapp mesajı"_s, u"Vatsap mesajı"_s},
        {u"WHATSAPP"_s, u"Vatsap"_s},
        {u"ANKARA ILIK İSTANBUL"_s, u"Ankara Ilık İstanbul"_s},
        {u"TBMM"_s, u"Türkiye Büyük Millet Meclisi"_s},
        {u"XIV AB"_s, u"XIV AB"_s},
        {u"Dr. Ali ve Prof. Veli"_s, u"Doktor Ali ve Profesör Veli"_s},
        {u"T.C. Ltd. Şti."_s, u"Türkiye Cumhuriyeti Limited Şirketi"_s},
        // The abbreviation pass has no word guards.
        {u"Kadrovs."_s, u"Kadrovesaire"_s},
        // ... but it is case-sensitive: "av." is not "Av.".
        {u"Kav."_s, u"Kav."_s},
        {u"API ve GPS"_s, u"uygulama programlama arayüzü ve küresel konumlandırma sistemi"_s},
        {u"Ankara'nın Ali'nin 5'in"_s, u"Ankaranın Alinin beşin"_s},
        {u"Ali'ye Ali’ye"_s, u"Aliye Aliye"_s},
        {u"A ... B…"_s, u"A. B."_s},
        {u"Ali&Veli"_s, u"Ali ve Veli"_s},
        {u"Ali & Veli"_s, u"Ali ve Veli"_s},
        {u"a & & b"_s, u"a ve ve b"_s},
        {u"<b>kalın</b> metin"_s, u"kalın metin"_s},
        {u"\"alıntı\" «söz» (not) _alt_ **yıldız** © | x"_s, u"alıntı söz not alt yıldız x"_s},
        {u"bir\n\n\nsatır  ,  iki"_s, u"bir\nsatır, iki"_s},
        {u"  \n kenar \n  "_s, u"kenar"_s},
    }, turkceNormallestir);
}

TEST(TurkceNormallestir, PhoneNumbersInGroups)
{
    // The groups depend on the length. Seven digits split 3-2-2, so 1234567 is 123, 45, 67; eight
    // split into pairs; ten split 3-3-2-2, so 0532123456 is 053, 212, 34, 56. A leading 0 stays
    // with the area code, and a leading 90 is read on its own. When the last two pairs are equal
    // they are read as one number: 45 45 becomes 4545, while 45 67 stays two. A pair such as 00 is
    // read digit by digit.
    tabloyuSina({
        {u"1234567"_s, u"yüz yirmi üç, kırk beş, altmış yedi"_s},
        {u"12500000"_s, u"on iki, elli, sıfır sıfır, sıfır sıfır"_s},
        {u"+90 532 123 45 67"_s, u"doksan, beş yüz otuz iki, yüz yirmi üç, kırk beş, altmış yedi"_s},
        {u"05321234567"_s, u"sıfır beş yüz otuz iki, yüz yirmi üç, kırk beş, altmış yedi"_s},
        {u"(0212) 555 12 34"_s, u"sıfır iki yüz on iki, beş yüz elli beş, on iki, otuz dört"_s},
        {u"0532 123 45 45"_s, u"sıfır beş yüz otuz iki, yüz yirmi üç, dört bin beş yüz kırk beş"_s},
        {u"905321234567"_s, u"doksan, beş yüz otuz iki, yüz yirmi üç, kırk beş, altmış yedi"_s},
        {u"5321234567"_s, u"beş yüz otuz iki, yüz yirmi üç, kırk beş, altmış yedi"_s},
        // Fewer than seven digits: left to the later passes.
        {u"+1 (23) 4"_s, u"artı bir yirmi üç dört"_s},
        // With separators it is a cardinal, not a phone number.
        {u"1.250.000"_s, u"bir milyon iki yüz elli bin"_s},
        // The tail of a decimal is not taken as a national number...
        {u"3,0532 123 45 67"_s, u"üç virgül sıfır beş üç iki yüz yirmi üç kırk beş altmış yedi"_s},
        {u"0532 123 45 67"_s, u"sıfır beş yüz otuz iki, yüz yirmi üç, kırk beş, altmış yedi"_s},
        // ... but a free-standing run of seven or more digits always is.
        {u"3,0532123456"_s, u"üç,sıfır elli üç, iki yüz on iki, otuz dört, elli altı"_s},
    }, turkceNormallestir);
}

// Passes 8 to 17 in their order, without the number passes that follow.
QString birimGecisleri(const QString &t)
{
    using namespace kovnel::ses::gecis;
    // The calls run from the inside out: birimBasinaPara first, paraKelimesi last. The order has
    // to stay the same as in turkceNormallestir, or this table would check a chain that the
    // program does not run.
    return paraKelimesi(yalinBirim(sayidanSonraBirim(paraSimgesi(birimBasinaOran(
        miktarBasina(hizBirimi(binde(yuzde(birimBasinaPara(t))))))))));
}

TEST(BirimGecisleri, UnitsMoneyAndRates)
{
    // In a rate the "per" part moves to the front: "50 TL/kg" becomes "kilogram başına 50 Türk
    // lirası". A currency sign moves behind its number, and the percent sign is read only when it
    // stands before it, so "18%" is unchanged. Letter case is ignored for "5 KG" but not for "100
    // mbps". Without a number, "kg" and "MB" are still written out, while single letters such as
    // "m" and "g", and words such as "bit", are left alone because they could be ordinary text.
    tabloyuSina({
        {u"50 TL/kg"_s, u"kilogram başına 50 Türk lirası"_s},
        {u"2,5 kg"_s, u"2,5 kilogram"_s},
        {u"%18"_s, u"yüzde 18"_s},
        {u"% 2,5"_s, u"yüzde 2,5"_s},
        {u"‰5"_s, u"binde 5"_s},
        {u"18%"_s, u"18%"_s},
        {u"100 Mbps"_s, u"saniyede 100 megabit"_s},
        {u"100 mbps"_s, u"100 mbps"_s},
        {u"90 km/h"_s, u"saatte 90 kilometre"_s},
        {u"90 km/sa"_s, u"saatte 90 kilometre"_s},
        {u"5 mL/dk"_s, u"dakikada 5 mililitre"_s},
        {u"3 kg/m³"_s, u"metreküp başına 3 kilogram"_s},
        {u"3 kg/m²"_s, u"metrekarede 3 kilogram"_s},
        {u"5 mg/10 mL"_s, u"10 mililitrede 5 miligram"_s},
        {u"$5"_s, u"5 Amerikan doları"_s},
        {u"$ 5"_s, u"5 Amerikan doları"_s},
        {u"₺1.500"_s, u"1.500 Türk lirası"_s},
        {u"€20 ve £3"_s, u"20 avro ve 3 İngiliz sterlini"_s},
        {u"5 KG"_s, u"5 kilogram"_s},
        {u"5 Ms"_s, u"5 milisaniye"_s},
        {u"5 MA"_s, u"5 miliamper"_s},
        {u"5 kWh"_s, u"5 kilovat saat"_s},
        {u"20 °C"_s, u"20 santigrat derece"_s},
        {u"kg ve MB"_s, u"kilogram ve megabayt"_s},
        {u"m g L W V A °C bit byte kişi"_s, u"m g L W V A °C bit byte kişi"_s},
        {u"TL"_s, u"Türk lirası"_s},
        {u"100 USD"_s, u"100 Amerikan doları"_s},
    }, birimGecisleri);
}

TEST(TurkceNormallestir, DatesTimesAndRanges)
{
    // Dates are not checked against the calendar: 31.02.2024 is read as written. 1.250.000 has
    // dots too but is a number. In a range of times, minutes of 00 are dropped, and the dotted
    // form gets "saat ... arasında" where the colon form does not. A range may also run downwards,
    // as 5-3 does.
    tabloyuSina({
        {u"15.03.2024"_s, u"on beş Mart iki bin yirmi dört"_s},
        {u"31.02.2024"_s, u"otuz bir Şubat iki bin yirmi dört"_s},
        {u"1.250.000"_s, u"bir milyon iki yüz elli bin"_s},
        {u"09:00-17:30"_s, u"dokuz ile on yedi otuz"_s},
        {u"14:05"_s, u"on dört beş"_s},
        {u"00:00"_s, u"gece yarısı"_s},
        {u"09.00-12.30"_s, u"saat dokuz ile saat on iki otuz arasında"_s},
        {u"5-10"_s, u"beş ile on"_s},
        {u"5-3"_s, u"beş ile üç"_s},
    }, turkceNormallestir);
}

TEST(TurkceNormallestir, OrdinalsAndRomanNumerals)
{
    // What stands around the number decides. At the start of a line "1." is a list item and gets a
    // comma, "birinci, Dilekçe"; inside a line "5. Kat" is a plain ordinal; before "Sok." the 5
    // stays a cardinal. Roman numerals go by value, XIX being 10 + 9, and after "Bölüm" or "Ek"
    // the order turns round, so "Bölüm IV" becomes "dördüncü bölüm".
    tabloyuSina({
        {u"3. madde"_s, u"üçüncü madde"_s},
        {u"bina 5. Kat"_s, u"bina beşinci Kat"_s},
        {u"1. Dilekçe hazırla"_s, u"birinci, Dilekçe hazırla"_s},
        {u"2) Tebligat"_s, u"ikinci, Tebligat"_s},
        {u"Yapılacaklar:\n1. Dilekçe\n  2. Tebligat"_s, u"Yapılacaklar:\nbirinci, Dilekçe\n ikinci, Tebligat"_s},
        {u"5'inci ve 5'nci"_s, u"beşinci ve beşinci"_s},
        {u"2'şer 10'er"_s, u"ikişer onar"_s},
        {u"XIX. yüzyıl"_s, u"on dokuzuncu yüzyıl"_s},
        {u"II. Dünya Savaşı"_s, u"İkinci Dünya Savaşı"_s},
        {u"Bölüm IV"_s, u"dördüncü bölüm"_s},
        {u"Ek I"_s, u"birinci ek"_s},
        {u"V. Yılmaz"_s, u"Beşinci Yılmaz"_s},
        {u"Adres: 5. Sok."_s, u"Adres: beş. Sokağı"_s},
        // The phone reader runs first and takes every free-standing run of seven or more digits,
        // so no ordinal pass here ever sees a run too long for 64 bits.
        {u"12345678901234567890. madde"_s,
         u"on iki, otuz dört, elli altı, yetmiş sekiz, doksan, on iki, otuz dört, elli altı, yetmiş sekiz, "
         u"doksan. madde"_s},
    }, turkceNormallestir);
}

TEST(TurkceNormallestir, SignsFractionsPowersAndDecimals)
{
    // A fraction names its denominator first, 3/4 being "dörtte üç", with 1/2 as a word of its
    // own. In 1.250,75 the dot groups thousands and the comma starts the decimals, but a comma
    // followed by a space is punctuation. Leading zeros are spoken, and a long run attached to a
    // letter is read digit by digit, not as a phone number.
    tabloyuSina({
        {u"-5"_s, u"eksi beş"_s},
        {u"+3"_s, u"artı üç"_s},
        {u"~40"_s, u"yaklaşık kırk"_s},
        {u"#12"_s, u"numara on iki"_s},
        {u"(-5)"_s, u"eksi beş"_s},
        {u"1/2 ve 3/4 ve 12/5"_s, u"yarım ve dörtte üç ve beşte on iki"_s},
        {u"3:1 oranında"_s, u"üçe bir oranında"_s},
        {u"2½"_s, u"iki buçuk"_s},
        {u"√9"_s, u"dokuzun karekökü"_s},
        {u"10²"_s, u"on üzeri iki"_s},
        {u"2¹"_s, u"iki¹"_s},
        {u"3,5"_s, u"üç virgül beş"_s},
        {u"3, 5"_s, u"üç, beş"_s},
        {u"1.250,75"_s, u"bin iki yüz elli virgül yetmiş beş"_s},
        {u"007"_s, u"sıfır sıfır yedi"_s},
        {u"a1234567890123456"_s, u"abir iki üç dört beş altı yedi sekiz dokuz sıfır bir iki üç dört beş altı"_s},
        {u"5+3"_s, u"beş artı üç"_s},
        {u"a=b"_s, u"a eşittir b"_s},
        {u"x≥y"_s, u"x büyük veya eşittir y"_s},
        {u"ve/veya"_s, u"ve/veya"_s},
        {u"∞"_s, u"sonsuz"_s},
        {u"%18 KDV"_s, u"yüzde on sekiz Kdv"_s},
        {u"2,5 kg"_s, u"iki virgül beş kilogram"_s},
    }, turkceNormallestir);
}

TEST(TurkceNormallestir, NoAsciiDigitSurvives)
{
    // One sentence mixes many number forms, so the passes also meet each other's output. The last
    // run has 20 digits, too many for a 64-bit integer, and the x attached to it keeps it from
    // standing free as a phone number would.
    const QString girdi = u"12.05.2023 tarihinde 3 kg/m² ile 14:30'da 1.234,56 TL, %15, 7/8, 10², "
                          u"√16, 2½, 5-8, 3'üncü, 4'er, #9, 00123 ve 98765432109876543210x."_s;
    const QString cikti = turkceNormallestir(girdi);
    // Only 0 to 9 are looked for: a superscript that stays, such as the one in "2¹", would not
    // fail here.
    for (const QChar c : cikti)
        EXPECT_FALSE(c >= u'0' && c <= u'9') << cikti.toStdString();
}

TEST(NormallestiricininKisaltmalari, HoldsEveryTableKey)
{
    const auto &k = normallestiricininKisaltmalari();
    // A sample from the different kinds of key: units, a counted word, currency, and abbreviations
    // of institutions and technical terms.
    for (const QString &s : {u"kWh"_s, u"m³"_s, u"kişi"_s, u"TL"_s, u"₺"_s, u"PTT"_s, u"TC"_s, u"AI"_s,
                             u"GPS"_s, u"TEİAŞ"_s, u"ATM"_s, u"SMS"_s, u"GB"_s})
        EXPECT_TRUE(k.contains(s)) << s.toStdString();
    // Two abbreviations that must stay out of the set; without them a lookup that accepts
    // everything would pass.
    EXPECT_FALSE(k.contains(u"CMR"_s));
    EXPECT_FALSE(k.contains(u"HD"_s));
}

} // namespace

/*
 * Checks the step that writes out Turkish legal shorthand in full: laws, courts, articles, file
 * numbers and unknown capital abbreviations. Each row pairs an input with the exact text expected
 * from hukukMetniniAc, and tabloyuSina takes the table together with the function. Plain numbers
 * mostly stay as digits here, while ordinals and article references already become words. The same
 * short form can mean different things, so the rows pin down which neighbours decide.
 */
#include "app/features/ses/text/okuma_metni.h"

#include "tests/ses/tablo.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

TEST(HukukMetniniAc, NumberedAndNamedLaws)
{
    // "K." becomes "Kanun" after "s." but "Kanunu" after a law's name. "SGK K." has to be taken as
    // a whole, since "SGK" alone is the institution and not the law.
    tabloyuSina({
        {u"6100 s. K."_s, u"6100 sayılı Kanun"_s},
        {u"6100 s.K., 2004 s. K.; bitti"_s, u"6100 sayılı Kanun, 2004 sayılı Kanun; bitti"_s},
        {u"4857 s. İş Kanunu"_s, u"4857 sayılı İş Kanunu"_s},
        {u"Tebligat K."_s, u"Tebligat Kanunu"_s},
        {u"İş Mahkemeleri K. ve İş K."_s, u"İş Mahkemeleri Kanunu ve İş Kanunu"_s},
        {u"Av. K."_s, u"Avukatlık Kanunu"_s},
        {u"E-İmza K."_s, u"Elektronik İmza Kanunu"_s},
        {u"SGK K."_s, u"Sosyal Sigortalar ve Genel Sağlık Sigortası Kanunu"_s},
        {u"SGK"_s, u"Sosyal Güvenlik Kurumu"_s},
    }, hukukMetniniAc);
}

TEST(HukukMetniniAc, AbbreviationsTakeTheirCaseSuffixAnew)
{
    // The written suffix fits the abbreviation as spoken, not the full name, so it is built again:
    // 'nın after TBK turns into "Kanununun", and 'da and 'ta after TKHK both give "Kanunda". The
    // apostrophe, straight or curly, disappears, and a suffix in capitals comes out in lower case.
    tabloyuSina({
        {u"TBK'nın"_s, u"Türk Borçlar Kanununun"_s},
        {u"TCK'ya"_s, u"Türk Ceza Kanununa"_s},
        {u"HMK'daki"_s, u"Hukuk Muhakemeleri Kanunundaki"_s},
        {u"AYM'nin"_s, u"Anayasa Mahkemesinin"_s},
        {u"RG'de"_s, u"Resmî Gazetede"_s},
        {u"KDV'yi"_s, u"katma değer vergisini"_s},
        {u"TMK'yla"_s, u"Türk Medenî Kanunuyla"_s},
        {u"TKHK'da"_s, u"Tüketicinin Korunması Hakkında Kanunda"_s},
        {u"TBK'ca"_s, u"Türk Borçlar Kanunuca"_s},
        {u"TTK'NIN"_s, u"Türk Ticaret Kanununun"_s},
        {u"TCK’dan"_s, u"Türk Ceza Kanunundan"_s},
        {u"USD'nin"_s, u"Amerikan dolarının"_s},
        {u"AB'ye"_s, u"Avrupa Birliğine"_s},
        {u"EUR'yu"_s, u"avroyu"_s},
        {u"KVKK'ya göre"_s, u"Kişisel Verilerin Korunması Kanununa göre"_s},
        {u"TKHK'ta"_s, u"Tüketicinin Korunması Hakkında Kanunda"_s},
        {u"HD"_s, u"Hukuk Dairesi"_s},
        // A key inside a longer word stays for the spelling pass.
        {u"HDD"_s, u"he de de"_s},
        {u"SPKn"_s, u"Sermaye Piyasası Kanunu"_s},
    }, hukukMetniniAc);
}

TEST(HukukMetniniAc, ArticleParagraphAndOrdinalReferences)
{
    // After the slash a number is a paragraph and a letter is part of the article's name: 17/2
    // ends in "ikinci fıkra", while 12/B spells the letter and ends in "maddesi".
    tabloyuSina({
        {u"m. 5"_s, u"beşinci madde"_s},
        {u"md. 17/2"_s, u"on yedinci madde ikinci fıkra"_s},
        {u"m. 5/A"_s, u"beş a maddesi"_s},
        {u"md. 12/B"_s, u"on iki be maddesi"_s},
        {u"md.12 / Ğ"_s, u"on iki yumuşak ge maddesi"_s},
        {u"f. 3"_s, u"üçüncü fıkra"_s},
        {u"3. Asliye Hukuk Mahkemesi"_s, u"üçüncü Asliye Hukuk Mahkemesi"_s},
        {u"2. celsede"_s, u"ikinci celsede"_s},
        // heads written with a capital dotted I, or all in capitals
        {u"12. İcra Dairesi"_s, u"on ikinci İcra Dairesi"_s},
        {u"3. İş Mahkemesi"_s, u"üçüncü İş Mahkemesi"_s},
        {u"3. İdare Mahkemesi"_s, u"üçüncü İdare Mahkemesi"_s},
        {u"4. ICRA DAİRESİ"_s, u"dördüncü ICRA DAİRESİ"_s},
        {u"5. İŞ MAHKEMESİ"_s, u"beşinci İŞ MAHKEMESİ"_s},
        {u"6. SULH CEZA"_s, u"altıncı SULH CEZA"_s},
        {u"7. SINIF"_s, u"yedinci SINIF"_s},
        // Too long for 64 bits: digit by digit, the last digit as an ordinal.
        {u"md. 12345678901234567890"_s,
         u"bir iki üç dört beş altı yedi sekiz dokuz sıfır bir iki üç dört beş altı yedi sekiz dokuz sıfırıncı madde"_s},
    }, hukukMetniniAc);
}

TEST(HukukMetniniAc, FileNumbersDatesAndDashes)
{
    // Here "K." means "karar" because it follows a file number. A slash is read as "bölü" unless
    // the whole is a date, which only gets dots, and a dash turns into a comma only with spaces
    // around it.
    tabloyuSina({
        {u"Yargıtay 3. HD, 2023/145 E., 2024/12 K."_s,
         u"Yargıtay üçüncü Hukuk Dairesi, 2023 bölü 145 esas, 2024 bölü 12 karar"_s},
        {u"E: 2023/145"_s, u"esas 2023 bölü 145"_s},
        {u"K.: 2024/12"_s, u"karar 2024 bölü 12"_s},
        {u"15/03/2024"_s, u"15.03.2024"_s},
        {u"2023/145"_s, u"2023 bölü 145"_s},
        {u"Karar — kesin"_s, u"Karar, kesin"_s},
        {u"Karar–kesin"_s, u"Karar–kesin"_s},
    }, hukukMetniniAc);
}

TEST(HukukMetniniAc, ConsonantOnlyCapitalsAreSpelled)
{
    // Having no vowel is not enough to be spelled out: the units and institutions in the third row
    // stay, and so do WWF and the seven-letter run.
    tabloyuSina({
        {u"CMR"_s, u"ce me re"_s},
        {u"MM"_s, u"me me"_s},
        {u"TL GB PTT SMS TBMM"_s, u"TL GB PTT SMS TBMM"_s},
        {u"NATO"_s, u"NATO"_s},
        {u"WWF"_s, u"WWF"_s},
        {u"BCDFGHJ"_s, u"BCDFGHJ"_s},
    }, hukukMetniniAc);
}

} // namespace

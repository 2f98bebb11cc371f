/*
 * Checks the path from a Markdown answer to the pieces a voice reads aloud. The first tests take
 * the steps one by one: stripping Markdown, fitting text to the voice's alphabet, cutting
 * sentences, adding the lead-in and closing with a mark. The later ones run okumaCumleleri, whose
 * results also show legal terms and numbers written out. Each resulting ReadingSentence carries
 * its text and a number, bitisSonrasi, that depends on how short the sentence is. Expansion has to
 * come before cutting, because the full stops of abbreviations would otherwise look like sentence
 * ends.
 */
#include "app/features/ses/text/okuma_metni.h"

#include "tests/ses/tablo.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Drops bitisSonrasi for the tests that only compare wording.
QStringList metinler(const QList<ReadingSentence> &cumleler)
{
    QStringList s;
    for (const auto &c : cumleler)
        s << c.metin;
    return s;
}

TEST(MarkdowndanDuzMetne, KeepsTheReadableTextOfEachLine)
{
    // Every line with text ends up with a closing mark, so headings, list items and table rows
    // become sentences of their own; "Soru mu?" already has one and gets no second. Table rules,
    // fences and separators vanish, but code inside a fence is kept. Only one marker is taken off
    // the front of a line, so "> # Başlık" keeps its "#", and an unfinished link stays as written.
    tabloyuSina({
        {u"## Özet\n- **Süre**: 2 gün"_s, u"Özet.\nSüre: 2 gün."_s},
        {u"| Ad | Tarih |\n|---|---|\n| Ali | 5 |"_s, u"Ad, Tarih.\nAli, 5."_s},
        {u"|:--|--:|"_s, QString()},
        {u"[karar metni](adres)"_s, u"karar metni."_s},
        {u"Bkz. ![mahkeme binası](resim.png) ve [a](b) [c](d)"_s, u"Bkz. mahkeme binası ve a c."_s},
        {u"[yarım bağlantı] (değil) ve [x](açık"_s, u"[yarım bağlantı] (değil) ve [x](açık."_s},
        {u"> # Başlık"_s, u"# Başlık."_s},
        {u"```cpp\nkod satırı\n```"_s, u"kod satırı."_s},
        {u"---\n***\n___\n"_s, QString()},
        {u"`kod` ve _tek_ ve *italik* ve __kalın__ ve ***ikisi***"_s,
         u"kod ve _tek_ ve italik ve kalın ve ikisi."_s},
        {u"  Soru mu?  \r\n\n\nTamam"_s, u"Soru mu?\nTamam."_s},
        {u"• madde imi"_s, u"madde imi."_s},
    }, markdowndanDuzMetne);
}

TEST(AlfabeyeUydur, OnlyTheVoiceAlphabetRemains)
{
    // Letters outside the Turkish alphabet are replaced by sound, so "xq" gives "ks" plus "k".
    // Dropped signs must not leave gaps: spaces are collapsed and removed before a comma or an
    // exclamation mark, while a digit inside a word gains spaces on both sides.
    tabloyuSina({
        {u"ve/veya"_s, u"ve veya"_s},
        {u"3"_s, u"üç"_s},
        {u"a3b"_s, u"a üç b"_s},
        {u"Wi-Fi xq"_s, u"Vi-Fi ksk"_s},
        {u"ali@ornek.com"_s, u"ali et ornek.com"_s},
        {u"«söz» (not) 👍 … ¹"_s, u"söz not"_s},
        {u"a   ,  b\t\n!"_s, u"a, b!"_s},
        {u"ÂÎÛ âîû ĞÜŞİÖÇ ğüşıöç ▁"_s, u"ÂÎÛ âîû ĞÜŞİÖÇ ğüşıöç ▁"_s},
        {u"[\"x'\"]"_s, u"[\"ks'\"]"_s},
    }, alfabeyeUydur);
}

TEST(CumlelereBol, CutsAtSentenceEndsButNotAfterInitials)
{
    EXPECT_EQ(cumlelereBol(u"Bugün hava güzel. Yarın yağmur var."_s),
              (QStringList{u"Bugün hava güzel."_s, u"Yarın yağmur var."_s}));
    // A single capital before the full stop is taken as an initial, so the cut comes only after
    // "geldi."
    EXPECT_EQ(cumlelereBol(u"Avukat A. Yılmaz geldi. Sonra gitti."_s),
              (QStringList{u"Avukat A. Yılmaz geldi."_s, u"Sonra gitti."_s}));
    EXPECT_EQ(cumlelereBol(u"A. B. Can geldi"_s), (QStringList{u"A. B. Can geldi"_s}));
    EXPECT_EQ(cumlelereBol(u"Ne? Evet! Tamam… Son"_s),
              (QStringList{u"Ne?"_s, u"Evet!"_s, u"Tamam…"_s, u"Son"_s}));
    // A full stop after a capital that ends a longer word is a sentence end.
    EXPECT_EQ(cumlelereBol(u"Bunu yapan KURUM. Sonra"_s), (QStringList{u"Bunu yapan KURUM."_s, u"Sonra"_s}));
    // No white space after the mark: no cut (decimals, addresses).
    EXPECT_EQ(cumlelereBol(u"ornek.com ve 3.5"_s), (QStringList{u"ornek.com ve 3.5"_s}));
    EXPECT_TRUE(cumlelereBol(u"  "_s).isEmpty());
}

TEST(IlkKelimeyiKoru, LeadInCommaAndLowerCaseFirstLetter)
{
    tabloyuSina({
        {u"Merhaba dünya."_s, u", merhaba dünya."_s},
        {u"İstanbul'a gitti"_s, u", istanbul'a gitti"_s},
        {u"IRMAK"_s, u", ıRMAK"_s},
        {u"\"Alıntı\" dedi"_s, u"\", alıntı\" dedi"_s},
        {u"«(Söz"_s, u"«(, söz"_s},
        {u", zaten"_s, u", zaten"_s},
        {u"on\nsatır"_s, u", on\nsatır"_s},
    }, ilkKelimeyiKoru);
}

TEST(SonNoktalama, EndsEveryPieceWithAMark)
{
    // Weak marks at the end are replaced rather than followed by a full stop, even inside a
    // closing quote: evet," becomes evet." with the quote still last. Text without a word, such as
    // the last row, is left alone.
    tabloyuSina({
        {u"Sonuç:"_s, u"Sonuç."_s},
        {u"Bitti]"_s, u"Bitti]."_s},
        {u"Ne dersin?"_s, u"Ne dersin?"_s},
        {u"Tamam"_s, u"Tamam."_s},
        {u"Dedi ki: \"evet,\""_s, u"Dedi ki: \"evet.\""_s},
        {u"liste ;, - "_s, u"liste."_s},
        {u"bir\r\niki  üç"_s, u"bir iki üç."_s},
        {u"\")"_s, u"\")"_s},
    }, sonNoktalama);
}

TEST(OkumaCumleleri, ShortSentencesGetTheLongerTail)
{
    const auto c = okumaCumleleri(u"Bugün hava güzel. Yarın yağmur var. Yarın sabah erken gel."_s);
    ASSERT_EQ(c.size(), 3);
    // The number goes by words, not characters: three words give 5 and four give 3. "Yarın sabah
    // erken gel." and "müvekkil Ahmet Yılmaz." in the legal answer below are both 22 characters
    // long, yet get 3 and 5.
    EXPECT_EQ(c[0], (ReadingSentence{5, u", bugün hava güzel."_s}));
    EXPECT_EQ(c[1], (ReadingSentence{5, u", yarın yağmur var."_s}));
    EXPECT_EQ(c[2], (ReadingSentence{3, u", yarın sabah erken gel."_s}));
}

TEST(OkumaCumleleri, NothingToReadGivesAnEmptyList)
{
    // None of these holds a word or number to speak, so they must give no entry at all rather than
    // one made of the lead-in and a mark.
    for (const QString &s : {QString(), u"---\n```\n```\n***"_s, u"👍 🎉"_s, u"... - ; !"_s, u"| --- |"_s,
                             u"\n\n\t"_s}) {
        SCOPED_TRACE(s.toStdString());
        EXPECT_TRUE(okumaCumleleri(s).isEmpty());
    }
}

TEST(OkumaCumleleri, InitialAfterTheLawyerTitleStaysInOneSentence)
{
    EXPECT_EQ(metinler(okumaCumleleri(u"Av. A. Yılmaz geldi."_s)), (QStringList{u", avukat A. Yılmaz geldi."_s}));
}

TEST(OkumaCumleleri, CourtWithACapitalDottedIStaysInOneSentence)
{
    // "12." is followed by a space and a capital, just like a sentence end; it has to become "on
    // ikinci" before the text is cut.
    const QStringList c = metinler(okumaCumleleri(u"12. İcra Dairesi'nin dosyası kapandı."_s));
    ASSERT_EQ(c.size(), 1) << c.join(u'|').toStdString();
    EXPECT_TRUE(c[0].contains(u"on ikinci İcra Dairesinin"_s)) << c[0].toStdString();
}

TEST(OkumaCumleleri, LongSentencesAreCutAtCommasIntoPiecesOfAtMost200)
{
    QStringList kisimlar;
    for (int i = 0; i < 18; ++i)
        kisimlar << u"tarafların sunduğu belge incelendi"_s;
    // The sentence has 17 + 18 * 34 + 17 * 2 + 1 = 664 characters, so pieces of at most 200 need
    // several cuts.
    const QString cumle = u"Dosya kapsamında "_s + kisimlar.join(u", "_s) + u"."_s;
    ASSERT_GT(cumle.size(), 450);
    const auto c = okumaCumleleri(cumle);
    ASSERT_GE(c.size(), 3);
    QStringList kelimeler;
    for (const auto &p : c) {
        SCOPED_TRACE(p.metin.toStdString());
        EXPECT_LE(p.metin.size(), 200 + 2); // the lead-in ", " comes on top
        EXPECT_TRUE(p.metin.startsWith(u", "_s));
        EXPECT_TRUE(p.metin.endsWith(u"."_s));
        EXPECT_FALSE(p.metin.endsWith(u",."_s));
        EXPECT_EQ(p.bitisSonrasi, 3);
        // Takes off the lead-in and the full stop that replaced the comma at the cut, so that
        // joining with ", " can restore the sentence.
        kelimeler << p.metin.sliced(2).chopped(1);
    }
    // Nothing lost or doubled: the pieces joined again give the sentence (first letter lowered).
    EXPECT_EQ(kelimeler.join(u", "_s) + u'.', u"dosya kapsamında "_s + kisimlar.join(u", "_s) + u"."_s);
}

TEST(OkumaCumleleri, LongSentenceWithoutCommasStaysWhole)
{
    QStringList k;
    for (int i = 0; i < 60; ++i)
        k << u"uzun"_s;
    const auto c = okumaCumleleri(k.join(u' '));
    ASSERT_EQ(c.size(), 1);
    // 60 words of four letters, 59 spaces and the full stop make 300, plus 2 for the lead-in: over
    // the limit, but with no comma there is nowhere to cut.
    EXPECT_EQ(c[0].metin.size(), 2 + 60 * 5);
}

TEST(OkumaCumleleri, LegalAnswerInMarkdown)
{
    const QString girdi = uR"(## Değerlendirme

Müvekkil **Ahmet Yılmaz**, 15/03/2024 tarihli iş sözleşmesinin feshi üzerine TBK'nın 417. maddesi ve 4857 s. İş Kanunu'nun 18. maddesi uyarınca dava açmak istemektedir. Yargıtay 9. HD, 2023/145 E., 2024/12 K. sayılı kararında benzer bir olayda işçinin lehine karar vermiştir.

- Faiz oranı: %9
- Arabuluculuk: HUAK md. 3/2 gereği zorunludur.

Duruşma 12.05.2024 günü saat 09:30'da yapılacaktır; Av. A. Yılmaz hazır bulunacaktır.)"_s;
    // Length is measured after expansion: the sentence about the client has fewer than 170
    // characters as typed but passes 200 once its date, numbers and laws are written out. The next
    // one stays at 178 and is therefore not cut at its commas.
    const QList<ReadingSentence> beklenen = {
        {5, u", değerlendirme."_s},
        // Longer than 200 characters: cut after the comma; the long rest stays whole.
        {5, u", müvekkil Ahmet Yılmaz."_s},
        {3, u", on beş Mart iki bin yirmi dört tarihli iş sözleşmesinin feshi üzerine Türk Borçlar Kanununun "
            u"dört yüz on yedinci maddesi ve dört bin sekiz yüz elli yedi sayılı İş Kanununun on sekizinci maddesi "
            u"uyarınca dava açmak istemektedir."_s},
        {3, u", yargıtay dokuzuncu Hukuk Dairesi, iki bin yirmi üç bölü yüz kırk beş esas, iki bin yirmi dört "
            u"bölü on iki karar sayılı kararında benzer bir olayda işçinin lehine karar vermiştir."_s},
        {3, u", faiz oranı: yüzde dokuz."_s},
        {3, u", arabuluculuk: Hukuk Uyuşmazlıklarında Arabuluculuk Kanunu üçüncü madde ikinci fıkra gereği "
            u"zorunludur."_s},
        {3, u", duruşma on iki Mayıs iki bin yirmi dört günü saat dokuz otuzda yapılacaktır; Avukat A. Yılmaz "
            u"hazır bulunacaktır."_s},
    };
    EXPECT_EQ(okumaCumleleri(girdi), beklenen);
}

TEST(OkumaCumleleri, QuoteTableListAndContactLines)
{
    const QString girdi = uR"(> KVKK'ya aykırılık halinde [Kurul kararı](https://ornek.gov.tr/karar) uyarınca idari para cezası uygulanır.

| Dosya | Mahkeme |
|---|---|
| 2023/88 | İstanbul 3. Asliye Ticaret |

1. Dilekçe hazırlanacak.
2) HMK m. 119/1 kontrol edilecek.

Karar — kesin. Tel: 0212 555 12 34, e-posta: buro@ornek.com)"_s;
    // List numbers become ordinals set off by a comma, the link's address is dropped, and the
    // phone number is read group by group with commas as pauses. The dot in the mail address does
    // not end the sentence.
    const QStringList beklenen = {
        u", kişisel Verilerin Korunması Kanununa aykırılık halinde Kurul kararı uyarınca idari para cezası uygulanır."_s,
        u", dosya, Mahkeme."_s,
        u", iki bin yirmi üç bölü seksen sekiz, İstanbul üçüncü Asliye Ticaret."_s,
        u", birinci, Dilekçe hazırlanacak."_s,
        u", ikinci, Hukuk Muhakemeleri Kanunu yüz on dokuzuncu madde birinci fıkra kontrol edilecek."_s,
        u", karar, kesin."_s,
        u", telefon sıfır iki yüz on iki, beş yüz elli beş, on iki, otuz dört, e-posta: buro et ornek.com."_s,
    };
    EXPECT_EQ(metinler(okumaCumleleri(girdi)), beklenen);
}

TEST(OkumaCumleleri, TourCardWithEmojiAndAmounts)
{
    const QString girdi = u"👋 Hoş geldiniz! Bu ekranda 3 dosyanızı, 2.500 TL tutarındaki masrafları ve "
                          u"09:00-17:30 arasındaki duruşmaları görürsünüz."_s;
    // The dot in "2.500" groups thousands and is not a decimal sign, and the hyphen between two
    // times is read as "ile"; the full hour 09:00 loses its minutes.
    EXPECT_EQ(metinler(okumaCumleleri(girdi)),
              (QStringList{u", hoş geldiniz!"_s,
                           u", bu ekranda üç dosyanızı, iki bin beş yüz Türk lirası tutarındaki masrafları ve "
                           u"dokuz ile on yedi otuz arasındaki duruşmaları görürsünüz."_s}));
}

} // namespace

/*
 * Checks how the platform records are read from JSON and how their amounts, months and limits
 * become text. Each decoding test passes a literal through js to a record's fromJson and compares
 * the fields, or expects a DecodeError. Together they fix the line between input that is refused
 * and input that falls back to a default. The tests share no state, so their order does not
 * matter.
 */
#include "app/core/app_error.h"
#include "app/core/fmt.h"
#include "app/features/platform/platform_ekrani.h"
#include "app/features/platform/platform_records.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

Json js(const char *text) { return Json::parse(text); }

TEST(PlatformDecoding, IntegersRejectFractionsAndAmountsTakeAnyNumber)
{
    // The JSON type decides, not the value: 3.0 is whole yet refused as a count, while the integer
    // 3 is accepted as an amount. One bad field inside an office refuses the whole record.
    const struct {
        const char *json;
        bool ok;
    } cases[] = {
        {R"({"toplamIstek":3,"toplamUsd":3})", true},
        {R"({"toplamIstek":3.0})", false},
        {R"({"toplamIstek":"3"})", false},
        {R"({"toplamUsd":"3"})", false},
        {R"({"ofisler":[{"id":1,"istek":2.5}]})", false},
        {R"({"ofisler":[{"ad":"Büro"}]})", false}, // no id
        {R"({"ofisler":[{"id":1.0}]})", false},
        {R"({"ofisler":{}})", false},
        {R"({"ofisler":[{"id":1,"kullanicilar":[{"istek":1,"usd":0.5,"bugunUsd":null}]}]})", true},
        {R"({"ofisler":[{"id":1,"kendiSiniri":"evet"}]})", false},
        {R"([])", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        if (c.ok)
            EXPECT_NO_THROW(PlatformKullanim::fromJson(js(c.json)));
        else
            EXPECT_THROW(PlatformKullanim::fromJson(js(c.json)), DecodeError);
    }
}

TEST(PlatformDecoding, MissingKeysTakeTheirDefaults)
{
    // An explicit null and a missing key end the same way: aylikSinirUsd is null here,
    // kullaniciGunlukSinirUsd is absent, and both read as no value.
    const PlatformKullanim k = PlatformKullanim::fromJson(
        js(R"({"toplamUsd":3,"varsayilanAylikSinirUsd":40,"ofisler":[{"id":7,"aylikSinirUsd":null}]})"));
    EXPECT_EQ(k.toplamIstek, 0);
    EXPECT_DOUBLE_EQ(k.toplamUsd, 3.0);
    EXPECT_EQ(k.varsayilanAylikSinirUsd, 40.0);
    EXPECT_EQ(k.kullaniciGunlukSinirUsd, std::nullopt);
    ASSERT_EQ(k.ofisler.size(), 1u);
    EXPECT_EQ(k.ofisler[0].id, 7);
    EXPECT_EQ(k.ofisler[0].ad, QString());
    EXPECT_EQ(k.ofisler[0].aylikSinirUsd, std::nullopt);
    EXPECT_FALSE(k.ofisler[0].kendiSiniri);
    EXPECT_TRUE(k.ofisler[0].kullanicilar.empty());
    EXPECT_TRUE(PlatformKullanim::fromJson(js("{}")).ofisler.empty());
}

TEST(PlatformDecoding, DatesAreLenientAndAPendingClosingHasNone)
{
    const QDateTime y2000(QDate(2000, 1, 1), QTime(0, 0));
    const struct {
        const char *json;
        QDateTime created;
        std::optional<QDateTime> done;
    } cases[] = {
        {R"({"id":1,"createdAt":"","tamamlanmaAt":null})", y2000, std::nullopt},
        {R"({"id":1})", y2000, std::nullopt},
        {R"({"id":1,"createdAt":"dün","tamamlanmaAt":"bozuk"})", y2000, y2000},
        {R"({"id":1,"createdAt":"2025-03-04T09:30:00Z","tamamlanmaAt":"2025-03-05T00:00:00+03:00"})",
         QDateTime(QDate(2025, 3, 4), QTime(12, 30)), QDateTime(QDate(2025, 3, 5), QTime(0, 0))},
    };
    // Dates are compared as the text shown to the user. 09:30Z is expected as 12:30, so the test
    // relies on a local zone three hours ahead of UTC.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const PlatformBuroKapatma k = PlatformBuroKapatma::fromJson(js(c.json));
        EXPECT_EQ(Fmt::dateTime(k.createdAt), Fmt::dateTime(c.created));
        EXPECT_EQ(k.tamamlanmaAt.has_value(), c.done.has_value());
        // The line before has already failed if only one side has a date, so skipping here hides
        // nothing.
        if (k.tamamlanmaAt && c.done) {
            EXPECT_EQ(Fmt::dateTime(*k.tamamlanmaAt), Fmt::dateTime(*c.done));
        }
        // No row carries sonTarih, so each one must show the fallback date.
        EXPECT_EQ(Fmt::dateTime(k.sonTarih), Fmt::dateTime(y2000));
    }
    // Leniency covers only text: a number as the date, or a missing id, is still an error.
    EXPECT_THROW(PlatformBuroKapatma::fromJson(js(R"({"id":1,"createdAt":5})")), DecodeError);
    EXPECT_THROW(PlatformBuroKapatma::fromJson(js(R"({"ofisAdi":"X"})")), DecodeError);
}

TEST(PlatformDecoding, UnknownRolesAndKindsFallBack)
{
    const PlatformSohbetDetay d = PlatformSohbetDetay::fromJson(
        js(R"({"baslik":"B","mesajlar":[{"rol":"Bilinmeyen","icerik":"x"},{"icerik":"y"},{"rol":"Arac","arac":"ara"}]})"));
    // The size is asserted first because the lines below index the list.
    ASSERT_EQ(d.mesajlar.size(), 3u);
    EXPECT_EQ(d.mesajlar[0].rol, AiMessageRole::asistan);
    EXPECT_EQ(d.mesajlar[1].rol, AiMessageRole::asistan);
    EXPECT_EQ(d.mesajlar[2].rol, AiMessageRole::arac);
    EXPECT_EQ(d.mesajlar[2].arac, u"ara"_s);
    EXPECT_EQ(d.hesap, QString());
    EXPECT_EQ(PlatformSohbet::fromJson(js(R"({"id":4,"tur":"Yok"})")).tur, AiConversationKind::genel);
    EXPECT_EQ(PlatformSohbet::fromJson(js(R"({"id":4,"tur":"DerinArastirma"})")).tur, AiConversationKind::derinArastirma);
    EXPECT_THROW(PlatformSohbet::fromJson(js(R"({"baslik":"id yok"})")), DecodeError);
    EXPECT_THROW(PlatformSohbet::fromJson(js(R"({"id":4,"mesajSayisi":2.0})")), DecodeError);
}

TEST(PlatformFormats, AmountsMonthsAndTheLimitField)
{
    // Two decimals, a decimal comma and no thousands separator: 1234.567 gives 1234,57.
    EXPECT_EQ(platformUsd(12.5), u"12,50 $");
    EXPECT_EQ(platformUsd(1234.567), u"1234,57 $");
    EXPECT_EQ(platformUsd(0.004), u"0,00 $");
    EXPECT_EQ(platformMonthText(QDate(2025, 3, 1)), u"2025-03");
    EXPECT_EQ(platformMonthText(QDate(2024, 12, 1)), u"2024-12");
    // The amount alone does not fill the field; kendiSiniri must be set too. The text is rounded
    // to whole dollars with a half going up, so 12.5 gives 13 and 12.49 gives 12.
    PlatformOfis o;
    o.aylikSinirUsd = 12.5;
    EXPECT_EQ(sinirBaslangici(o), QString()); // follows the default
    o.kendiSiniri = true;
    EXPECT_EQ(sinirBaslangici(o), u"13");
    o.aylikSinirUsd = 12.49;
    EXPECT_EQ(sinirBaslangici(o), u"12");
    o.aylikSinirUsd.reset();
    EXPECT_EQ(sinirBaslangici(o), QString());
}

} // namespace

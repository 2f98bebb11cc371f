// Reading portal answers: the classification of every kind of answer (bad ones included),
// the rows inside wrappers, fields by any spelling, file keys, closed files and dates.

#include "app/features/courtsync/portal/uyap_yanit.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Checks how a portal answer becomes either data or one of three kinds of failure, and how rows
// and fields are then read from that data. The classify helper turns the exceptions of
// classifyAnswer into plain values, so that one table can hold good and bad answers side by side.
// Later tests feed parsed JSON straight to the row and field readers, without going through a
// portal answer. The tests share no changing state and can run in any order.
enum class Outcome { data, signIn, limit, error };

struct Classified {
    Outcome outcome;
    QString message; // the UyapHatasi text, or the data compactly dumped
};

// Handlers are tried from top to bottom, so a lost session and a reached limit get their own
// outcome before the general error is considered. These two carry no message. An exception of
// another type is not caught and fails the test.
Classified classify(const UyapYaniti &y, bool deneme)
{
    try {
        return {Outcome::data, QString::fromUtf8(dumpJson(uyap::classifyAnswer(y, deneme)))};
    } catch (const UyapOturumYok &) {
        return {Outcome::signIn, {}};
    } catch (const UyapSiniri &) {
        return {Outcome::limit, {}};
    } catch (const UyapHatasi &e) {
        return {Outcome::error, e.message()};
    }
}

// The defaults describe a good JSON answer, so a table row names just what differs. A nullopt
// stands for a result code or content type that was not sent at all, which is not the same as an
// empty text.
UyapYaniti answer(int status, QString body, std::optional<QString> rc = u"SUCCESS"_s,
                  std::optional<QString> type = u"application/json"_s)
{
    return {status, std::move(body), std::move(rc), std::move(type)};
}

const QString kUnexpected = u"UYAP beklenmeyen bir yanıt verdi; senkron durdu."_s;

TEST(UyapYanitTest, EveryAnswerKindIsClassified)
{
    struct Case {
        const char *name;
        UyapYaniti y;
        Classified later;             // any request but the sign-in probe
        Outcome probe;                // the sign-in probe
    };
    // The result code counts before the HTTP status: 404 with X1 is reported as X1, and 500 with a
    // session code means signing in again. The sign-in probe reads every error here as not signed
    // in, while data and the request limit stay what they are. An error text is preferred to
    // errorCode, which serves when error is null or absent.
    const Case cases[] = {
        {"rows", answer(200, u"[{\"a\":1}]"_s), {Outcome::data, u"[{\"a\":1}]"_s}, Outcome::data},
        {"empty list without a result code", answer(200, u"[]"_s, std::nullopt, std::nullopt), {Outcome::data, u"[]"_s}, Outcome::data},
        {"a bare number", answer(200, u"12"_s), {Outcome::data, u"12"_s}, Outcome::data},
        {"session lost code", answer(200, u"[]"_s, u"PRTL_GNL_10002"_s), {Outcome::signIn, {}}, Outcome::signIn},
        {"session lost code 2", answer(500, u""_s, u"PRTL_GNL_10000-2"_s), {Outcome::signIn, {}}, Outcome::signIn},
        {"401", answer(401, u"{}"_s, std::nullopt), {Outcome::signIn, {}}, Outcome::signIn},
        {"302", answer(302, u""_s, std::nullopt), {Outcome::signIn, {}}, Outcome::signIn},
        {"an HTML page", answer(200, u"<html><body>Giriş</body></html>"_s, std::nullopt, u"text/html; charset=UTF-8"_s),
         {Outcome::signIn, {}}, Outcome::signIn},
        {"request limit", answer(200, u"{}"_s, u"PRTL_GNL_1-1-3"_s), {Outcome::limit, {}}, Outcome::limit},
        {"HTTP error", answer(500, u"boom"_s, std::nullopt), {Outcome::error, u"UYAP uyarı verdi (HTTP 500); senkron durdu."_s}, Outcome::signIn},
        {"portal warning code", answer(200, u"[]"_s, u"PRTL_DSY_77"_s), {Outcome::error, u"UYAP uyarı verdi (PRTL_DSY_77); senkron durdu."_s}, Outcome::signIn},
        {"error code with a status", answer(404, u"[]"_s, u"X1"_s), {Outcome::error, u"UYAP uyarı verdi (X1); senkron durdu."_s}, Outcome::signIn},
        {"empty body", answer(200, u""_s), {Outcome::error, kUnexpected}, Outcome::signIn},
        {"truncated JSON", answer(200, u"[{\"dosyaId\": \"1\", \"birim"_s), {Outcome::error, kUnexpected}, Outcome::signIn},
        {"two values", answer(200, u"[] []"_s), {Outcome::error, kUnexpected}, Outcome::signIn},
        {"HTML without its content type", answer(200, u"<!DOCTYPE html><html></html>"_s), {Outcome::error, kUnexpected}, Outcome::signIn},
        {"error text", answer(200, u"{\"error\": \"Dosya bulunamadı\", \"errorCode\": \"E9\"}"_s),
         {Outcome::error, u"UYAP uyarı verdi: Dosya bulunamadı"_s}, Outcome::signIn},
        {"error null, code given", answer(200, u"{\"error\": null, \"errorCode\": \"E9\"}"_s),
         {Outcome::error, u"UYAP uyarı verdi: E9"_s}, Outcome::signIn},
        {"numeric error code", answer(200, u"{\"errorCode\": 4012}"_s), {Outcome::error, u"UYAP uyarı verdi: 4012"_s}, Outcome::signIn},
        {"object without error", answer(200, u"{\"data\": []}"_s), {Outcome::data, u"{\"data\":[]}"_s}, Outcome::data},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Classified later = classify(c.y, false);
        EXPECT_EQ(later.outcome, c.later.outcome);
        // For data the message is the compact dump, so this also checks the content; the blank in
        // the wrapper row's input is gone from the expected text.
        EXPECT_EQ(later.message, c.later.message);
        // The probe's message is not compared, as the table states just an outcome for it.
        EXPECT_EQ(classify(c.y, true).outcome, c.probe);
    }
}

TEST(UyapYanitTest, HugeAndDeeplyNestedAnswersEndCleanly)
{
    // 10 MB of rows is data...
    const QString row = u"{\"dosyaId\":\"123456\",\"birimAdi\":\"İstanbul 3. Asliye Hukuk Mahkemesi\",\"dosyaNo\":\"2025/100\"},"_s;
    // A row has 90 characters, so 10,485,760 / 90 + 1 gives 116,509 rows, above the 100,000
    // checked below.
    QString rows = u"["_s + row.repeated(int(10 * 1024 * 1024 / row.size()) + 1);
    // The last character is the comma after the final row; replacing it closes the array and keeps
    // the JSON valid.
    rows.back() = u']';
    const OrderedJson big = uyap::classifyAnswer(answer(200, rows), false);
    EXPECT_GT(uyap::satirlar(big).size(), 100'000u);

    // ...but a body nested ten million levels deep is refused, not walked on the stack.
    const QString deep = QString(10'000'000, u'[') + QString(10'000'000, u']');
    const Classified c = classify(answer(200, deep), false);
    EXPECT_EQ(c.outcome, Outcome::error);
    EXPECT_EQ(c.message, kUnexpected);
    // The limit itself is still allowed: exactly kMaxDepth nested arrays are data.
    const QString justDeepEnough = QString(uyap::kMaxDepth, u'[') + QString(uyap::kMaxDepth, u']');
    EXPECT_EQ(classify(answer(200, justDeepEnough), false).outcome, Outcome::data);
}

TEST(UyapYanitTest, RowsAreFoundInsideAnyWrapperInDocumentOrder)
{
    struct Case {
        const char *name;
        const char *json;
        const char *want; // the rows' "n" values
    };
    // An array is searched element by element, at any depth, and scalars in it are skipped. An
    // object is opened when a wrapper key holds an array; a text or null under such a key does not
    // count. In the case wanting 5, data holds an object, so the outer object is the row and the
    // inner n of 1 is not reached.
    const Case cases[] = {
        {"array", R"([{"n":1},{"n":2}])", "12"},
        {"rows wrapper", R"({"rows":[{"n":1}],"data":[{"n":9}]})", "1"},
        {"first array-valued wrapper key wins", R"({"rows":"yok","list":[{"n":3}],"items":[{"n":9}]})", "3"},
        {"nested wrappers and arrays", R"([{"data":[{"items":[[{"n":1}],{"n":2}]}]},{"n":3}])", "123"},
        {"a wrapper holding an object is itself the row", R"({"data":{"items":[{"n":1}]},"n":5})", "5"},
        {"a plain object is one row", R"({"n":7,"rows":null})", "7"},
        {"scalars are no rows", R"([1,"a",null,{"n":4}])", "4"},
        {"a scalar answer", R"("metin")", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Kept in a variable for the whole loop because satirlar hands back pointers and not
        // copies.
        const OrderedJson value = OrderedJson::parse(c.json);
        std::string got;
        // Joining the digits checks number and order of the rows at once; a row without n would
        // add a 0.
        for (const OrderedJson *row : uyap::satirlar(value))
            got += std::to_string(row->value("n", 0));
        EXPECT_EQ(got, c.want);
    }
}

TEST(UyapYanitTest, FieldsKeysAndStatuses)
{
    struct Case {
        const char *name;
        const char *row;
        std::optional<QString> metin; // of {"dosyaId", "id"}
        QString anahtar;
        bool kapali;
    };
    // Key names match regardless of case, and blank or null values give way to the next spelling.
    // The file key is the unit, a bar and the file number without blanks, so "2025 / 12 E."
    // becomes "2025/12E.". If there is no number it is built from year and sequence, as in 2024/7,
    // and with nothing at all "|/" remains.
    const Case cases[] = {
        {"plain texts", R"({"dosyaId":" 77 ","birimId":"B1","dosyaNo":"2025 / 12 E.","dosyaDurum":"Açık"})", u"77"_s,
         u"B1|2025/12E."_s, false},
        {"numbers become decimal text", R"({"DOSYAID":123456789,"birimId":42,"esasNo":2025.0})", u"123456789"_s, u"42|2025"_s, false},
        {"a fraction and a big float stay without exponent", R"({"dosyaid":1.25e2,"birimAdi":"X","dosyaNo":1e20})",
         u"125"_s, u"X|100000000000000000000"_s, false},
        {"blank and null values are passed over", R"({"dosyaId":"  ","DosyaId":null,"id":"9","yerelBirimAd":"Y"})",
         u"9"_s, u"Y|/"_s, false},
        {"year and sequence", R"({"birimId":"B","dosyaYil":"2024","dosyaSira":7,"durumAdi":"KAPALI"})", std::nullopt,
         u"B|2024/7"_s, true},
        {"objects and flags are no text", R"({"dosyaId":{"a":1},"id":true,"durum":"Kapanmış"})", std::nullopt, u"|/"_s, true},
        {"closed through a later key", R"({"dosyaDurum":"","dosyaDurumu":"Dosya kapatıldı"})", std::nullopt, u"|/"_s, false},
        {"closed in capitals", R"({"dosyaDurumu":"DOSYA KAPANDI"})", std::nullopt, u"|/"_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OrderedJson row = OrderedJson::parse(c.row);
        // The spellings are tried in the order given, so id counts only if dosyaId yields no text.
        // Objects and booleans yield none, which leaves nullopt.
        EXPECT_EQ(uyap::metin(row, {"dosyaId", "id"}), c.metin);
        // Unlike metin, this gives a text even if the row has none of the fields.
        EXPECT_EQ(uyap::anahtar(row), c.anahtar);
        EXPECT_EQ(uyap::kapaliMi(row), c.kapali);
    }
    // One date has a single-digit month and the other a single-digit day, so the leading zero is
    // checked in both places.
    EXPECT_EQ(uyap::gun(QDate(2025, 3, 15)), u"15.03.2025"_s);
    EXPECT_EQ(uyap::gun(QDate(2026, 11, 2)), u"02.11.2026"_s);
}

} // namespace

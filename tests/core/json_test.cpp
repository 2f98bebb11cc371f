/*
 * Checks how JSON text becomes typed values and dates, and how both are written back. Text passes
 * through parseJson, which applies size and depth limits, and a JsonReader then reads fields
 * without converting between types; a failure at either step is a DecodeError. Date parsing
 * reports failure with an empty optional instead. The date cases need the process to run with TZ
 * set to Europe/Istanbul, and the first conversion settles the local zone for those after it.
 */
#include "app/core/json.h"

#include <gtest/gtest.h>

using namespace kovnel;

namespace {

TEST(JsonReader, IntegersOnlyAsJsonIntegers)
{
    struct Case { const char *text; bool ok; qint64 value; };
    // A whole number has to be written as an integer: 12.0 and 1e2 are refused although their
    // values are whole. The largest qint64 passes, while 18446744073709551615 needs an unsigned
    // type and would become -1 in an unchecked cast.
    const Case cases[] = {
        {R"({"id": 12})", true, 12},
        {R"({"id": -3})", true, -3},
        {R"({"id": 12.0})", false, 0},
        {R"({"id": 1e2})", false, 0},
        {R"({"id": "12"})", false, 0},
        {R"({"id": true})", false, 0},
        {R"({"id": 18446744073709551615})", false, 0},
        {R"({"id": 9223372036854775807})", true, 9223372036854775807LL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const Json j = parseJson(QByteArray(c.text));
        JsonReader r(j, "Kayit");
        if (c.ok)
            EXPECT_EQ(r.requiredInt("id"), c.value);
        else
            EXPECT_THROW(r.requiredInt("id"), DecodeError);
    }
}

TEST(JsonReader, AbsentAndNullAreTheSameAndDefaultsApply)
{
    const Json j = parseJson(R"({"a": null, "f": false, "s": "x", "l": null})");
    JsonReader r(j, "Kayit");
    // "a" is present but null, "missing" is absent; both fall back to the default.
    EXPECT_EQ(r.intOr("a", 7), 7);
    EXPECT_EQ(r.intOr("missing", 0), 0);
    EXPECT_FALSE(r.optString("a").has_value());
    EXPECT_EQ(r.stringOr("s"), u"x");
    EXPECT_TRUE(r.flagOr("a", true));
    // A false that is present must win over the default, so the reader cannot treat false as
    // absent.
    EXPECT_FALSE(r.flagOr("f", true));
    EXPECT_TRUE(r.stringList("l").isEmpty());
    // Null counts as absent here too, and a required field has no default to fall back on.
    EXPECT_THROW(r.requiredString("a"), DecodeError);
}

TEST(JsonReader, FlagsAndTextsAreStrict)
{
    // Values of a neighbouring type are not converted: 1 and the quoted "true" are no flags, and 3
    // is no text.
    const Json j = parseJson(R"({"f": 1, "s": 3, "n": "true"})");
    JsonReader r(j, "Kayit");
    EXPECT_THROW(r.optFlag("f"), DecodeError);
    EXPECT_THROW(r.optString("s"), DecodeError);
    EXPECT_THROW(r.optFlag("n"), DecodeError);
}

TEST(JsonReader, ListsAreAllOrNothing)
{
    // Runs once per item; what it throws leaves list() as well, so a bad item fails the whole list
    // rather than shortening it.
    auto decode = [](const Json &o) { return JsonReader(o, "Oge").requiredInt("id"); };
    {
        const Json j = parseJson(R"({"items": [{"id": 1}, {"id": 2}]})");
        EXPECT_EQ(JsonReader(j, "Sayfa").list("items", decode), (std::vector<qint64>{1, 2}));
    }
    // Three ways to fail: an item that is no object, an item whose field has the wrong type, and a
    // value that is no list at all.
    for (const char *bad : {R"({"items": [{"id": 1}, "x"]})", R"({"items": [{"id": 1}, {"id": "2"}]})",
                            R"({"items": {"id": 1}})"}) {
        SCOPED_TRACE(bad);
        const Json j = parseJson(QByteArray(bad));
        EXPECT_THROW(JsonReader(j, "Sayfa").list("items", decode), DecodeError);
    }
    const Json strings = parseJson(R"({"p": ["a", 2]})");
    EXPECT_THROW(JsonReader(strings, "Kayit").stringList("p"), DecodeError);
}

TEST(JsonReader, NotAnObjectFails)
{
    for (const char *text : {"[]", "3", "\"x\"", "null"}) {
        SCOPED_TRACE(text);
        const Json j = parseJson(QByteArray(text));
        // The constructor itself throws, so a reader that exists holds an object.
        EXPECT_THROW(JsonReader(j, "Kayit"), DecodeError);
    }
}

TEST(Json, ParseRejectsBrokenText)
{
    // In order: nothing at all, an unclosed object, text after the value, bytes that are not
    // UTF-8, and a string in which a two-byte character is cut after its first byte.
    for (const char *text : {"", "{", "{\"a\":1} x", "\xff\xfe", "{\"a\":\"\xc3\"}"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parseJson(QByteArray(text)), DecodeError);
    }
}

TEST(Json, LimitsRefuseDeepOrLargeTextsBeforeTheyAreParsed)
{
    const auto nested = [](int depth) -> QByteArray { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    struct Case { const char *name; QByteArray text; JsonLimits limits; bool accepted; };
    const Case cases[] = {
        {"at the depth limit", nested(200), {}, true},
        {"one level deeper", nested(201), {}, false},
        {"objects and lists mixed", QByteArray(R"({"a":[{"b":[1]}]})"), {.maxDepth = 4}, true},
        {"mixed, one too deep", QByteArray(R"({"a":[{"b":[1]}]})"), {.maxDepth = 3}, false},
        {"brackets inside a text", "[\"" + QByteArray(500, '[') + "\"]", {.maxDepth = 2}, true},
        {"an escaped quote does not end the text", QByteArray(R"(["\"[[[[", 1])"), {.maxDepth = 2}, true},
        {"an escaped backslash does", QByteArray(R"(["\\", [[[1]]]])"), {.maxDepth = 3}, false},
        {"at the size limit", QByteArray("[1,2]"), {.maxBytes = 5}, true},
        {"one byte over", QByteArray("[1,22]"), {.maxBytes = 5}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The check is tested alone first; both parsers must then agree with it under the same
        // limits.
        EXPECT_EQ(withinJsonLimits(c.text, c.limits), c.accepted);
        if (c.accepted) {
            EXPECT_NO_THROW(parseJson(c.text, c.limits));
            EXPECT_NO_THROW(parseOrderedJson(c.text, c.limits));
            continue;
        }
        // Caught by hand because the contents matter: the message is the same whichever limit was
        // passed, and the detail must not be empty.
        try {
            parseJson(c.text, c.limits);
            ADD_FAILURE() << "parsed";
        } catch (const DecodeError &e) {
            EXPECT_EQ(e.message(), u"Sunucudan beklenmeyen bir yanıt geldi.");
            EXPECT_FALSE(e.detail().isEmpty());
        }
        EXPECT_THROW(parseOrderedJson(c.text, c.limits), DecodeError);
    }
    // 100,000 deep is refused by the default limits without a parse (and without a crash)
    EXPECT_THROW(parseJson(nested(100000)), DecodeError);
}

TEST(IsoDate, ParsesTheForms)
{
    // TZ is Europe/Istanbul (UTC+3, no summer time since 2016).
    struct Case { const char *text; const char *expectedLocal; };
    // The offset is taken off, then Istanbul's three hours are added: 09:30 at +01:00 is 08:30 UTC
    // and 11:30 local. Text without an offset is local already. A fraction is cut to milliseconds,
    // .123456 giving .123, and a date alone means midnight.
    const Case cases[] = {
        {"2025-03-01T09:30:00Z", "2025-03-01 12:30:00.000"},
        {"2025-03-01T09:30:00.123456Z", "2025-03-01 12:30:00.123"},
        {"2025-03-01T09:30:00+01:00", "2025-03-01 11:30:00.000"},
        {"2025-03-01T09:30:00-0200", "2025-03-01 14:30:00.000"},
        {"2025-03-01T09:30:00", "2025-03-01 09:30:00.000"},
        {"2025-03-01 09:30", "2025-03-01 09:30:00.000"},
        {"2025-03-01", "2025-03-01 00:00:00.000"},
        {"2025-03-01T09:30:00.5", "2025-03-01 09:30:00.500"},
        {"20250301T093000,25+0100", "2025-03-01 11:30:00.250"},
        {"20250301", "2025-03-01 00:00:00.000"},
        {"+002025-03-01T09:30 Z", "2025-03-01 12:30:00.000"},
        {"2025-03-01T09z", "2025-03-01 12:00:00.000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        auto d = parseIsoDateTime(QString::fromUtf8(c.text));
        ASSERT_TRUE(d.has_value());
        EXPECT_TRUE(d->timeZone() == localZone()); // in the local zone, looked up once
        EXPECT_EQ(d->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), QString::fromUtf8(c.expectedLocal));
    }
    // Nothing is repaired or rolled over: 30 February does not become 2 March, and a trailing
    // space or line break, a one-digit minute or digits of another script make the text invalid.
    for (const char *bad : {"", "2025-13-01", "2025-02-30", "dün", "2025-03-01T25:00:00Z", "2025-03-01T09:30:00+24:00",
                            "2025-03-01T", "2025-03-01\n", "2025-03-01T09:30:00.Z", "2025-03-01T09:3", "٢٠٢٥-03-01",
                            "2025-03-01T09:30:00+01:0", "2025-03-01T09:30:00 "}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseIsoDateTime(QString::fromUtf8(bad)).has_value());
    }
}

TEST(IsoDate, LocalTimeSkippedBySummerTimeIsStillAnInstant)
{
    // Istanbul moved its clocks from 03:00 to 04:00 on 29 March 2015; 03:30 did not exist there.
    const auto d = parseIsoDateTime(QStringLiteral("2015-03-29T03:30:00"));
    ASSERT_TRUE(d.has_value());
    ASSERT_TRUE(d->isValid());
    // 03:30 is read with the offset from before the change, UTC+2, which gives 01:30 UTC; at that
    // instant the clocks already show 04:30.
    EXPECT_EQ(d->toString(QStringLiteral("yyyy-MM-dd HH:mm")), u"2015-03-29 04:30");
    EXPECT_EQ(formatUtcIso(*d), u"2015-03-29T01:30:00.000Z");
    // The hour before the change is untouched.
    EXPECT_EQ(formatUtcIso(*parseIsoDateTime(QStringLiteral("2015-03-29T02:30:00"))), u"2015-03-29T00:30:00.000Z");
}

TEST(IsoDate, EveryDateReadCanBeWrittenAndReadAgain)
{
    // The first two are the ends of the range of years. The third crosses a day when written:
    // 09:30 at -23:59 is 09:29 UTC on 2 March.
    for (const char *text : {"999999-12-31T23:59:59Z", "-999999-01-01T00:00:00Z", "2025-03-01T09:30:00.123-23:59"}) {
        SCOPED_TRACE(text);
        const auto d = parseIsoDateTime(QString::fromUtf8(text));
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(parseIsoDateTime(formatUtcIso(*d)), d);
    }
    // In UTC these fall outside the years that can be written back.
    EXPECT_FALSE(parseIsoDateTime(QStringLiteral("999999-12-31T23:59:59-01:00")).has_value());
    // The offset moves this one back to 23:00 on 31 December of the year -1000000.
    EXPECT_FALSE(parseIsoDateTime(QStringLiteral("-999999-01-01T00:00:00+01:00")).has_value());
}

TEST(IsoDate, TheLocalZoneIsLookedUpOncePerRun)
{
    // Asking the system for its zone on every conversion made decoding slow on desktops; the
    // zone of the run's first conversion holds for the run, so a later change of TZ is not seen.
    const auto utc = QStringLiteral("2025-03-01T10:00:00Z");
    // Makes sure the zone has been looked up before TZ changes. As an ASSERT it also ends the test
    // before the environment is touched.
    ASSERT_EQ(parseIsoDateTime(utc)->time(), QTime(13, 0)); // Istanbul, as the tests run
    const QByteArray tz = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    const auto sonra = parseIsoDateTime(utc);
    const auto yerel = parseIsoDateTime(QStringLiteral("2025-03-01T13:00:00"));
    // Put back before the next ASSERT, which could otherwise leave the test with the changed zone
    // still set for later cases.
    qputenv("TZ", tz);
    ASSERT_TRUE(sonra && yerel);
    // A second look-up would give 05:00, New York being five hours behind UTC on that day.
    EXPECT_EQ(sonra->time(), QTime(13, 0));
    EXPECT_EQ(formatUtcIso(*yerel), u"2025-03-01T10:00:00.000Z");
}

TEST(IsoDate, WritesUtcWithMilliseconds)
{
    // Seven milliseconds show that the fraction is padded to three digits, .007 and not .7.
    const QDateTime local(QDate(2025, 3, 1), QTime(12, 30, 0, 7), Qt::LocalTime);
    EXPECT_EQ(formatUtcIso(local), u"2025-03-01T09:30:00.007Z");
    const auto back = parseIsoDateTime(formatUtcIso(local));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, local);
}

TEST(JsonWriter, KeepsKeyOrder)
{
    // Keys come out in the order they were inserted; a sorted object would put "a" first. The
    // empty optional is written as null instead of dropping its key, and İ stays a plain
    // character, not an escape.
    OrderedJson o;
    o["z"] = 1;
    o["a"] = toJsonValue(std::optional<QString>());
    o["m"] = toJsonValue(QStringLiteral("İş"));
    EXPECT_EQ(dumpJson(o), QByteArray(R"({"z":1,"a":null,"m":"İş"})"));
}

} // namespace

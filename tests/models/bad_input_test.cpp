// Hostile answers end in a DecodeError, never in a crash or another exception.

#include "app/core/json.h"
#include "app/data/models/case_records.h"
#include "app/data/models/paged.h"
#include "app/data/models/work_records.h"

#include <gtest/gtest.h>

#include <string>

using namespace kovnel;

namespace {

// nested(2, "1") gives "[[1]]". At the depth of 100,000 used below, a parser or decoder that
// recursed once per bracket without a limit could exhaust the stack.
std::string nested(int depth, const std::string &inner)
{
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

// A control character inside a text must be escaped.
constexpr char kRawNul[] = "{\"items\": [{\"id\": 1, \"title\": \"a\0b\"}]}";

// Parsing and decoding sit in one expression, so it does not matter which of the two refuses a
// text, as long as what it throws is a DecodeError.
TEST(BadInput, AlwaysADecodeError)
{
    const std::string deep = nested(100000, "1");
    const std::string cases[] = {
        deep,
        R"({"items": )" + deep + "}",
        R"({"items": [{"id": 1, "title": )" + deep + "}]}",
        R"({"items": [{"id": 1e400}]})",
        R"({"items": [{"id": 123456789012345678901234567890}]})",
        R"({"items": [{"id": -9223372036854775809}]})",
        R"({"items": [{"id": 1, "openedAt": "99999999-01-01"}]})",
        R"({"items": [{"id": 1, "openedAt": "999999-12-31T23:59:59-01:00"}]})",
        R"({"items": [{"id": 1, "title": "\ud800"}]})",
        "{\"items\": [{\"id\": 1, \"title\": \"\xc3\x28\"}]}",
        std::string(kRawNul, sizeof kRawNul - 1),
        R"({"items": [{"id": 1}], "items": 5})",
        "",
        "\xef\xbb\xbf",
    };
    for (const auto &text : cases) {
        // Cut to 80 characters, or a failing deep case would print 200,001 of them.
        SCOPED_TRACE(text.substr(0, 80));
        EXPECT_THROW(Paged<CaseListItem>::fromJson(parseJson(QByteArray::fromStdString(text))), DecodeError);
    }
}

TEST(BadInput, ExtremeButValidValuesDecode)
{
    const auto row = Paged<CaseListItem>::fromJson(parseJson(QByteArrayLiteral(
        R"({"items": [{"id": 9223372036854775807, "title": "\u0130\u015f \ud83d\ude00", "openedAt": "-9999-01-01T00:00:00Z",)"
        R"( "openWorkCount": -5, "nextHearingAt": "999999-12-31T23:59:59.999+23:59"}]})")));
    ASSERT_EQ(row.items.size(), 1u);
    EXPECT_EQ(row.items[0].id, 9223372036854775807LL);
    EXPECT_EQ(row.items[0].title, QString::fromUtf8("İş 😀"));
    EXPECT_TRUE(row.items[0].openedAt.isValid());
    // A negative count is kept as sent, not raised to zero.
    EXPECT_EQ(row.items[0].openWorkCount, -5);
    ASSERT_TRUE(row.items[0].nextHearingAt);
    EXPECT_TRUE(row.items[0].nextHearingAt->isValid());
}

} // namespace

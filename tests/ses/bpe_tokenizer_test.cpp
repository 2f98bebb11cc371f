#include "app/core/app_error.h"
#include "app/features/ses/speech/bpe_tokenizer.h"
#include "tests/ses/qstring_yazdir.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

const QString W = QString(QChar(0x2581));

} // namespace

TEST(BpeTokenizer, MergesByTheJoinedPieceScoreLeftmostFirst)
{
    struct Case {
        const char *name;
        QList<std::pair<QString, double>> vocab;
        QString text;
        QList<int> ids;
    };
    const QList<std::pair<QString, double>> markerLetter = {
        {u"<unk>"_s, 0}, {u"x"_s, 0}, {u"y"_s, 0}, {u"z"_s, 0}, {u"q"_s, 0}, {W, 0}, {u"r"_s, 0}, {u"a"_s, 0}};
    auto with = [](QList<std::pair<QString, double>> v, QList<std::pair<QString, double>> more) {
        v += more;
        return v;
    };
    const Case cases[] = {
        {"empty", markerLetter, u""_s, {}},
        {"blank", markerLetter, u"  \t\n "_s, {}},
        {"joined entry wins", with(markerLetter, {{u"x"_s, 0}, {W + u"a"_s, -1.0}}), u"a"_s, {9}},
        {"no joined entry", markerLetter, u"a"_s, {5, 7}},
        // "ab" and "bc" score the same: the leftmost pair merges, "c" stays alone.
        {"leftmost tie",
         {{W, 0}, {u"a"_s, 0}, {u"b"_s, 0}, {u"c"_s, 0}, {u"ab"_s, -1}, {u"bc"_s, -1}},
         u"abc"_s,
         {0, 4, 3}},
        // Only the joined piece's score counts, not the parts'.
        {"higher pair first",
         {{W, 0}, {u"a"_s, 0}, {u"b"_s, 0}, {u"c"_s, 0}, {u"ab"_s, -2}, {u"bc"_s, -1}},
         u"abc"_s,
         {0, 1, 5}},
        {"unknown character is 0", markerLetter, u"aç"_s, {5, 7, 0}},
        {"white space runs collapse",
         {{W, 0}, {u"a"_s, 0}, {u"b"_s, 0}},
         u" a \n\t  b "_s,
         {0, 1, 0, 2}},
        // A later duplicate takes its own position as the id.
        {"duplicate later wins", {{W, 0}, {u"a"_s, 0}, {u"b"_s, 0}, {u"a"_s, 0}}, u"a"_s, {0, 3}},
        {"surrogate pair is one piece", {{W, 0}, {u"😀"_s, 0}}, u"😀"_s, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BpeTokenizer(c.vocab).kodla(c.text), c.ids);
    }
}

TEST(BpeTokenizer, ReadsTheFileAndRefusesAWrongShape)
{
    const QByteArray good = R"([["<unk>", 0], ["▁", 0], ["a", 0], ["▁a", -1.5, "extra"]])";
    EXPECT_EQ(BpeTokenizer::json(good).kodla(u"a a"_s), (QList<int>{3, 3}));

    const char *bad[] = {
        R"({"a": 1})",          // object at the top
        R"([["a", "1"]])",      // score is a string
        R"([["a"]])",           // no score
        R"([[1, 2]])",          // piece is not a string
        R"([["a", 1],)",        // not JSON
        "",
    };
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        EXPECT_THROW(BpeTokenizer::json(QByteArray(b)), AppError);
    }
}

/*
 * Gives the answer view malformed, deeply nested and megabyte-long texts and checks that it
 * finishes, shows HTML as text, styles headings evenly and cuts long answers at a sensible place.
 * The tests build an AiMarkdown from a string, or grow one with showPrefix(), and read the
 * resulting document back. In each test the ProviderContainer is declared before the views that
 * use it, so it outlives them. Helpers build the large inputs by repeating a piece of text.
 */
#include "app/features/ai/ai_markdown.h"
#include "app/features/ai/atiflar.h"
#include "tests/support/printers.h"
#include "tests/support/thread_cpu_time.h"

#include <QTextBlock>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Rendering must end, and in reasonable time, whatever the answer holds. (The limits tell
// seconds from minutes; they are no budget.)
void rendersWithin(const QString &text, const std::vector<AiAtif> &atiflar, int ms, const char *what)
{
    SCOPED_TRACE(what);
    ProviderContainer container;
    // The clock starts before the view is built and is read after heightForWidth(), so the time
    // covers both taking in the text and laying it out.
    const qint64 start = threadCpuMs();
    AiMarkdown md(container, text, atiflar);
    md.resize(800, 400);
    (void)md.heightForWidth(800);
    EXPECT_LT(threadCpuMs() - start, ms);
}

} // namespace

TEST(AiMarkdownBadInput, DeepNestingHugeTextsAndBrokenSpans)
{
    QString nested;
    // Each level is indented two spaces more than the one above, which makes it a child in
    // Markdown. The indents add up to almost 100 million characters, so this is also a very long
    // text.
    for (int i = 0; i < 10000; ++i)
        nested += QString(qsizetype(i) * 2, u' ') + u"- seviye "_s + QString::number(i) + u'\n';
    rendersWithin(nested, {}, 20000, "10,000 nested list levels");

    QString quotes = QString(10000, u'>') + u" derin alıntı"_s;
    rendersWithin(quotes, {}, 20000, "10,000 nested quotes");

    QString big;
    while (big.size() < 2 * 1024 * 1024)
        big += u"Kiracı, TBK m. 344 uyarınca artışın aşan kısmını geri isteyebilir. "_s;
    rendersWithin(big, {}, 20000, "a 2 MB answer");

    // Five starts by five lengths give 25 spans, and only 0 + 4 and 3 + 4 fit the 10 characters.
    // They overlap, and the one from 3 is linked, which is why the expected text has "a me" in
    // brackets.
    std::vector<AiAtif> broken;
    for (qint64 start : {std::numeric_limits<qint64>::min(), qint64(-5), qint64(0), qint64(3), std::numeric_limits<qint64>::max()})
        for (qint64 length : {std::numeric_limits<qint64>::min(), qint64(-1), qint64(0), qint64(4), std::numeric_limits<qint64>::max()}) {
            AiAtif a;
            a.baslangic = start;
            a.uzunluk = length;
            a.kanunNo = 1;
            a.madde = u"1"_s;
            broken.push_back(a);
        }
    rendersWithin(u"Kısa metin"_s, broken, 5000, "spans with negative and huge offsets");
    EXPECT_EQ(atiflariBagla(u"Kısa metin"_s, broken), u"Kıs[a me](mevzuat:1/1)tin"_s);
}

TEST(AiMarkdownBadInput, HtmlAndScriptsStayText)
{
    ProviderContainer container;
    const QString text = u"<script>alert('x')</script>\n\n<b>kalın değil</b> <img src=\"http://127.0.0.1:1/x.png\">\n\n"
                         u"[tıkla](javascript:alert(1)) ![resim](file:///etc/passwd)"_s;
    AiMarkdown md(container, text, {});
    const QString shown = md.toPlainText();
    EXPECT_TRUE(shown.contains(u"<script>alert('x')</script>"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"<b>kalın değil</b>"_s)) << shown.toStdString();
    for (QTextBlock b = md.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // The tags are visible as typed, so the word between them must not also have turned
            // bold.
            EXPECT_FALSE(it.fragment().charFormat().fontWeight() >= QFont::Bold && it.fragment().text().contains(u"kalın"_s));
            // An image format alone does not fail here; it fails when the view also returns data
            // for its address.
            EXPECT_FALSE(it.fragment().charFormat().isImageFormat() &&
                         md.loadResource(QTextDocument::ImageResource, QUrl(it.fragment().charFormat().toImageFormat().name())).isValid());
        }
}

// Bold text inside a heading: restyling the heading merges its fragments, which once left the
// restyle stepping from a fragment that no longer existed.
TEST(AiMarkdownBadInput, BoldInsideHeadings)
{
    struct Case {
        const char *what;
        QString text;
        QString shown;
    };
    // The expected control character and the letter are two literals because a hex escape takes in
    // all hex digits that follow: "\x02a" would be a single character. In the input an asterisk
    // follows, so no split is needed.
    const Case cases[] = {
        {"a second-level heading with a bold word", u"## Sonuç **önemli**\n\nMetin."_s, u"Sonuç önemli\nMetin."_s},
        {"bold glued to a word", u"# x**a**"_s, u"xa"_s},
        {"a control character before bold", u"# \x02**a**"_s, u"\x02" u"a"_s},
        {"bold only", u"# **a**"_s, u"a"_s},
        {"several spans", u"### a **b** c **d** *e* `f`\n"_s, u"a b c d e f"_s},
    };
    ProviderContainer container;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AiMarkdown whole(container, c.text, {});
        EXPECT_EQ(whole.toPlainText(), c.shown);
        // Every piece of the heading took the heading's look, bold or not.
        const QTextBlock heading = whole.document()->begin();
        // Stops the test if the first block is no heading, since the loop below would then check
        // the wrong text.
        ASSERT_GT(heading.blockFormat().headingLevel(), 0);
        for (auto it = heading.begin(); !it.atEnd(); ++it) {
            EXPECT_GE(it.fragment().charFormat().property(QTextFormat::FontPixelSize).toInt(), 14) << it.fragment().text().toStdString();
            EXPECT_EQ(it.fragment().charFormat().fontWeight(), 700) << it.fragment().text().toStdString();
        }
        AiMarkdown growing(container, QString(), {});
        // Grows by one UTF-16 unit rather than by word, so the view also passes through states
        // such as "# x**a" where the bold is still open. The end result must equal the text shown
        // in one go.
        for (qsizetype n = 1; n <= c.text.size(); ++n)
            growing.showPrefix(c.text, n, {});
        EXPECT_EQ(growing.toPlainText(), c.shown);
    }
}

namespace {

// Answers of one and ten megabytes in the shapes that cost a text layout the most.
struct HugeAnswer {
    std::string what;
    QString text;
};

// Repeats whole pieces until the size is reached, so the result can run over by up to one piece
// less a character: 100 characters repeated to 250 give 300. The piece must not be empty, or the
// loop would never end.
QString repeatedTo(const QString &piece, qsizetype size)
{
    QString out;
    out.reserve(size + piece.size());
    while (out.size() < size)
        out += piece;
    return out;
}

std::vector<HugeAnswer> hugeAnswers()
{
    // Eight shapes at 1 and 10 times 2^20 characters make 16 answers, each named after its size
    // and shape for the trace.
    std::vector<HugeAnswer> out;
    for (const qsizetype size : {qsizetype(1) << 20, qsizetype(10) << 20}) {
        const std::string mb = std::to_string(size >> 20) + " MB ";
        const auto add = [&](const char *shape, QString text) { out.push_back({mb + shape, std::move(text)}); };
        add("one paragraph", repeatedTo(u"Kiracı, TBK m. 344 uyarınca artışın aşan kısmını **geri** isteyebilir. "_s, size));
        add("many paragraphs", u"## Değerlendirme\n\n"_s + repeatedTo(u"Hâkim hakkaniyete göre karar verir.\n\n"_s, size));
        add("a table", u"| Madde | Hüküm |\n|---|---|\n"_s + repeatedTo(u"| 344 | Kira artışı |\n"_s, size));
        add("nested quotes", repeatedTo(u">"_s, size) + u" derin alıntı"_s);
        add("nested quotes with spaces", repeatedTo(u"> "_s, size) + u"derin alıntı"_s);
        // The indent grows with depth, so the length grows with its square: about 1,000 levels
        // fill the smaller size and about 3,200 the larger.
        QString nested;
        for (qsizetype depth = 0; nested.size() < size; ++depth)
            nested += QString(depth * 2, u' ') + u"- madde\n"_s;
        add("nested lists", nested);
        add("an open code block", u"```\n"_s + repeatedTo(u"kod satırı { } [ ]\n"_s, size));
        add("no space at all", QString(size, u'x'));
    }
    return out;
}

} // namespace

// However long the answer, the view lays out a bounded text, ends it with a line saying the
// rest was cut, and the copy button still has the whole answer (the text the view was given).
TEST(AiMarkdownBadInput, MegabyteAnswersAreCutBeforeLayout)
{
    ProviderContainer container;
    // The extra character is the line break that sets the notice apart from the text.
    const qsizetype notice = AiMarkdown::cutNotice().size() + 1;
    for (const HugeAnswer &a : hugeAnswers()) {
        SCOPED_TRACE(a.what);
        AiMarkdown md(container, a.text, {});
        md.resize(800, 400);
        md.show();
        EXPECT_GT(md.heightForWidth(800), 0);
        EXPECT_TRUE(md.isCut());
        const QString shown = md.toPlainText();
        EXPECT_LE(shown.size(), AiMarkdown::maxChars + notice);
        EXPECT_TRUE(shown.endsWith(AiMarkdown::cutNotice())) << shown.right(80).toStdString();
        // Measured apart from the visible text, because markup such as quote signs and asterisks
        // does not appear in toPlainText() but still has to be parsed.
        EXPECT_LE(md.renderedMarkdown().size(), AiMarkdown::maxChars);
        // The notice is the last block and must stay an ordinary paragraph whatever text was cut
        // above it.
        EXPECT_EQ(md.document()->lastBlock().blockFormat().headingLevel(), 0);
    }
}

TEST(AiMarkdownBadInput, TheCutFallsOnALineOrAWordAndKeepsShortAnswersWhole)
{
    const qsizetype max = AiMarkdown::maxChars;
    struct Case {
        const char *what;
        QString text;
        qsizetype shown;
    };
    // Pieces of 100 characters put a break at 99, 199 and so on. The expected values rely on
    // maxChars being a multiple of 100, so that the last break inside the limit is at max - 1.
    const QString line = QString(99, u'a') + u'\n';
    const QString spaced = QString(99, u'a') + u' ';
    const QString row = u"| 1 | 2 |\n"_s;
    // With "a\n" in front the spaces move to 101, 201 and on, so the last one is at max - 99, and
    // it is preferred to the line break at 1. A word is cut at 5,000 characters, or at 4,999 when
    // the cut would split a pair. Rows are 10 characters: 1,000 stay whole, while 2,000 stop at
    // 10,009, before a line break.
    const Case cases[] = {
        {"short", u"Kısa cevap."_s, 11},
        {"exactly at the limit", repeatedTo(spaced, max), max},
        {"lines", repeatedTo(line, max + 50), max - 1},
        {"words", repeatedTo(spaced, max + 50), max - 1},
        {"words, the last line break far from the limit", u"a\n"_s + repeatedTo(spaced, max + 50), max - 99},
        {"a word of 5,000 characters", QString(5000, u'a') + u" b"_s, 5002},
        {"a longer word", u"ab "_s + QString(max, u'a'), 3 + 5000},
        {"a surrogate pair across the word's end", QString(4999, u'x') + QString::fromUcs4(U"\U0001F600"), 4999},
        {"1,000 table rows", repeatedTo(row, 1000 * row.size()), 1000 * row.size()},
        {"more table rows", repeatedTo(row, 2000 * row.size()), 1000 * row.size() + row.size() - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AiMarkdown::shownLength(c.text), c.shown);
    }
    ProviderContainer container;
    // Ends in letters because Markdown drops a space at the end of a paragraph, and the comparison
    // needs the shown text to equal the input.
    const QString full = repeatedTo(spaced, max - 100) + QString(100, u'b');
    ASSERT_EQ(full.size(), max);
    AiMarkdown whole(container, full, {});
    EXPECT_FALSE(whole.isCut());
    EXPECT_EQ(whole.toPlainText(), full);

    // A citation that ends past the cut stays plain text; one before it is a link.
    QString text = u"TBK m. 344 "_s + repeatedTo(spaced, max) + u"TBK m. 49"_s;
    AiAtif before;
    before.baslangic = 0;
    before.uzunluk = 10;
    before.kanunNo = 6098;
    before.madde = u"344"_s;
    AiAtif after = before;
    // Covers the last 9 characters. The filler alone is at least maxChars long, so this citation
    // lies past the cut for certain.
    after.baslangic = text.size() - 9;
    after.uzunluk = 9;
    after.madde = u"49"_s;
    AiMarkdown cut(container, text, {before, after});
    EXPECT_TRUE(cut.isCut());
    EXPECT_EQ(cut.linkText(u"mevzuat:6098/344"_s), u"TBK m. 344");
    EXPECT_TRUE(cut.linkText(u"mevzuat:6098/49"_s).isEmpty());
}

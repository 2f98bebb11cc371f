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
    for (int i = 0; i < 10000; ++i)
        nested += QString(qsizetype(i) * 2, u' ') + u"- seviye "_s + QString::number(i) + u'\n';
    rendersWithin(nested, {}, 20000, "10,000 nested list levels");

    QString quotes = QString(10000, u'>') + u" derin alıntı"_s;
    rendersWithin(quotes, {}, 20000, "10,000 nested quotes");

    QString big;
    while (big.size() < 2 * 1024 * 1024)
        big += u"Kiracı, TBK m. 344 uyarınca artışın aşan kısmını geri isteyebilir. "_s;
    rendersWithin(big, {}, 20000, "a 2 MB answer");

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
            EXPECT_FALSE(it.fragment().charFormat().fontWeight() >= QFont::Bold && it.fragment().text().contains(u"kalın"_s));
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
        ASSERT_GT(heading.blockFormat().headingLevel(), 0);
        for (auto it = heading.begin(); !it.atEnd(); ++it) {
            EXPECT_GE(it.fragment().charFormat().property(QTextFormat::FontPixelSize).toInt(), 14) << it.fragment().text().toStdString();
            EXPECT_EQ(it.fragment().charFormat().fontWeight(), 700) << it.fragment().text().toStdString();
        }
        AiMarkdown growing(container, QString(), {});
        for (qsizetype n = 1; n <= c.text.size(); ++n)
            growing.showPrefix(c.text, n, {});
        EXPECT_EQ(growing.toPlainText(), c.shown);
    }
}

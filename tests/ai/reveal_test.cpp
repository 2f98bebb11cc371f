/*
 * Checks the word-by-word reveal of an answer and the Markdown view that draws it. Time comes from
 * a hand-driven ticker placed in the provider container, so a test states the elapsed milliseconds
 * and reads the words shown. A reveal that reaches its end puts the answer's id in a set held by
 * the container, and later views of that id skip the animation. The remaining tests compare text
 * built piece by piece with the same text rendered at once, and check block cuts, rewriting cost
 * and view height.
 */
#include "app/features/ai/ai_markdown.h"
#include "tests/support/printers.h"

#include <QCoreApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Frames by hand: the test says how much time has passed.
class ManualTicker : public FrameTicker {
public:
    // Reports its own address to the test, so a changed pointer also proves that a new ticker was
    // made.
    explicit ManualTicker(ManualTicker **last) { *last = this; }
    void start(std::function<void(std::chrono::milliseconds)> onFrame) override
    {
        m_onFrame = std::move(onFrame);
        running = true;
    }
    // Only the flag is cleared. A reveal that finishes stops the ticker from inside the running
    // callback, and emptying m_onFrame here would destroy the function while it runs.
    void stop() override { running = false; }
    void tick(int ms)
    {
        if (running)
            m_onFrame(std::chrono::milliseconds(ms));
    }
    bool running = false;

private:
    std::function<void(std::chrono::milliseconds)> m_onFrame;
};

QString words(int n, const QString &word = u"kelime"_s)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << word + QString::number(i);
    return out.join(u' ');
}

class RevealTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override has to be in place before a reveal is built, since the ticker is taken from
        // this factory.
        container.overrideWith(frameTickerFactoryProvider, std::function<std::unique_ptr<FrameTicker>()>([this] {
                                   return std::make_unique<ManualTicker>(&ticker);
                               }));
    }
    bool recorded(qint64 id) { return container.read(revealedAnswersProvider)->ids.contains(id); }

    ProviderContainer container;
    // Not owned: the factory gives the ticker away as a unique_ptr, so this dangles once its owner
    // is gone.
    ManualTicker *ticker = nullptr;
};

// Start and length count characters in the source text; the law number and article become the link
// target, here mevzuat:6098/49.
AiAtif akanAtif(qint64 start, qint64 length)
{
    AiAtif a;
    a.baslangic = start;
    a.uzunluk = length;
    a.kanunNo = 6098;
    a.madde = u"49"_s;
    return a;
}

} // namespace

TEST(RevealTime, GrowsWithTheWordsWithinBounds)
{
    // 22 ms per word, held between 500 and 7000: 22 words would take 484 and get 500, 23 take 506,
    // 318 take 6996, and 400 would take 8800 but get 7000.
    const std::vector<std::pair<qsizetype, int>> cases{{0, 500}, {10, 500}, {22, 500}, {23, 506}, {100, 2200}, {318, 6996}, {400, 7000}};
    for (const auto &[n, ms] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(AkanMarkdown::sure(n).count(), ms);
    }
    // Each end lies past the white space that follows the word, and leading blanks belong to the
    // first word. "bir" fills 2 to 4 and two blanks follow, so its end is 7.
    EXPECT_EQ(kelimeSonlari(u"  bir  iki\nüç "_s), (std::vector<qsizetype>{7, 11, 14}));
    EXPECT_TRUE(kelimeSonlari(u" \n\t "_s).empty());
}

TEST_F(RevealTest, WordsAppearOnTheTickerUntilTheWholeAnswerIsRecorded)
{
    const QString text = words(100);
    AkanMarkdown reveal(container, 41, text, {});
    ASSERT_TRUE(ticker);
    EXPECT_TRUE(reveal.revealing());
    EXPECT_EQ(reveal.shownCount(), 0);
    EXPECT_TRUE(reveal.markdown()->toPlainText().isEmpty());
    struct Step {
        int ms;
        qsizetype shown;
    };
    // Ticks carry the time since the start, not since the last frame. The count is rounded up: at
    // 22 ms of 2200 exactly one of the 100 words is due, at 23 ms the second begins, and 2199 ms
    // already shows the last.
    for (const Step &s : {Step{1, 1}, Step{22, 1}, Step{23, 2}, Step{1100, 50}, Step{2199, 100}}) {
        SCOPED_TRACE(s.ms);
        ticker->tick(s.ms);
        EXPECT_EQ(reveal.shownCount(), s.shown);
    }
    EXPECT_FALSE(reveal.revealing());
    EXPECT_TRUE(recorded(41));
    EXPECT_EQ(reveal.markdown()->toPlainText(), text);

    // Another view of the same answer shows it whole at once.
    ManualTicker *before = ticker;
    AkanMarkdown again(container, 41, text, {});
    EXPECT_FALSE(again.revealing());
    // The same pointer means no ticker was asked for: id 41 is already recorded.
    EXPECT_EQ(ticker, before);
    EXPECT_EQ(again.markdown()->toPlainText(), text);
}

TEST_F(RevealTest, HalfwayShowsTheWordsSoFarAndCitationsOnceWhole)
{
    const QString text = u"Bkz. TBK m. 49 uyarınca tazminat istenir."_s;
    AkanMarkdown reveal(container, 7, text, {akanAtif(5, 9)});
    ASSERT_EQ(reveal.partCount(), 7);
    // Seven words take the minimum of 500 ms. The division gives 142 ms, just under two words'
    // time, and rounding up makes it two; 4/7 gives 285 ms and four words. The citation covers
    // characters 5 to 13, so it stays plain text until "49" is in.
    ticker->tick(int(AkanMarkdown::sure(7).count() * 2 / 7)); // "Bkz. TBK "
    EXPECT_EQ(reveal.markdown()->renderedMarkdown(), u"Bkz. TBK "_s);
    ticker->tick(int(AkanMarkdown::sure(7).count() * 4 / 7)); // the span's last word is in
    EXPECT_EQ(reveal.markdown()->renderedMarkdown(), u"Bkz. [TBK m. 49](mevzuat:6098/49) "_s);
}

TEST_F(RevealTest, EmptyTextsReducedAnimationsAndLeavingEarly)
{
    {
        // White space alone has no words to reveal, so nothing runs and nothing is recorded.
        AkanMarkdown blank(container, 1, u"   \n "_s, {});
        EXPECT_FALSE(blank.revealing());
        EXPECT_FALSE(recorded(1));
    }
    {
        auto *cut = new AkanMarkdown(container, 2, words(50), {});
        ticker->tick(100);
        EXPECT_GT(cut->shownCount(), 0);
        // An unfinished reveal is not recorded, so the answer would be revealed again when its row
        // returns.
        delete cut; // the row left the screen
        EXPECT_FALSE(recorded(2));
    }
    {
        AkanMarkdown midway(container, 3, words(50), {});
        ticker->tick(100);
        // Turning the setting on during a reveal completes it at once and records it.
        container.set(reduceAnimationsProvider, true);
        EXPECT_FALSE(midway.revealing());
        EXPECT_EQ(midway.shownCount(), 50);
        EXPECT_TRUE(recorded(3));
    }
    {
        // The setting is still on here, so a new view starts whole and is recorded too.
        AkanMarkdown atOnce(container, 4, words(50), {});
        EXPECT_FALSE(atOnce.revealing());
        EXPECT_EQ(atOnce.markdown()->toPlainText(), words(50));
        EXPECT_TRUE(recorded(4));
    }
    container.set(reduceAnimationsProvider, false);
    // The set belongs to the container: another container reveals again.
    ProviderContainer other;
    ManualTicker *otherTicker = nullptr;
    other.overrideWith(frameTickerFactoryProvider, std::function<std::unique_ptr<FrameTicker>()>([&otherTicker] {
                           return std::make_unique<ManualTicker>(&otherTicker);
                       }));
    AkanMarkdown fresh(other, 3, words(50), {});
    EXPECT_TRUE(fresh.revealing());
}

TEST_F(RevealTest, GrowingPrefixRendersLikeTheWholeText)
{
    const QString text = u"## Başlık\n\nİlk paragraf **kalın** ve `kod` içerir.\n\n- bir\n- iki\n\n| A | B |\n|---|---|\n| 1 | 2 |\n\n"
                         u"```\nkod bloğu\n  girintili\n```\n\n> alıntı\n\nSon paragraf."_s;
    AkanMarkdown reveal(container, 9, text, {});
    for (int ms = 1; reveal.revealing(); ms += 13)
        ticker->tick(ms);
    AiMarkdown whole(container, text, {});
    EXPECT_EQ(reveal.markdown()->toPlainText(), whole.toPlainText());
    // Headings keep their level when built piece by piece.
    AiMarkdown growing(container, QString(), {});
    // Stops three characters into the last paragraph, so every earlier block is complete and only
    // "Son" is drawn from the last one.
    growing.showPrefix(text, text.indexOf(u"Son"_s) + 3, {});
    EXPECT_EQ(growing.document()->begin().blockFormat().headingLevel(), 2);
    bool table = false;
    // Table cells are text blocks of their own. A block holding just "1" shows that the rows
    // became a table and did not stay text with bars.
    for (QTextBlock b = growing.document()->begin(); b.isValid(); b = b.next())
        table = table || b.text() == u"1"_s;
    EXPECT_TRUE(table);
    growing.showPrefix(text, text.size(), {});
    EXPECT_EQ(growing.toPlainText(), whole.toPlainText());
}

TEST(AiMarkdownBlocks, CutsOnlyBetweenTopLevelBlocks)
{
    const QString text = u"a\n\nb\n  devam\n\n```\nx\n\ny\n```\n\n- l\n\n  iç\n\nson"_s;
    // The start of the text is not listed as a cut. The blank line inside the fence and the one
    // before the indented "iç", which still belongs to the list item, must not cut either.
    std::vector<qsizetype> expected{3, text.indexOf(u"```"_s), text.indexOf(u"- l"_s), text.indexOf(u"son"_s)};
    EXPECT_EQ(markdownBlokSinirlari(text), expected);
}

// A link and its definition may sit in different blocks, and rendering those apart would leave the
// link unresolved. One real definition therefore means no cuts at all.
TEST(AiMarkdownBlocks, ReferenceLinksKeepTheTextWhole)
{
    struct Case {
        const char *what;
        QString text;
        std::vector<qsizetype> expected;
    };
    const QString fenced = u"a\n\n```\n[1]: x\n```\n\nb"_s;
    // The first bracket has no colon after it and the second has an empty label, so neither
    // defines a link.
    const QString loose = u"a\n\n[1] değil\n\n[]: boş\n\nb"_s;
    const Case cases[] = {
        {"a definition after the paragraph", u"Bak [burası][1].\n\n[1]: https://ornek.com.tr"_s, {}},
        {"an indented definition first", u"   [not]: https://ornek.com.tr\n\nBak [not].\n\nSon."_s, {}},
        {"brackets that define nothing", loose, {3, loose.indexOf(u"[]"_s), loose.lastIndexOf(u"b"_s)}},
        {"a definition inside fenced code", fenced, {3, fenced.indexOf(u"b"_s)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(markdownBlokSinirlari(c.text), c.expected);
    }
}

TEST_F(RevealTest, ReferenceLinksShowAsLinksWhileRevealed)
{
    const QString text = u"Bak [burası][1].\n\nİkinci paragraf.\n\n[1]: https://ornek.com.tr"_s;
    AiMarkdown growing(container, QString(), {});
    growing.showPrefix(text, text.size(), {});
    AiMarkdown whole(container, text, {});
    EXPECT_EQ(growing.toPlainText(), whole.toPlainText());
    EXPECT_FALSE(growing.toPlainText().contains(u"[1]"_s)) << growing.toPlainText().toStdString();
    EXPECT_EQ(growing.linkText(u"https://ornek.com.tr"_s), u"burası"_s);
}

// A block is rendered again whole while it grows: a paragraph many pages long must not be read
// again for every word, nor the words past the cut be revealed at all.
TEST_F(RevealTest, AHugeParagraphIsRevealedInStepsUpToTheCut)
{
    QString text;
    while (text.size() < 1024 * 1024)
        text += u"Kiracı, TBK m. 344 uyarınca artışın aşan kısmını **geri** isteyebilir. "_s;
    AkanMarkdown reveal(container, 51, text, {});
    ASSERT_TRUE(ticker);
    // The reveal counts only words before the cut, not those of the whole megabyte.
    EXPECT_EQ(reveal.partCount(), qsizetype(kelimeSonlari(text.left(AiMarkdown::shownLength(text))).size()));
    qint64 written = 0;
    // Adds up the characters inserted by each change, so text that is written again counts again.
    QObject::connect(reveal.markdown()->document(), &QTextDocument::contentsChange,
                     [&written](int, int, int added) { written += added; });
    int ms = 0;
    while (ticker->running)
        ticker->tick(ms += 16);
    EXPECT_EQ(reveal.shownCount(), reveal.partCount());
    EXPECT_TRUE(reveal.markdown()->isCut());
    EXPECT_TRUE(reveal.markdown()->toPlainText().endsWith(AiMarkdown::cutNotice()));
    // The growing paragraph written again at each of the 438 frames: some 80 million
    // characters; in steps of an eighth: about 3 million.
    EXPECT_LT(written, 25 * AiMarkdown::maxChars);
}

// The view is as tall as its text after every change, growing or shrinking, and at the end of
// a reveal: a height measured for an earlier text at the same width cut the answer's last lines.
TEST_F(RevealTest, TheViewIsAsTallAsItsTextAfterEachChange)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    // Both views are children of host, a local of this test, so they are gone before the fixture's
    // container they were built with.
    auto *markdown = new AiMarkdown(container, u"Kısa."_s, {}, &host);
    column->addWidget(markdown);
    // The stretch takes the spare height; without it the layout could make the view taller than
    // its text.
    column->addStretch(1);
    host.resize(420, 2000);
    host.show();
    // The height the text takes at the view's width, as the view measures it.
    const auto textHeight = [](AiMarkdown *view) {
        QTextDocument *doc = view->document();
        doc->setTextWidth(view->width());
        return int(std::ceil(doc->size().height())) + 2;
    };
    // Lays out what the changes asked for, as the event loop would next.
    const auto settle = [] {
        // Handling one layout request can post another for a parent widget, hence several rounds.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    settle();
    const QString paragraph = words(40) + u"\n\n"_s;
    // Grows from one paragraph to three and shrinks back at the same width, so a height kept from
    // the previous text would show in either direction.
    const QStringList texts{paragraph, paragraph + paragraph + paragraph, paragraph, u"## Başlık\n\n"_s + paragraph + paragraph};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.size());
        markdown->setContent(text, {});
        settle();
        EXPECT_EQ(markdown->height(), textHeight(markdown));
    }

    const QString answer = paragraph + u"```\nkod\n```\n\nSon satır."_s;
    auto *reveal = new AkanMarkdown(container, 61, answer, {}, &host);
    column->insertWidget(1, reveal);
    reveal->setVisible(true); // AkanMarkdown::show reveals words
    settle();
    for (int ms = 1; ticker->running; ms += 16) {
        ticker->tick(ms);
        settle();
    }
    EXPECT_EQ(reveal->markdown()->toPlainText(), AiMarkdown(container, answer, {}).toPlainText());
    EXPECT_EQ(reveal->markdown()->height(), textHeight(reveal->markdown()));
}

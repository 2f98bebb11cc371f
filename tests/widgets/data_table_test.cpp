/*
 * Tests the data table and its pager, from plain arithmetic up to live widgets. PagerModel is
 * checked as values first, then TablePager is clicked to see which pages it reports through its
 * callback. AppDataTable is checked for header, rules, fills and taps, and for cutting rows off
 * and appending new ones, where hidden rows outlive the call until a paint has passed. The column
 * widths are computed by a free function and tested without a widget.
 */
#include "app/widgets/data_table.h"
#include "tests/support/printers.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

TEST(PagerModel, PageArithmeticAndTexts)
{
    struct Case {
        int page, total;
        bool compact;
        bool visible;
        int pages;
        QString text;
        bool prev, next;
        int windowStart, windowEnd;
    };
    const QString n = u"dosyadan"_s;
    // A page holds 25 entries and up to five page numbers are shown, centred on the current page
    // and shifted at the ends. Page 5 of 10 gives 3 to 7, while page 9 gives 6 to 10 and not 7 to
    // 11. The last range stops at the total: page 5 of 120 entries is 101 to 120. A single page
    // hides the compact pager but not the full one.
    const Case cases[] = {
        {1, 0, false, false, 0, {}, false, false, 0, -1},
        {1, 0, true, false, 0, {}, false, false, 0, -1},
        {1, 25, true, false, 1, {}, false, false, 0, -1},
        {1, 25, false, true, 1, u"25 dosyadan 1–25 arası gösteriliyor"_s, false, false, 1, 1},
        {2, 26, false, true, 2, u"26 dosyadan 26–26 arası gösteriliyor"_s, true, false, 1, 2},
        {2, 120, false, true, 5, u"120 dosyadan 26–50 arası gösteriliyor"_s, true, true, 1, 5},
        {5, 120, false, true, 5, u"120 dosyadan 101–120 arası gösteriliyor"_s, true, false, 1, 5},
        {1, 250, false, true, 10, u"250 dosyadan 1–25 arası gösteriliyor"_s, false, true, 1, 5},
        {5, 250, false, true, 10, u"250 dosyadan 101–125 arası gösteriliyor"_s, true, true, 3, 7},
        {9, 250, false, true, 10, u"250 dosyadan 201–225 arası gösteriliyor"_s, true, true, 6, 10},
        {10, 250, false, true, 10, u"250 dosyadan 226–250 arası gösteriliyor"_s, true, false, 6, 10},
        {1, 70, false, true, 3, u"70 dosyadan 1–25 arası gösteriliyor"_s, false, true, 1, 3},
        {3, 70, false, true, 3, u"70 dosyadan 51–70 arası gösteriliyor"_s, true, false, 1, 3},
        {2, 170, true, true, 7, u"170 dosyadan 26–50 arası gösteriliyor"_s, true, true, 1, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " of total " << c.total << (c.compact ? " compact" : ""));
        const PagerModel m = PagerModel::of(c.page, c.total, n, c.compact);
        EXPECT_EQ(m.visible, c.visible);
        EXPECT_EQ(m.pages, c.pages);
        // A hidden pager is compared no further, so the text, arrows and window 0 to -1 in those
        // rows are only fillers.
        if (!c.visible)
            continue;
        EXPECT_EQ(m.rangeText, c.text);
        EXPECT_EQ(m.previousEnabled, c.prev);
        EXPECT_EQ(m.nextEnabled, c.next);
        EXPECT_EQ(m.windowStart, c.windowStart);
        EXPECT_EQ(m.windowEnd, c.windowEnd);
    }
    // 170 / 25 = 6.8, rounded up to 7 pages.
    EXPECT_EQ(PagerModel::of(2, 170, n, true).compactText, u"2 / 7"_s);
}

TEST(TablePager, WidgetsFollowTheModelAndOnlyLiveButtonsReport)
{
    QList<int> asked;
    TablePager full(5, 250, [&](int p) { asked << p; }, u"dosyadan"_s);
    EXPECT_EQ(full.text(), u"250 dosyadan 101–125 arası gösteriliyor"_s);
    QList<int> numbers;
    for (auto *b : full.numberButtons())
        numbers << *b->number();
    EXPECT_EQ(numbers, (QList<int>{3, 4, 5, 6, 7}));

    // The selected number is inert; the others and both arrows report.
    for (auto *b : full.numberButtons())
        QTest::mouseClick(b, Qt::LeftButton);
    QTest::mouseClick(full.previousButton(), Qt::LeftButton);
    QTest::mouseClick(full.nextButton(), Qt::LeftButton);
    // The clicks on 3, 4, 6 and 7 do not move the pager itself: it still stands on page 5, so the
    // arrows report 4 and 6.
    EXPECT_EQ(asked, (QList<int>{3, 4, 6, 7, 4, 6}));
    // Index 2 is page 5, because the window starts at 3.
    EXPECT_FALSE(full.numberButtons().at(2)->isTappable());
    EXPECT_TRUE(full.numberButtons().at(2)->isSelected());

    asked.clear();
    // With one page both arrows are disabled and the only number is the selected one, so no click
    // may report.
    TablePager single(1, 25, [&](int p) { asked << p; }, u"dosyadan"_s);
    QTest::mouseClick(single.previousButton(), Qt::LeftButton);
    QTest::mouseClick(single.nextButton(), Qt::LeftButton);
    ASSERT_EQ(single.numberButtons().size(), 1);
    QTest::mouseClick(single.numberButtons().at(0), Qt::LeftButton);
    EXPECT_TRUE(asked.isEmpty());

    TablePager compact(2, 170, [&](int p) { asked << p; }, u"kayıttan"_s, true);
    EXPECT_EQ(compact.text(), u"2 / 7"_s);
    EXPECT_TRUE(compact.numberButtons().isEmpty());
    TablePager none(1, 25, [](int) {}, u"kayıttan"_s, true);
    EXPECT_TRUE(none.isHidden());
    EXPECT_EQ(none.maximumHeight(), 0);
}

TEST(AppDataTable, HeaderRulesSelectionAndTaps)
{
    const QList<TableColumn> columns{{u"Müvekkil"_s, std::nullopt, 3}, {u"Açılış"_s, 150, 1}};
    int tapped = 0;
    QList<TableRowData> rows;
    rows.append({{new TableText(u"Ayşe Işık"_s), new TableText(u"—"_s, true)}, [&] { ++tapped; }, false});
    rows.append({{new TableText(u"Ali İnce"_s), new TableText(u"01.02.2025"_s)}, {}, true});
    AppDataTable table(columns, rows);
    table.resize(600, table.sizeHint().height());
    EXPECT_EQ(table.headerLabels(), (QStringList{u"MÜVEKKİL"_s, u"AÇILIŞ"_s}));
    ASSERT_EQ(table.rows().size(), 2);
    EXPECT_TRUE(table.rows().at(0)->hasBottomRule());
    EXPECT_FALSE(table.rows().at(1)->hasBottomRule());
    EXPECT_EQ(table.rows().at(0)->fillColor().alpha(), 0);

    // The same row is asked again after each flip of the flag, so the fill must be worked out when
    // asked and not stored when the row is built.
    AdaptiveColor::darkMode = false;
    EXPECT_EQ(table.rows().at(1)->fillColor().rgba(), 0xFFF4F6FEu);
    AdaptiveColor::darkMode = true;
    EXPECT_EQ(table.rows().at(1)->fillColor().rgba(), 0xFF1D2440u);
    AdaptiveColor::darkMode = false;

    QTest::mouseClick(table.rows().at(0), Qt::LeftButton);
    QTest::mouseClick(table.rows().at(1), Qt::LeftButton);
    // Only the first row has a callback. The second is selected but has none, so it takes neither
    // taps nor focus.
    EXPECT_EQ(tapped, 1);
    EXPECT_FALSE(table.rows().at(1)->isTappable());
    EXPECT_EQ(table.rows().at(1)->focusPolicy(), Qt::NoFocus);

    AppDataTable empty(columns, {});
    EXPECT_TRUE(empty.rows().isEmpty());
    EXPECT_EQ(empty.headerLabels().size(), 2);
}

// Rows past a new end are hidden at once and deleted after the table's next paint; the line
// left last takes the rounded end and loses its rule, as if built last.
TEST(AppDataTable, TruncatedRowsGoAfterThePaint)
{
    const QList<TableColumn> columns{{u"Müvekkil"_s, std::nullopt, 1}};
    // The number of rows to keep is clamped to what exists: 7 of 4 keeps all 4, and -1 keeps none.
    const struct {
        int keep;
        int rows;
    } cases[] = {{2, 2}, {0, 0}, {4, 4}, {7, 4}, {-1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keep);
        QList<TableRowData> rows;
        for (int i = 0; i < 4; ++i)
            rows.append({{new TableText(u"Müvekkil "_s + QString::number(i))}, [] {}, false});
        QWidget window;
        auto *table = new AppDataTable(columns, rows, &window);
        window.resize(400, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A QPointer turns null when its object is deleted, which lets the test tell a hidden row
        // from a deleted one.
        QList<QPointer<TableLine>> before;
        for (TableLine *line : table->rows())
            before << line;
        // the last row has the keyboard focus; dropped, it hands it to no other row
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before[3]->setFocus();
        ASSERT_TRUE(before[3]->hasFocus());
        table->truncateRows(c.keep);
        // The focus stays on row 3 only when nothing was cut. Otherwise no remaining row may have
        // it.
        for (int i = 0; i < c.rows; ++i)
            EXPECT_EQ(before[i]->hasFocus(), i == 3);
        ASSERT_EQ(table->rows().size(), c.rows);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(before[i]);
            EXPECT_EQ(before[i]->isVisible(), i < c.rows);
        }
        // With no rows left the header is the last line. It gets the rounded end too, but unlike a
        // last row it keeps its rule.
        TableLine *last = c.rows > 0 ? table->rows().last() : table->header();
        EXPECT_TRUE(last->hasRoundedBottom());
        EXPECT_EQ(last->hasBottomRule(), c.rows == 0);
        if (c.rows > 1) {
            EXPECT_TRUE(table->rows()[c.rows - 2]->hasBottomRule());
            EXPECT_FALSE(table->rows()[c.rows - 2]->hasRoundedBottom());
        }
        table->repaint();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // Only the dropped rows are looked at. When all 4 are kept the range is empty and the
            // wait succeeds at once.
            return std::all_of(before.begin() + c.rows, before.end(), [](const QPointer<TableLine> &l) { return l.isNull(); });
        }));
        for (int i = 0; i < c.rows; ++i)
            EXPECT_FALSE(before[i].isNull());
        // rows appended after a cut continue the table
        table->appendRows({{{new TableText(u"Yeni"_s)}, {}, false}});
        ASSERT_EQ(table->rows().size(), c.rows + 1);
        EXPECT_TRUE(table->rows().last()->hasRoundedBottom());
        if (c.rows > 0) {
            EXPECT_FALSE(table->rows()[c.rows - 1]->hasRoundedBottom());
        }
    }
}

TEST(AppDataTable, FixedColumnsKeepTheirWidthAndFlexibleOnesShareTheRest)
{
    const QList<TableColumn> columns{{u"Müvekkil"_s, std::nullopt, 3}, {u"E-posta"_s, std::nullopt, 2},
                                     {u"Telefon"_s, 150, 1}, {u"Dosya"_s, 105, 1}};
    const auto spans = tableColumnSpans(columns, 755); // 500 free after the fixed columns
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_DOUBLE_EQ(spans[0].x, 0);
    // The 500 free pixels are split 3 to 2 into 300 and 200. A flexible cell gives up 16 of its
    // share, yet the next column starts after the full share, at 300. Fixed columns keep their
    // whole width.
    EXPECT_DOUBLE_EQ(spans[0].width, 300 - 16);
    EXPECT_DOUBLE_EQ(spans[1].x, 300);
    EXPECT_DOUBLE_EQ(spans[1].width, 200 - 16);
    EXPECT_DOUBLE_EQ(spans[2].x, 500);
    EXPECT_DOUBLE_EQ(spans[2].width, 150);
    EXPECT_DOUBLE_EQ(spans[3].x, 650);
    EXPECT_DOUBLE_EQ(spans[3].width, 105);
    // Narrower than the fixed columns: flexible ones get nothing, never a negative width.
    const auto tight = tableColumnSpans(columns, 200);
    // The fixed columns need 150 + 105 = 255, so 200 leaves -55 to share, which must count as
    // zero.
    EXPECT_DOUBLE_EQ(tight[0].width, 0);
    EXPECT_DOUBLE_EQ(tight[1].width, 0);
}

} // namespace

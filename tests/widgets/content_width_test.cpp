#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "tests/support/run_task.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace kovnel;
using namespace kovnel::test;

namespace {

constexpr int kRowHeight = 50;

// A scrolled page like the list screens: a heading over a body of fixed-height rows, under a
// measure. The body is rebuilt the way the screens do it (the old one hidden and deleted later,
// a new one put in its slot).
struct ScrolledColumn {
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    QWidget *column = new QWidget;
    QVBoxLayout *slot = new QVBoxLayout;
    QWidget *body = nullptr;
    ContentWidth *measure = nullptr;

    ScrolledColumn()
    {
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *col = new QVBoxLayout(column);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        auto *heading = new QLabel(QStringLiteral("Dosyalar"));
        heading->setFixedHeight(kRowHeight);
        col->addWidget(heading);
        slot->setContentsMargins(0, 0, 0, 0);
        col->addLayout(slot);
        col->addStretch(1);
        measure = new ContentWidth(column, 600);
        area->setWidget(measure);
        area->resize(800, 400);
    }

    void setRowCount(int count)
    {
        clearLayout(slot);
        body = new QWidget;
        auto *rows = new QVBoxLayout(body);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (int i = 0; i < count; ++i) {
            auto *row = new QLabel(QStringLiteral("Satır %1").arg(i));
            row->setFixedHeight(kRowHeight);
            rows->addWidget(row);
        }
        slot->addWidget(body);
    }

    QScrollBar *bar() const { return area->verticalScrollBar(); }
    int viewHeight() const { return area->viewport()->height(); }
    // What the page holds for `rows` rows, and the scroll range it needs.
    static int contentHeight(int rows) { return (rows + 1) * kRowHeight; }
    int maximumFor(int rows) const { return qMax(0, contentHeight(rows) - viewHeight()); }

    // The whole body is laid out and can be scrolled to: none of it lies beyond the measure or
    // under a stale height that keeps the rows out of view.
    bool shows(int rows) const
    {
        if (!body || !body->isVisible() || column->height() != contentHeight(rows))
            return false;
        const QRect inMeasure(body->mapTo(measure, QPoint(0, 0)), body->size());
        return body->height() == rows * kRowHeight && measure->rect().contains(inMeasure)
               && measure->height() == qMax(contentHeight(rows), viewHeight()) && bar()->maximum() == maximumFor(rows);
    }
};

} // namespace

TEST(ContentWidth, FollowsItsChildGrowingAndShrinkingAfterItIsShown)
{
    ScrolledColumn page;
    page.setRowCount(3);
    page.area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.area.get()));
    ASSERT_TRUE(waitUntil([&] { return page.shows(3); }));
    EXPECT_EQ(page.bar()->maximum(), 0);
    EXPECT_EQ(page.column->width(), 600);

    // Grows past the view, grows further, then shrinks back below it (the rows scrolled to stay
    // in view), and grows once more: the order a filter switch and paging go through.
    const int steps[] = {20, 40, 2, 12, 0};
    for (const int rows : steps) {
        SCOPED_TRACE(rows);
        page.bar()->setValue(page.bar()->maximum());
        page.setRowCount(rows);
        EXPECT_TRUE(waitUntil([&] { return page.shows(rows); }))
            << "scroll maximum " << page.bar()->maximum() << ", column height " << page.column->height()
            << ", measure height " << page.measure->height();
        EXPECT_LE(page.bar()->value(), page.maximumFor(rows));
    }
}

TEST(ContentWidth, ABodyRebuiltInPlaceKeepsTheScrollPlace)
{
    ScrolledColumn page;
    page.setRowCount(30);
    page.area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.area.get()));
    ASSERT_TRUE(waitUntil([&] { return page.shows(30); }));

    // The same rows again (a refresh), and more rows (the next part of a list), from a place
    // in the middle and from the bottom.
    struct Case {
        const char *what;
        int rows;
        bool atBottom;
    };
    const Case cases[] = {{"same rows, middle", 30, false}, {"same rows, bottom", 30, true},
                          {"more rows, middle", 35, false}};
    int shown = 30;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int place = c.atBottom ? page.bar()->maximum() : page.bar()->maximum() / 2;
        ASSERT_GT(place, 0);
        page.bar()->setValue(place);
        QWidget *old = page.body;
        page.setRowCount(c.rows);
        shown = c.rows;
        ASSERT_TRUE(waitUntil([&] { return page.shows(shown); }));
        flushQueued();
        EXPECT_TRUE(page.shows(shown));
        EXPECT_NE(page.body, old);
        EXPECT_EQ(page.bar()->value(), place);
    }
}

TEST(ContentWidth, KeepsItsChildCentredAndNoWiderThanTheMeasure)
{
    ScrolledColumn page;
    page.setRowCount(2);
    page.area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.area.get()));
    const int widths[] = {1000, 500};
    for (int width : widths) {
        SCOPED_TRACE(width);
        page.area->resize(width, 400);
        const int expected = qMin(page.area->viewport()->width(), 600);
        EXPECT_TRUE(waitUntil([&] { return page.column->width() == expected; }));
        EXPECT_EQ(page.column->x(), (page.measure->width() - expected) / 2);
    }
}

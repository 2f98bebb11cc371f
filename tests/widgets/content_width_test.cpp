#include "app/widgets/kit_bars.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace kovnel;

namespace {

// A scrolled page like the list screens: a column of fixed-height rows under a measure.
struct ScrolledColumn {
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    QWidget *column = new QWidget;
    QVBoxLayout *rows = new QVBoxLayout(column);
    ContentWidth *measure = nullptr;

    ScrolledColumn()
    {
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        measure = new ContentWidth(column, 600);
        area->setWidget(measure);
        area->resize(800, 400);
    }

    void setRowCount(int count)
    {
        while (auto *item = rows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (int i = 0; i < count; ++i) {
            auto *row = new QLabel(QStringLiteral("Satır %1").arg(i));
            row->setFixedHeight(50);
            rows->addWidget(row);
        }
    }

    // The last row is drawn where it can be seen once scrolled to the bottom.
    bool lastRowReachable() const
    {
        auto *last = rows->itemAt(rows->count() - 1)->widget();
        const QRect inMeasure(last->mapTo(measure, QPoint(0, 0)), last->size());
        return measure->rect().contains(inMeasure) && column->geometry().contains(inMeasure)
            && measure->height() <= area->viewport()->height() + area->verticalScrollBar()->maximum();
    }
};

} // namespace

TEST(ContentWidth, FollowsItsChildGrowingAndShrinkingAfterItIsShown)
{
    ScrolledColumn page;
    page.setRowCount(3);
    page.area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.area.get()));
    EXPECT_EQ(page.area->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(page.column->width(), 600);

    const int view = page.area->viewport()->height();
    // Grows past the view, grows further, then shrinks back below it, and grows once more:
    // the order a filter switch and paging go through.
    const int steps[] = {20, 40, 2, 12};
    for (const int rows : steps) {
        SCOPED_TRACE(rows);
        page.area->verticalScrollBar()->setValue(page.area->verticalScrollBar()->maximum());
        page.setRowCount(rows);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return page.area->verticalScrollBar()->maximum() == qMax(0, rows * 50 - view)
                && page.column->height() == rows * 50;
        })) << "scroll maximum " << page.area->verticalScrollBar()->maximum() << ", column height "
            << page.column->height();
        EXPECT_TRUE(page.lastRowReachable());
        // The measure never keeps an earlier, taller height that leaves the rows out of view.
        EXPECT_EQ(page.measure->height(), qMax(rows * 50, view));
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return page.column->width() == expected; }));
        EXPECT_EQ(page.column->x(), (page.measure->width() - expected) / 2);
    }
}

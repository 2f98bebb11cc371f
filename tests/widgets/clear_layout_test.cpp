#include "app/widgets/kit_base.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;

namespace {

// Counts the paints a widget receives.
struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        count += e->type() == QEvent::Paint;
        return false;
    }
};

// A list emptied and filled anew paints once. The old items are deleted on a later turn of the
// event loop, which may come after that paint: their deletion must not paint the new ones again.
TEST(ClearLayout, OldItemsGoWithoutAnotherPaint)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    const auto fill = [&](int rows) {
        for (int i = 0; i < rows; ++i) {
            auto *row = new QWidget;
            row->setFixedHeight(40);
            column->addWidget(row);
        }
    };
    fill(5);
    window.resize(300, 300);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    flushQueued();

    Paints paints;
    window.installEventFilter(&paints);
    clearLayout(column);
    fill(3);
    // the new rows shown (with the paint Qt asks for after a show) and painted, the old ones not
    // yet deleted
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    window.repaint();
    ASSERT_EQ(paints.count, 1);
    ASSERT_EQ(window.findChildren<QWidget *>().size(), 8);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    flushQueued();
    EXPECT_EQ(window.findChildren<QWidget *>().size(), 3);
    EXPECT_EQ(paints.count, 1);
    window.removeEventFilter(&paints);
}

} // namespace

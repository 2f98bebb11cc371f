#include "tests/work/work_fixture.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class WorkDetailScroll : public WorkScreenFixture {
protected:
    QScrollArea *scroll() const { return find<QScrollArea>(u"workDetailScroll"_s); }
    int scrollValue() const { return scroll() ? scroll()->verticalScrollBar()->value() : -1; }
};

} // namespace

// "İşe başla" disables the action buttons while the move is in flight, the clicked one among
// them, and the page is built anew with the answer: the page stays where the user scrolled it
// through both, rather than jumping down to whatever takes the focus.
TEST_F(WorkDetailScroll, StartingWorkLeavesTheScrolledPageWhereItWas)
{
    const qint64 id = seedItem("Yeni", 3, 1);
    openAt(u"/work/"_s + QString::number(id), 3, 1280);
    resize(1280, 420);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(waitVisible(u"action:start"_s));
    auto *start = find<QPushButton>(u"action:start"_s);
    QScrollBar *bar = scroll()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; })) << "the page fits its view";
    // Scrolled down a little, the button still in view.
    const int y = start->mapTo(scroll()->widget(), QPoint(0, 0)).y();
    bar->setValue(std::min(bar->maximum(), y - 20));
    const int before = bar->value();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(start->visibleRegion().boundingRect().height() > 0);

    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(scrollValue(), before) << "while the move is in flight";
    ASSERT_TRUE(waitUntil([&] {
        return itemField(id, "status") == "\"DevamEdiyor\"" && detail() && !detail()->isMoveRunning()
               && messages().contains(u"Durum güncellendi: Devam ediyor"_s);
    }));
    // The answer builds the page anew; the new scroll area takes the old place on a later turn.
    ASSERT_TRUE(waitUntil([&] { return visible(u"action:hold"_s) && find(u"action:hold"_s)->isEnabled(); }));
    flushQueued();
    EXPECT_EQ(scrollValue(), before) << "after the answer";
}

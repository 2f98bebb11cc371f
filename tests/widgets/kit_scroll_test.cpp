#include "app/widgets/kit_scroll.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// A page taller than its view: a field at the top, a button in a box far down, a field far
// below the button. The view is scrolled so that the button is in it and the button has the
// focus, the way a click leaves it.
struct ScrolledPage {
    QWidget window;
    QScrollArea *scroll;
    QLineEdit *top = new QLineEdit;
    QWidget *box = new QWidget;
    QPushButton *button = new QPushButton(u"İşe başla"_s, box);
    QLineEdit *below = new QLineEdit;

    explicit ScrolledPage(bool kit) : scroll(kit ? new KitScrollArea(&window) : new QScrollArea(&window))
    {
        auto *outer = new QVBoxLayout(&window);
        outer->addWidget(scroll);
        scroll->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        const auto gap = [column] { column->addSpacing(600); };
        new QVBoxLayout(box);
        box->layout()->addWidget(button);
        column->addWidget(top);
        gap();
        column->addWidget(box);
        gap();
        column->addWidget(below);
        gap();
        scroll->setWidget(content);
        window.resize(320, 240);
    }
    // Shown, active, scrolled to the button and the button focused; false when that failed.
    bool open()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        flushQueued();
        scroll->verticalScrollBar()->setValue(box->y() - 60);
        button->setFocus(Qt::MouseFocusReason);
        return button->hasFocus() && inView(button);
    }
    int value() const { return scroll->verticalScrollBar()->value(); }
    bool inView(const QWidget *w) const
    {
        const QRect r(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
        return scroll->viewport()->rect().contains(r);
    }
};

} // namespace

// The focused button goes away under the user (disabled while a move is in flight, hidden, or
// its box hidden): the focus goes on to the next field, the view stays where it was. A plain
// QScrollArea in the same place jumps to that field, which shows the page can jump at all.
TEST(KitScrollArea, TheFocusedButtonGoingAwayLeavesTheViewWhereItWas)
{
    struct Case {
        const char *name;
        std::function<void(ScrolledPage &)> takeAway;
    };
    const Case cases[] = {
        {"button disabled", [](ScrolledPage &p) { p.button->setEnabled(false); }},
        {"button hidden", [](ScrolledPage &p) { p.button->hide(); }},
        {"its box hidden", [](ScrolledPage &p) { p.box->hide(); }},
    };
    for (const Case &c : cases) {
        for (const bool kit : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (kit ? " (kit)" : " (plain)"));
            ScrolledPage page(kit);
            ASSERT_TRUE(page.open());
            const int before = page.value();
            c.takeAway(page);
            flushQueued();
            EXPECT_EQ(QApplication::focusWidget(), page.below);
            if (kit)
                EXPECT_EQ(page.value(), before);
            else
                EXPECT_NE(page.value(), before) << "the fixture no longer shows the jump";
        }
    }
}

// Tab and Shift+Tab from the button still bring a field out of view into it.
TEST(KitScrollArea, TabStillScrollsToTheFieldItMovesTo)
{
    struct Case {
        const char *name;
        Qt::Key key;
        QLineEdit *ScrolledPage::*target;
    };
    const Case cases[] = {
        {"Tab to the field below", Qt::Key_Tab, &ScrolledPage::below},
        {"Shift+Tab to the field above", Qt::Key_Backtab, &ScrolledPage::top},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScrolledPage page(true);
        ASSERT_TRUE(page.open());
        QLineEdit *target = page.*c.target;
        ASSERT_FALSE(page.inView(target));
        QTest::keyClick(page.button, c.key);
        flushQueued();
        EXPECT_EQ(QApplication::focusWidget(), target);
        EXPECT_TRUE(page.inView(target)) << "scroll value " << page.value();
    }
}

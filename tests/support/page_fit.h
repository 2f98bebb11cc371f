#pragma once

#include "tests/support/run_task.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace kovnel::test {

// How a scrolling page sits in a window made to measure: how far its last card passes the
// bottom of the view (negative: room left) and how far the page scrolls.
struct PageFit {
    int past = 0;
    int scrollsBy = 0;
};

// Where `last` ends inside the scrolled content of `scroll`.
inline int cardsEnd(const QScrollArea *scroll, const QWidget *last)
{
    return last->mapTo(scroll->widget(), QPoint(0, last->height())).y();
}

// Makes `window` just tall enough for the page's cards to end `over` pixels below the bottom of
// its view, keeping its width. The cards are measured in a window tall enough for no scroll bar,
// whose width is the one they have while the page does not scroll.
inline PageFit fitWindowTo(QWidget *window, const QScrollArea *scroll, const QWidget *last, int over)
{
    const int width = window->width();
    const auto settledAt = [&](int height) {
        return waitUntil([&] {
            return window->height() == height && scroll->widget()->height() >= scroll->viewport()->height();
        });
    };
    const int tall = 3000;
    window->resize(width, tall);
    EXPECT_TRUE(settledAt(tall));
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    const int chrome = window->height() - scroll->maximumViewportSize().height();
    const int target = cardsEnd(scroll, last) - over + chrome;
    window->resize(width, target);
    EXPECT_TRUE(settledAt(target));
    return {cardsEnd(scroll, last) - scroll->viewport()->height(), scroll->verticalScrollBar()->maximum()};
}

// The last card of a scrolling page: the last widget its column lays out.
inline QWidget *lastCard(const QScrollArea *scroll)
{
    QLayout *column = scroll->widget()->layout();
    for (int i = column->count() - 1; i >= 0; --i)
        if (QWidget *w = column->itemAt(i)->widget())
            return w;
    return nullptr;
}

// A page in a window made to measure scrolls only to show what is hidden: never by the padding
// below its last card alone, and to the end of that padding when a card is cut.
inline void expectScrollsOnlyToShowWhatIsHidden(QWidget *window, const QScrollArea *scroll)
{
    const QWidget *last = lastCard(scroll);
    ASSERT_NE(last, nullptr);
    const int padding = scroll->widget()->layout()->contentsMargins().bottom();
    ASSERT_GT(padding, 4);
    const struct {
        const char *name;
        int over;
        bool scrolls;
    } cases[] = {
        {"room for part of the padding", -(padding / 2), false},
        {"the cards end at the view's bottom", 0, false},
        {"plenty of room", -200, false},
        {"a strip of the last card hidden", 10, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PageFit fit = fitWindowTo(window, scroll, last, c.over);
        if (c.scrolls) {
            // A scroll bar narrows the view, and the text may take a line more.
            EXPECT_GE(fit.past, c.over);
            EXPECT_EQ(fit.scrollsBy, fit.past + padding);
        } else {
            EXPECT_EQ(fit.past, c.over);
            EXPECT_EQ(fit.scrollsBy, 0);
        }
    }
}

} // namespace kovnel::test

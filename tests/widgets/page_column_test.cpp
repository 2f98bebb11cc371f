#include "app/core/ui/app_text.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_form.h"
#include "tests/support/run_task.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// An opened page: a card of fixed height, a wrapped paragraph (its height depends on the
// width, as most cards' do, or not at all) and the page's own padding below them.
struct OpenedPage {
    QWidget page;
    QWidget *card = new QWidget;
    KitText *paragraph = nullptr;
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = nullptr;

    OpenedPage(bool wrapped, int bottomPadding)
    {
        column = openedPageColumn(&page, u"Sayfa"_s);
        column->setContentsMargins(16, 16, 16, bottomPadding);
        card->setFixedHeight(200);
        column->addWidget(card);
        if (wrapped) {
            QString words;
            for (int i = 0; i < 80; ++i)
                words += u"dilekçe%1 "_s.arg(i);
            paragraph = new KitText(words, AppText::body);
            paragraph->setMaxLines(40);
            column->addWidget(paragraph);
        }
        column->addStretch(1);
        scroll = page.findChild<QScrollArea *>();
    }
    QWidget *content() const { return scroll->widget(); }
    QScrollBar *bar() const { return scroll->verticalScrollBar(); }
    // Where the last card ends inside the scrolled content.
    int cardsEnd() const
    {
        const QWidget *last = paragraph ? static_cast<QWidget *>(paragraph) : card;
        return last->mapTo(content(), QPoint(0, last->height())).y();
    }
};

// The window is made just tall enough for the cards plus `over` pixels more or less: what
// the page can be scrolled by is what lies out of view, never the padding below its last card
// alone, and the cards keep their full heights.
TEST(OpenedPageColumn, ScrollsOnlyToShowWhatIsHidden)
{
    const struct Case {
        const char *name;
        bool wrapped;
        int width;
        int padding;
        int over; // how far the cards pass the view's bottom (negative: room left)
        bool scrolls;
    } cases[] = {
        {"fixed cards, padding alone passes the view", false, 700, 32, -12, false},
        {"fixed cards, end exactly at the view's bottom", false, 700, 32, 0, false},
        {"fixed cards, room for part of the padding", false, 1280, 16, -8, false},
        {"wrapped text at 700, padding alone passes", true, 700, 32, -20, false},
        {"wrapped text at 1280, padding alone passes", true, 1280, 32, -5, false},
        {"wrapped text at 700, a line hidden", true, 700, 32, 18, true},
        {"fixed cards, some of the card hidden", false, 1280, 16, 4, true},
        {"plenty of room", false, 700, 32, -100, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenedPage p(c.wrapped, c.padding);
        p.page.resize(c.width, 900);
        p.page.show();
        ASSERT_TRUE(test::waitUntil([&] { return p.content()->isVisible() && p.card->height() == 200; }));
        // The view's height that leaves the cards `over` pixels below it.
        const int chrome = p.page.height() - p.scroll->maximumViewportSize().height();
        const int target = p.cardsEnd() - c.over + chrome;
        p.page.resize(c.width, target);
        const auto settled = [&] {
            return p.page.height() == target && p.content()->height() >= p.scroll->viewport()->height()
                   && (!p.paragraph || p.paragraph->height() == p.paragraph->heightForWidth(p.paragraph->width()));
        };
        ASSERT_TRUE(test::waitUntil(settled));
        const int view = p.scroll->viewport()->height();
        // A scroll bar narrows the view, and the text may take a line more: the cards then pass
        // the view by more than asked.
        if (c.scrolls) {
            ASSERT_GE(p.cardsEnd() - view, c.over);
        } else {
            ASSERT_EQ(p.cardsEnd() - view, c.over);
        }
        if (c.scrolls) {
            // Scrolled to the end, the last card shows whole with the padding under it.
            EXPECT_EQ(p.bar()->maximum(), p.cardsEnd() + c.padding - view);
        } else {
            EXPECT_EQ(p.bar()->maximum(), 0);
            EXPECT_LE(p.cardsEnd(), view);
        }
        EXPECT_EQ(p.card->height(), 200);
        if (p.paragraph) {
            EXPECT_EQ(p.paragraph->height(), p.paragraph->heightForWidth(p.paragraph->width()));
        }
    }
}

} // namespace

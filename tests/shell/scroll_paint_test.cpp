#include "app/data/home_providers.h"
#include "app/widgets/common_views.h"
#include "tests/shell/shell_fixture.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

bool nearlySame(QRgb a, QRgb b)
{
    constexpr int kRounding = 2;
    return std::abs(qRed(a) - qRed(b)) <= kRounding && std::abs(qGreen(a) - qGreen(b)) <= kRounding
           && std::abs(qBlue(a) - qBlue(b)) <= kRounding;
}

// Scrolled pages in the light theme (the one with soft shadows), looked at after each step.
class ScrollPaint : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        signIn(1);
        start(1280, 820);
        ASSERT_TRUE(waitFor(u"/"_s));
    }
    QScrollArea *pageScroll() const
    {
        QScrollArea *scroll = nullptr;
        for (auto *a : router->currentPage()->findChildren<QScrollArea *>())
            if (a->isVisible() && a->verticalScrollBar()->maximum() > 0 && (!scroll || a->height() > scroll->height()))
                scroll = a;
        return scroll;
    }
    // Pixels of the scroll area's view that differ between what the window shows now (what
    // was scrolled is moved on screen, not drawn again) and what it shows drawn afresh. Qt
    // rounds the smoothed edge of a shape a little differently where the view's edge cuts it:
    // a rounded control half out of view at the top is one step of colour off from the same
    // pixels moved there whole. Only a difference larger than that is something left behind.
    int stalePixels(QScrollArea *scroll)
    {
        flushEvents();
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect view(scroll->viewport()->mapTo(window.get(), QPoint(0, 0)), scroll->viewport()->size());
        int stale = 0;
        for (int y = view.top(); y <= view.bottom(); ++y)
            for (int x = view.left(); x <= view.right(); ++x)
                stale += !nearlySame(shown.pixel(x, y), fresh.pixel(x, y));
        return stale;
    }
};

TEST_F(ScrollPaint, AScrolledPageLeavesNoPiecesOfCornersBehind)
{
    struct Case {
        const char *name;
        QString location;
        QString tab;
        int width;
    };
    // Pages on the card of wide windows (its corners cut the page) and pages of cards; none
    // of them loads more rows while scrolled, so nothing moves on it but the scrolling.
    const Case cases[] = {
        {"notifications", u"/notifications"_s, {}, 1280},
        {"AI history", u"/ai"_s, {}, 1280},
        {"case tiles, narrow", u"/"_s, u"Dosyalar"_s, 700},
        {"a person's work", u"/ekip/isler/2?ad=Mehmet"_s, {}, 1280},
        {"home with its work board", u"/"_s, u"Ana Sayfa"_s, 1280},
        {"home with its work board, narrow", u"/"_s, u"Ana Sayfa"_s, 700},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resize(c.width, 820);
        if (!c.tab.isEmpty())
            container->set(homeTabProvider, c.tab);
        router->go(c.location);
        ASSERT_TRUE(waitForPage(router->resolve(c.location)));
        // A page still loading pulses its placeholders and is replaced whole when its answer
        // comes: what is compared is the page as it stays.
        EXPECT_TRUE(waitUntil([&] {
            const auto skeletons = router->currentPage()->findChildren<Skeleton *>();
            return std::none_of(skeletons.begin(), skeletons.end(), [](Skeleton *s) { return s->isVisible(); });
        }));
        QScrollArea *scroll = nullptr;
        waitUntil([&] { return (scroll = pageScroll()) != nullptr; });
        if (!scroll) {
            ADD_FAILURE() << "nothing scrolls";
            continue;
        }
        QScrollBar *bar = scroll->verticalScrollBar();
        bar->setValue(0);
        int stale = 0;
        for (int step = 0; step < 12 && bar->value() < bar->maximum(); ++step) {
            bar->setValue(bar->value() + 37);
            stale += stalePixels(scroll);
        }
        EXPECT_EQ(stale, 0);
    }
}

} // namespace

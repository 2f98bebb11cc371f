#include "app/core/clock.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/screen_refresh.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QPromise>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMinute = 60 * 1000;

// The screen's refresh step: counts its runs and, while held, does not finish until released.
struct Step {
    int runs = 0;
    bool hold = false;
    std::optional<QPromise<void>> gate;

    void release()
    {
        if (gate) {
            gate->finish();
            gate.reset();
        }
    }
};

QCoro::Task<> runStep(std::shared_ptr<Step> step)
{
    ++step->runs;
    if (!step->hold)
        co_return;
    step->gate.emplace();
    step->gate->start();
    const QFuture<void> done = step->gate->future();
    co_await done;
}

// The server's data that screens below show, each counting its fetches.
int g_numberFetches = 0;
int g_otherFetches = 0;
QCoro::Task<int> fetchNumber(Ref) { co_return ++g_numberFetches; }
QCoro::Task<int> fetchOther(Ref) { co_return ++g_otherFetches; }
const FutureProvider<int> numberProvider{"number", fetchNumber};
const FutureProvider<int> otherProvider{"other", fetchOther};
// Fetched once for the run: a refresh leaves it alone.
const FutureProvider<int> keptProvider{"kept", fetchOther, Freshness::kept};

// A window with a stack of two pages, the first carrying a refresh; time moves by hand.
class ScreenRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_numberFetches = g_otherFetches = 0;
        container.overrideWith(clockProvider, std::shared_ptr<const Clock>(clock));
        window = std::make_unique<QWidget>();
        auto *l = new QVBoxLayout(window.get());
        stack = new QStackedWidget;
        l->addWidget(stack);
        screen = addScreen();
        other = new QWidget;
        stack->addWidget(other);
        refresh = attach(screen, step);
        window->resize(400, 300);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override { window.reset(); }

    QWidget *addScreen()
    {
        auto *w = new QWidget;
        stack->addWidget(w);
        return w;
    }
    ScreenRefresh *attach(QWidget *w, std::shared_ptr<Step> s)
    {
        return new ScreenRefresh(container, w, [s] { return runStep(s); }, u"Yenilenemedi: "_s);
    }
    // Another page covers the screen for `ms`, then goes.
    void leaveFor(qint64 ms)
    {
        stack->setCurrentWidget(other);
        clock->advance(ms);
        stack->setCurrentWidget(screen);
    }
    // The program in the background for `ms` (another program's window active), then back.
    void backgroundFor(qint64 ms)
    {
        QApplication::setActiveWindow(nullptr);
        clock->advance(ms);
        QApplication::setActiveWindow(window.get());
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ProviderContainer container;
    std::unique_ptr<QWidget> window;
    QStackedWidget *stack = nullptr;
    QWidget *screen = nullptr;
    QWidget *other = nullptr;
    std::shared_ptr<Step> step = std::make_shared<Step>();
    ScreenRefresh *refresh = nullptr;
};

} // namespace

TEST_F(ScreenRefreshTest, F5AndTheBarControlRunTheStepOneAtATime)
{
    auto *button = refresh->createButton(u"refresh"_s, screen);
    EXPECT_EQ(button->toolTip(), u"Yenile");
    EXPECT_EQ(button->objectName(), u"refresh");
    EXPECT_EQ(ScreenRefresh::of(screen), refresh);
    EXPECT_EQ(ScreenRefresh::of(other), nullptr);

    // F5 wherever the focus is: on nothing, and on a field of another part of the window
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(step->runs, 1);

    step->hold = true;
    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(step->runs, 2);
    EXPECT_TRUE(refresh->running());
    // asked again meanwhile, twice: one more run once the running one has ended
    QTest::keyClick(window.get(), Qt::Key_F5);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(step->runs, 2);
    step->release();
    ASSERT_TRUE(waitUntil([&] { return step->runs == 3; }));
    step->release();
    ASSERT_TRUE(waitUntil([&] { return !refresh->running(); }));
    EXPECT_EQ(step->runs, 3);
    // nothing asked meanwhile: nothing more
    step->hold = false;
    QTest::keyClick(window.get(), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return !refresh->running(); }));
    EXPECT_EQ(step->runs, 4);
}

TEST_F(ScreenRefreshTest, F5GoesToTheShownScreenOnly)
{
    auto covered = std::make_shared<Step>();
    attach(other, covered);
    stack->setCurrentWidget(other);
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(covered->runs, 1);
    EXPECT_EQ(step->runs, 0);
    stack->setCurrentWidget(screen);
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(covered->runs, 1);
    EXPECT_EQ(step->runs, 1);
}

TEST_F(ScreenRefreshTest, ComingBackRefreshesDataOlderThanAMinute)
{
    struct Case {
        const char *what;
        qint64 away;
        int runs;
    };
    const Case cases[] = {
        {"a short look elsewhere", 5 * 1000, 0},
        {"just under a minute", kMinute - 1, 0},
        {"a minute", kMinute, 1},
        {"an hour", 60 * kMinute, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        step->runs = 0;
        refresh->markFresh();
        leaveFor(c.away);
        EXPECT_EQ(step->runs, c.runs);
    }
    // the first showing of a screen is no coming back, however old the clock says it is
    auto later = std::make_shared<Step>();
    QWidget *fresh = addScreen();
    attach(fresh, later);
    clock->advance(10 * kMinute);
    stack->setCurrentWidget(fresh);
    EXPECT_EQ(later->runs, 0);
}

TEST_F(ScreenRefreshTest, AgeCountsFromTheLastRefresh)
{
    clock->advance(50 * 1000);
    QTest::keyClick(window.get(), Qt::Key_F5);
    ASSERT_EQ(step->runs, 1);
    // 50 s after start and 30 s after the refresh: fresh enough
    leaveFor(30 * 1000);
    EXPECT_EQ(step->runs, 1);
}

TEST_F(ScreenRefreshTest, WindowActiveAgainAfterFiveMinutesRefreshesTheShownScreen)
{
    struct Case {
        const char *what;
        qint64 away;
        int runs;
    };
    const Case cases[] = {
        {"a minute away", kMinute, 0},
        {"just under five minutes", 5 * kMinute - 1, 0},
        {"five minutes", 5 * kMinute, 1},
        {"a night", 12 * 60 * kMinute, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        step->runs = 0;
        backgroundFor(c.away);
        EXPECT_EQ(step->runs, c.runs);
    }

    // the covered screen stays as it is; the shown one refreshes
    auto shown = std::make_shared<Step>();
    attach(other, shown);
    stack->setCurrentWidget(other);
    step->runs = 0;
    backgroundFor(10 * kMinute);
    EXPECT_EQ(shown->runs, 1);
    EXPECT_EQ(step->runs, 0);
}

TEST_F(ScreenRefreshTest, TimeInOneOfOurOwnDialogsIsNoTimeInTheBackground)
{
    QDialog dialog(window.get());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    clock->advance(20 * kMinute);
    QApplication::setActiveWindow(window.get());
    EXPECT_EQ(step->runs, 0);
}

TEST_F(ScreenRefreshTest, APageOpenedAgainRefreshesWhatAnEarlierVisitFetched)
{
    struct Case {
        const char *what;
        qint64 sinceFirstVisit;
        int runs;
    };
    const Case cases[] = {
        {"opened again at once", 1000, 0},
        {"opened again two minutes later", 2 * kMinute, 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString key = u"document:"_s + QString::number(++n);
        QWidget *first = addScreen();
        attach(first, std::make_shared<Step>())->followAge(key);
        stack->setCurrentWidget(first);
        stack->setCurrentWidget(screen);
        delete first;

        clock->advance(c.sinceFirstVisit);
        auto again = std::make_shared<Step>();
        QWidget *second = addScreen();
        attach(second, again)->followAge(key);
        stack->setCurrentWidget(second);
        EXPECT_EQ(again->runs, c.runs);
        stack->setCurrentWidget(screen);
        delete second;
    }
}

TEST_F(ScreenRefreshTest, APageMadeAnewOverDataAnEarlierOneFetchedRefreshesItWhenOld)
{
    struct Case {
        const char *what;
        qint64 sinceFetched;
        int runs;
    };
    const Case cases[] = {
        {"fetched ten seconds ago", 10 * 1000, 0},
        {"fetched two minutes ago", 2 * kMinute, 1},
    };
    const auto nothing = [](const auto &) {};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        container.invalidate(numberProvider);
        // the first page fetched it; the page opened again (the same route, the home page from
        // the sidebar) is another widget over the same data
        QWidget *first = addScreen();
        container.watch(numberProvider, first, nothing);
        attach(first, std::make_shared<Step>());
        stack->setCurrentWidget(first);
        ASSERT_TRUE(waitUntil([&] { return container.read(numberProvider).isData(); }));
        stack->setCurrentWidget(screen);
        delete first;

        clock->advance(c.sinceFetched);
        const int fetches = g_numberFetches;
        auto again = std::make_shared<Step>();
        QWidget *second = addScreen();
        container.watch(numberProvider, second, nothing);
        attach(second, again);
        stack->setCurrentWidget(second);
        EXPECT_EQ(again->runs, c.runs);
        // the step does not name the value: the refresh fetches it all the same
        EXPECT_EQ(g_numberFetches - fetches, c.runs);
        ASSERT_TRUE(waitUntil([&] { return container.read(numberProvider).isData(); }));
        stack->setCurrentWidget(screen);
        delete second;
    }
}

TEST_F(ScreenRefreshTest, ARefreshFetchesAgainEverySectionOnceAndNothingElse)
{
    const auto nothing = [](const auto &) {};
    QWidget *page = addScreen();
    auto *section = new QWidget(page); // a part of the page that follows its own data
    container.watch(numberProvider, page, nothing);
    container.watch(otherProvider, section, nothing);
    container.watch(keptProvider, section, nothing);
    const auto held = std::make_shared<Step>();
    // the step names one of the two values
    auto *pageRefresh = new ScreenRefresh(
        container, page,
        [this, held] {
            container.invalidate(numberProvider);
            return runStep(held);
        },
        u"Yenilenemedi: "_s);
    stack->setCurrentWidget(page);
    ASSERT_TRUE(waitUntil([&] {
        return container.read(numberProvider).isData() && container.read(otherProvider).isData()
               && container.read(keptProvider).isData();
    }));
    // followed elsewhere only: not the page's
    const int otherBefore = g_otherFetches;
    const int numberBefore = g_numberFetches;
    clock->advance(1000);
    QTest::keyClick(window.get(), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return !pageRefresh->running(); }));
    EXPECT_EQ(held->runs, 1);
    EXPECT_EQ(g_numberFetches - numberBefore, 1) << "the step's value, fetched once";
    EXPECT_EQ(g_otherFetches - otherBefore, 1) << "the section's value; the kept one not";

    // coming back after a minute does the same
    stack->setCurrentWidget(other);
    clock->advance(kMinute);
    stack->setCurrentWidget(page);
    EXPECT_EQ(held->runs, 2);
    EXPECT_EQ(g_numberFetches - numberBefore, 2);
    EXPECT_EQ(g_otherFetches - otherBefore, 2);
}

/*
 * Checks that a burst of calls collapses into one delayed action, and that walking the license
 * entries stops as soon as the reader asks. Two debouncer cases move a fake timer by hand, so one
 * millisecond before the deadline can be told from the deadline itself; a third uses the real
 * timer and waits on the event loop. The registry case records what the collectors produce as well
 * as what the reader receives, since the second alone would not reveal needless reading.
 */
#include "app/core/debouncer.h"
#include "app/core/license_registry.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// The debouncer on a hand-moved timer, so that a stalled machine cannot change what is seen.
struct ManualDebouncer {
    explicit ManualDebouncer(std::chrono::milliseconds delay = Debouncer::defaultDelay)
        : timer(new test::ManualDebounceTimer), debouncer(delay, std::unique_ptr<DebounceTimer>(timer))
    {
    }
    // Must stay declared before debouncer: members are initialised in this order, and the
    // debouncer's initialiser wraps this pointer in a unique_ptr.
    test::ManualDebounceTimer *timer; // owned by the debouncer
    Debouncer debouncer;
};

TEST(Debouncer, OnlyTheLastActionRunsTheDelayAfterTheLastCall)
{
    using std::chrono::milliseconds;
    ManualDebouncer m; // 350 ms
    QStringList ran;
    m.debouncer.run([&] { ran << u"1"_s; });
    m.timer->advance(milliseconds(100));
    m.debouncer.run([&] { ran << u"2"_s; });
    m.timer->advance(milliseconds(300));
    // Restarts the delay at 400 ms, so the action is due at 750 ms: 349 ms more leaves it pending
    // and the next 1 ms fires it.
    m.debouncer.run([&] { ran << u"3"_s; });
    m.timer->advance(milliseconds(349));
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(m.debouncer.isPending());
    m.timer->advance(milliseconds(1));
    EXPECT_EQ(ran, QStringList{u"3"_s});
    EXPECT_FALSE(m.debouncer.isPending());
    m.timer->advance(milliseconds(1000));
    EXPECT_EQ(ran, QStringList{u"3"_s});
}

TEST(Debouncer, CancelRunsNothingAndAnActionMayRunAgain)
{
    using std::chrono::milliseconds;
    ManualDebouncer m(milliseconds(30));
    int runs = 0;
    m.debouncer.run([&] { ++runs; });
    m.debouncer.cancel();
    m.debouncer.cancel();
    m.timer->advance(milliseconds(120));
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(m.debouncer.isPending());

    // an action that schedules the next one (a search that retries) is not lost
    std::function<void()> again = [&] {
        if (++runs < 3)
            m.debouncer.run(again);
    };
    m.debouncer.run(again);
    // Runs goes 1, 2, 3: the first two runs schedule another, the third fails the test against 3
    // and schedules nothing.
    for (int i = 0; i < 3; ++i)
        m.timer->advance(milliseconds(30));
    EXPECT_EQ(runs, 3);
    m.debouncer.cancel(); // after it fired: nothing happens
    EXPECT_EQ(runs, 3);
}

TEST(Debouncer, TheProgramsTimerFiresOnTheEventLoop)
{
    Debouncer d(std::chrono::milliseconds(20));
    int runs = 0;
    d.run([&] { ++runs; });
    EXPECT_TRUE(d.isPending());
    EXPECT_EQ(runs, 0); // never at once
    ASSERT_TRUE(test::waitUntil([&] { return runs == 1; }));
    EXPECT_FALSE(d.isPending());
}

TEST(LicenseRegistry, StopsCollectorsWhenTheReaderStops)
{
    LicenseRegistry reg;
    QStringList produced;
    auto collector = [&produced](const QString &prefix) {
        return [&produced, prefix](const LicenseRegistry::Sink &sink) {
            for (int i = 1; i <= 3; ++i) {
                const QString name = prefix + QString::number(i);
                produced << name;
                if (!sink({name, u"text"_s}))
                    return;
            }
        };
    };
    reg.addCollector(collector(u"a"_s));
    reg.addCollector(collector(u"b"_s));
    EXPECT_EQ(reg.entries().size(), 6);

    // The entries() call ran both collectors and left six names here.
    produced.clear();
    QStringList seen;
    reg.visit([&](const LicenseEntry &e) {
        seen << e.packageName;
        // True after a1, false after a2, so neither a3 nor the second collector may be reached.
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, (QStringList{u"a1"_s, u"a2"_s}));
    EXPECT_EQ(produced, (QStringList{u"a1"_s, u"a2"_s})); // nothing read past the stop
}

} // namespace

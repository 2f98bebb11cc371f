#include "app/core/debouncer.h"
#include "app/core/license_registry.h"
#include "tests/support/run_task.h"

#include <QElapsedTimer>
#include <QStringList>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

TEST(Debouncer, OnlyTheLastActionRunsAfterTheDelay)
{
    Debouncer d; // 350 ms
    QStringList ran;
    QElapsedTimer sinceLast;
    qint64 ranAfter = -1;
    d.run([&] { ran << u"1"_s; });
    QTest::qWait(100);
    d.run([&] { ran << u"2"_s; });
    QTest::qWait(100);
    sinceLast.start();
    d.run([&] {
        ran << u"3"_s;
        ranAfter = sinceLast.elapsed();
    });
    ASSERT_TRUE(test::waitUntil([&] { return !ran.isEmpty(); }, std::chrono::seconds(3)));
    QTest::qWait(50);
    EXPECT_EQ(ran, QStringList{u"3"_s});
    EXPECT_GE(ranAfter, 330); // a coarse timer may fire up to 5 % early
    EXPECT_LT(ranAfter, 2000); // generous: CI machines are shared
    EXPECT_FALSE(d.isPending());
}

TEST(Debouncer, CancelRunsNothingAndIsHarmlessTwice)
{
    Debouncer d(std::chrono::milliseconds(30));
    int runs = 0;
    d.run([&] { ++runs; });
    d.cancel();
    d.cancel();
    QTest::qWait(120);
    EXPECT_EQ(runs, 0);
    // Still usable afterwards.
    d.run([&] { ++runs; });
    EXPECT_TRUE(test::waitUntil([&] { return runs == 1; }, std::chrono::seconds(2)));
    d.cancel(); // after it fired: nothing happens
    EXPECT_EQ(runs, 1);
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

    produced.clear();
    QStringList seen;
    reg.visit([&](const LicenseEntry &e) {
        seen << e.packageName;
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, (QStringList{u"a1"_s, u"a2"_s}));
    EXPECT_EQ(produced, (QStringList{u"a1"_s, u"a2"_s})); // nothing read past the stop
}

} // namespace

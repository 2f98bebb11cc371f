// The portal request pacer on a hand-moved clock: gaps, the per-minute cap, the hold while the
// portal page is busy, the stored next time across restarts, stopping, and the queue.

#include "app/features/courtsync/portal/uyap_tempo.h"
#include "tests/courtsync/fake_portal.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Puts the request pacer through its rules on a hand-moved clock, so waits of minutes can be
// checked to the millisecond. The fixture builds pacers over one shared clock and preference
// store, and its request helper sends a single job through sirayla and gives back when that job
// started. Table tests set the clock back and empty the store before each case, because a next
// time left by one case would delay the first request of the following one. The queue test at the
// end uses jobs with a short real wait, so that overlapping jobs would show up in a counter.
QCoro::Task<int> instantWork(std::shared_ptr<ManualClock> clock, std::vector<qint64> *startedAt, int value)
{
    startedAt->push_back(clock->now().toMSecsSinceEpoch());
    co_return value;
}

// A record whose read and write both throw, used to show that a broken store neither blocks the
// pacer for good nor removes its gap.
class ThrowingRecord final : public TempoKaydi {
public:
    std::optional<QDateTime> oku() override
    {
        // Counted before the throw, so that a failed read is counted too.
        ++reads;
        throw AppError(QStringLiteral("tercih okunamadı"));
    }
    void yaz(const QDateTime &) override { throw AppError(QStringLiteral("tercih yazılamadı")); }
    int reads = 0;
};

// GoogleTest builds a new fixture for each test, so clock, store and sleep list start fresh per
// test but not per table row.
class TempoTest : public ::testing::Test {
protected:
    // The default random source answers 0, which makes each gap the shortest allowed, 25 s under
    // the default limits. Pacers made here share prefs, so a later one finds the next time that an
    // earlier one stored.
    std::shared_ptr<UyapTempo> makeTempo(std::function<qint64(qint64)> random = [](qint64) { return qint64(0); })
    {
        return UyapTempo::create(std::make_shared<TercihTempoKaydi>(prefs), {clock, clockSleep(clock, &slept), random});
    }

    // Runs one request through the pacer; answers the time (ms after t0) at which it started.
    qint64 request(UyapTempo &tempo, UyapTempo::ActivitySource activity = {}, UyapTempo::StopTest stop = [] { return false; })
    {
        std::vector<qint64> started;
        auto c = clock;
        // The job holds a reference to the local list, which is sound because runTask has finished
        // the job before this method returns.
        std::function<QCoro::Task<int>()> work = [c, &started] { return instantWork(c, &started, 1); };
        runTask(tempo.sirayla<int>(work, stop, activity));
        // If the work was never run the list is empty and at() throws, so the test fails instead
        // of reporting a false time.
        return started.at(0) - t0.toMSecsSinceEpoch();
    }

    // Asks when() anew on each call, so the reported activity can change while a request is being
    // held. The value goes to the inner coroutine as a parameter because parameters are kept in
    // the coroutine's own frame; a captured value would be gone once the temporary lambda is
    // destroyed.
    UyapTempo::ActivitySource activityAt(std::function<std::optional<QDateTime>()> when)
    {
        return [when]() -> QCoro::Task<std::optional<QDateTime>> {
            return [](std::optional<QDateTime> t) -> QCoro::Task<std::optional<QDateTime>> { co_return t; }(when());
        };
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
    std::vector<qint64> slept;
    // Initialised from clock, so it must stay declared after it. It keeps the starting moment
    // while the clock moves on.
    const QDateTime t0 = clock->now();
};

TEST_F(TempoTest, ServerLimitsOnlySlowThePaceDown)
{
    struct Case {
        std::optional<qint64> perMinute, least, most;
        int wantLeast, wantMost, wantPerMinute;
    };
    // The built-in values are 25 s, 40 s and two a minute. A shorter least gap or a higher count
    // is not taken over, the count never falls below 1, and a longest gap below the shortest is
    // raised to it: 60 and 30 give 60 and 60. The longest gap ends at 86400 s.
    const Case cases[] = {
        {{}, {}, {}, 25, 40, 2},
        {10, 20, 5, 25, 40, 2},
        {0, 60, 30, 60, 60, 1},
        {1, 30, 90, 30, 90, 1},
        {-5, -100, std::numeric_limits<qint64>::max(), 25, 86400, 1},
    };
    auto tempo = makeTempo();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.wantLeast << "/" << c.wantMost << "/" << c.wantPerMinute);
        // One pacer takes all rows in turn. The row wanting 30 follows the one that set 60, so
        // limits replace the earlier ones instead of piling up.
        tempo->ayarla(c.perMinute, c.least, c.most);
        EXPECT_EQ(tempo->enAzSaniye(), c.wantLeast);
        EXPECT_EQ(tempo->enCokSaniye(), c.wantMost);
        EXPECT_EQ(tempo->dakikadaEnCok(), c.wantPerMinute);
    }
}

TEST_F(TempoTest, RequestsGoOutAtTheirGapsAndNeverThreeInAMinute)
{
    struct Case {
        const char *name;
        qint64 perMinute;
        qint64 randomPick; // what the random source answers (0 .. 15 000)
        std::vector<qint64> wantStartsMs;
    };
    // A start has to satisfy both the gap and the cap. With two a minute and 25 s gaps, the fourth
    // is due at 61 + 25 = 86 s, just when the second, from 25 s, is 61 s old. The fifth would be
    // due at 111 s but waits for the third to reach that age, at 122 s. With 40 s gaps the cap
    // never comes into play.
    const Case cases[] = {
        // 0, 25, then the third would be at 50 but the first is not 61 s old yet.
        {"shortest gap, two a minute", 2, 0, {0, 25'000, 61'000, 86'000, 122'000}},
        {"longest gap", 2, 15'000, {0, 40'000, 80'000, 120'000}},
        {"one a minute", 1, 0, {0, 61'000, 122'000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clock->set(t0);
        prefs->values.clear();
        std::vector<qint64> asked;
        // Notes the upper bound the pacer asks for, then answers with the fixed pick of the case.
        auto tempo = makeTempo([&](qint64 highest) {
            asked.push_back(highest);
            return c.randomPick;
        });
        tempo->ayarla(c.perMinute, {}, {});
        std::vector<qint64> starts;
        for (size_t i = 0; i < c.wantStartsMs.size(); ++i)
            starts.push_back(request(*tempo));
        EXPECT_EQ(starts, c.wantStartsMs);
        // The bound is the width of the range, 40 s - 25 s = 15,000 ms; the pick is added to the
        // shortest gap.
        EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](qint64 h) { return h == 15'000; }));
        // Each finished request stores its successor's time for the next run of the program.
        EXPECT_EQ(prefs->integer(TercihTempoKaydi::kAnahtar), tempo->sonraki()->toMSecsSinceEpoch());
        // The next time holds the gap alone, not the cap. With one a minute the last start is at
        // 122 s and the next time is 147 s, although the cap would hold that request until 183 s.
        EXPECT_EQ(t0.msecsTo(*tempo->sonraki()), c.wantStartsMs.back() + 25'000 + c.randomPick);
    }
    // The pacer never sleeps more than a second at a time, so a stop is seen within one.
    EXPECT_FALSE(slept.empty());
    EXPECT_TRUE(std::all_of(slept.begin(), slept.end(), [](qint64 ms) { return ms > 0 && ms <= 1000; }));
}

TEST_F(TempoTest, TheSystemRandomGapStaysWithinTheLimits)
{
    // An empty random function makes the pacer use its own source.
    auto tempo = UyapTempo::create(std::make_shared<TercihTempoKaydi>(prefs), {clock, clockSleep(clock), {}});
    qint64 lowest = std::numeric_limits<qint64>::max(), highest = 0;
    for (int i = 0; i < 300; ++i) {
        request(*tempo);
        // The work takes no time on this clock, so now is still the moment the request started and
        // the difference is exactly the gap drawn.
        const qint64 gap = clock->now().msecsTo(*tempo->sonraki());
        lowest = std::min(lowest, gap);
        highest = std::max(highest, gap);
    }
    EXPECT_GE(lowest, 25'000);
    EXPECT_LE(highest, 40'000);
    EXPECT_GT(highest - lowest, 5'000) << "the gaps should spread over the range";
}

TEST_F(TempoTest, StoredNextTimeIsReadOnceAndCapped)
{
    struct Case {
        const char *name;
        std::optional<QVariant> stored; // milliseconds since the epoch
        qint64 wantFirstMs;
    };
    const qint64 base = t0.toMSecsSinceEpoch();
    // The stored value is an absolute time. One that has passed or cannot be read as a number
    // causes no wait, and one too far ahead is cut to 40 s from now, so a wrong value cannot block
    // requests for long.
    const Case cases[] = {
        {"nothing stored", std::nullopt, 0},
        {"in the past", QVariant::fromValue<qint64>(base - 3'600'000), 0},
        {"12 s ahead", QVariant::fromValue<qint64>(base + 12'000), 12'000},
        {"10 min ahead is cut to the longest gap", QVariant::fromValue<qint64>(base + 600'000), 40'000},
        {"as text after a reload", QVariant(QString::number(base + 5'000)), 5'000},
        {"not a number", QVariant(QStringLiteral("yarın")), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clock->set(t0);
        prefs->values.clear();
        if (c.stored)
            prefs->values.insert(TercihTempoKaydi::kAnahtar, *c.stored);
        auto tempo = makeTempo();
        EXPECT_EQ(request(*tempo), c.wantFirstMs);
        // Read once: changing the stored time now does not move the next request.
        prefs->values.insert(TercihTempoKaydi::kAnahtar, QVariant::fromValue<qint64>(base + 3'600'000));
        // A second read would find the time an hour ahead, cut it to 40 s and so miss the expected
        // 25 s.
        EXPECT_EQ(request(*tempo), c.wantFirstMs + 25'000);
    }

    // Across a restart: a new pacer over the same preferences keeps the gap of the old one.
    clock->set(t0);
    prefs->values.clear();
    // The pick of 7 s makes the stored next time 25 + 7 = 32 s after t0.
    auto before = makeTempo([](qint64) { return qint64(7'000); });
    request(*before);
    clock->advance(3'000); // the program restarts three seconds later
    auto after = makeTempo();
    // The new pacer would pick 0 itself, yet waits the remaining 29 s, since the stored time is
    // absolute and not a length.
    EXPECT_EQ(request(*after), 32'000);
}

TEST_F(TempoTest, StoreFailures)
{
    auto record = std::make_shared<ThrowingRecord>();
    auto tempo = UyapTempo::create(record, {clock, clockSleep(clock), [](qint64) { return qint64(0); }});
    std::vector<qint64> started;
    auto c = clock;
    std::function<QCoro::Task<int>()> work = [c, &started] { return instantWork(c, &started, 1); };
    // A failed read reaches the first caller, whose work is not run...
    EXPECT_THROW(runTask(tempo->sirayla<int>(work, [] { return false; }, {})), AppError);
    EXPECT_TRUE(started.empty());
    // With the read failed and no work run, there is no next time, so the following request may
    // start at once.
    EXPECT_FALSE(tempo->sonraki());
    // ...and is not tried again; a failed write is ignored and the gap in memory still holds.
    EXPECT_EQ(runTask(tempo->sirayla<int>(work, [] { return false; }, {})), 1);
    EXPECT_EQ(runTask(tempo->sirayla<int>(work, [] { return false; }, {})), 1);
    EXPECT_EQ(record->reads, 1);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1] - started[0], 25'000);
}

TEST_F(TempoTest, ADueRequestWaitsForAQuietPortalPage)
{
    struct Case {
        const char *name;
        // Takes the current time because the pacer asks again during the hold, and some cases move
        // their last activity along with the clock.
        std::function<std::optional<QDateTime>(const QDateTime &now)> activity;
        qint64 wantStartMs;
    };
    const QDateTime start = t0;
    // Ten seconds of quiet are needed, and exactly ten are enough. Activity 9 s ago therefore
    // costs 1 s, and clicks that end at 30 s delay the start to 40 s. After 180 s the request goes
    // out even if the page is still busy.
    const Case cases[] = {
        {"no activity known", [](const QDateTime &) { return std::optional<QDateTime>(); }, 0},
        {"quiet for 10 s", [start](const QDateTime &) { return std::optional(start.addSecs(-10)); }, 0},
        {"busy 9 s ago: waits until 10 s of quiet", [start](const QDateTime &) { return std::optional(start.addSecs(-9)); }, 1'000},
        {"clicking until 30 s, then quiet", [start](const QDateTime &now) {
             return std::optional(std::min(now, start.addSecs(30)));
         }, 40'000},
        {"clicking all the time: held at most 180 s", [](const QDateTime &now) { return std::optional(now.addMSecs(-500)); }, 180'000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clock->set(t0);
        prefs->values.clear();
        auto tempo = makeTempo();
        auto cl = clock;
        auto fn = c.activity;
        // The pacer is new and the store empty, so no gap applies and the start time shows the
        // hold alone.
        EXPECT_EQ(request(*tempo, activityAt([cl, fn] { return fn(cl->now()); })), c.wantStartMs);
    }
}

TEST_F(TempoTest, AStopIsSeenWithinASecondAndSendsNothing)
{
    struct Case {
        const char *name;
        bool busyPage; // the stop comes while held by page activity rather than by the gap
    };
    for (const Case c : {Case{"waiting for the gap", false}, Case{"held by a busy page", true}}) {
        SCOPED_TRACE(c.name);
        clock->set(t0);
        prefs->values.clear();
        auto tempo = makeTempo();
        request(*tempo); // the next one is due 25 s later
        const QDateTime next = *tempo->sonraki();
        // The request is due at 25 s. A stop at 12.3 s falls into the wait for the gap; one at
        // 30.5 s comes after the due time, while the busy page is holding the request.
        const QDateTime stopAt = c.busyPage ? t0.addMSecs(30'500) : t0.addMSecs(12'300);
        auto cl = clock;
        std::vector<qint64> started;
        std::function<QCoro::Task<int>()> work = [cl, &started] { return instantWork(cl, &started, 1); };
        UyapTempo::StopTest stop = [cl, stopAt] { return cl->now() >= stopAt; };
        // Reports activity at this very moment whenever asked, so the page is never quiet and the
        // hold lasts until the stop.
        UyapTempo::ActivitySource busy = activityAt([cl] { return std::optional(cl->now()); });
        EXPECT_THROW(runTask(tempo->sirayla<int>(work, stop, c.busyPage ? busy : UyapTempo::ActivitySource{})),
                     UyapTempoIptal);
        EXPECT_TRUE(started.empty());
        EXPECT_GE(clock->now(), stopAt);
        EXPECT_LE(stopAt.msecsTo(clock->now()), 1000);
        // Nothing was sent, so the request that follows keeps the due time set by the first one.
        EXPECT_EQ(tempo->sonraki(), next) << "a stopped wait sets no new gap";
        // The queue moves on.
        EXPECT_EQ(runTask(tempo->sirayla<int>(work, [] { return false; }, {})), 1);
    }
}

// Logs its start and end and tracks how many jobs run at once. The count goes down before the
// throw, so a failing job does not leave it too high. The result is the log length at the end,
// which depends on the order of the jobs.
QCoro::Task<int> slowWork(std::vector<QString> *log, QString name, bool fail, int *inFlight, int *maxInFlight)
{
    log->push_back(name + QStringLiteral(" başladı"));
    ++*inFlight;
    *maxInFlight = std::max(*maxInFlight, *inFlight);
    co_await QCoro::sleepFor(5ms); // a real wait, so a second request could overlap if allowed
    --*inFlight;
    log->push_back(name + QStringLiteral(" bitti"));
    if (fail)
        throw UyapAgHatasi(QStringLiteral("hata"));
    co_return int(log->size());
}

QCoro::Task<std::vector<QString>> threeAtOnce(std::shared_ptr<UyapTempo> tempo, std::vector<QString> *log, int *inFlight,
                                             int *maxInFlight)
{
    std::vector<QCoro::Task<int>> tasks;
    std::vector<QString> outcomes;
    // All three requests are handed over before the first is awaited; QCoro tasks start at once,
    // so they really stand in the queue together.
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::number(i + 1);
        std::function<QCoro::Task<int>()> work = [log, name, i, inFlight, maxInFlight] {
            return slowWork(log, name, i == 0, inFlight, maxInFlight);
        };
        tasks.push_back(tempo->sirayla<int>(work, [] { return false; }, {}));
    }
    for (auto &t : tasks) {
        // A failure of the work comes out where its task is awaited. Catching it per task lets the
        // remaining ones still be collected.
        try {
            outcomes.push_back(QString::number(co_await std::move(t)));
        } catch (const UyapAgHatasi &e) {
            outcomes.push_back(e.message());
        }
    }
    co_return outcomes;
}

TEST_F(TempoTest, RequestsRunOneAtATimeInTheOrderAskedAndAFailureDoesNotBlock)
{
    auto tempo = makeTempo();
    std::vector<QString> log;
    int inFlight = 0, maxInFlight = 0;
    const auto outcomes = runTask(threeAtOnce(tempo, &log, &inFlight, &maxInFlight));
    EXPECT_EQ(maxInFlight, 1);
    const std::vector<QString> wantLog{u"1 başladı"_s, u"1 bitti"_s, u"2 başladı"_s, u"2 bitti"_s, u"3 başladı"_s, u"3 bitti"_s};
    EXPECT_EQ(log, wantLog);
    // Each job writes two lines, so the second ends with 4 in the log and the third with 6; the
    // first throws instead of answering 2.
    EXPECT_EQ(outcomes, (std::vector<QString>{u"hata"_s, u"4"_s, u"6"_s}));
    // The failed first request still counts: 0, 25 s, and the third waits for 61 s.
    EXPECT_EQ(t0.msecsTo(clock->now()), 61'000);
}

} // namespace

/*
 * Exercises the provider container: values are built on first read, kept, rebuilt when something
 * they watch changes, and fetched asynchronously through loading, data and error states. The cases
 * share a small graph in which the store feeds the client, the search feeds the page, and the list
 * fetch watches client, search and page. The store throws until it is overridden, so an override
 * has to come before the first successful read of anything built on it. Global counters, zeroed
 * before each case, record builds, fetches and disposals, while waitUntil waits for asynchronous
 * work to reach a given state.
 */
#include "app/core/clock.h"
#include "app/core/provider.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Providers used by the tests; counters show how often bodies ran.
int g_builds = 0;
// Raised by fetchList and fetchDetail as they start; lengthOfList does not count, since it only
// awaits the list.
int g_fetches = 0;
int g_fetchesEnded = 0; // however they ended: answered, failed or dropped with their container
// Raised by the client's dispose callback alone, so it counts client values that were let go.
int g_disposed = 0;

const Provider<QString> storeProvider{"store", [](Ref) -> QString {
                                          throw AppError(u"SessionStore main() içinde sağlanmalı."_s);
                                      }};
// watch reads the store and also records the dependency, so overriding the store with another
// value rebuilds the client: "depo" gives "depo-istemci".
const Provider<QString> clientProvider{"client", [](Ref ref) -> QString {
                                           ++g_builds;
                                           ref.onDispose([] { ++g_disposed; });
                                           return ref.watch(storeProvider) + u"-istemci"_s;
                                       }};
const StateProvider<QString> searchProvider{"search", [](Ref) { return QString(); }};
// The search text itself is not used. Watching it is what puts the page back to 1 when the search
// changes, even after a test has set the page to 3.
const StateProvider<int> pageProvider{"page", [](Ref ref) {
                                          ref.watch(searchProvider);
                                          return 1;
                                      }};

// Counting in the destructor covers a return, a throw and a coroutine frame destroyed while it is
// suspended.
struct CountsTheEnd {
    ~CountsTheEnd() { ++g_fetchesEnded; }
};

// All three values are watched before the first co_await, so the dependencies are known while the
// fetch is still waiting and the answer describes the state at its start. The pause leaves time
// for a test to change the search and supersede the fetch. With the search "ali" on page 1 the
// answer is "depo-istemci|ali|1".
QCoro::Task<QString> fetchList(Ref ref)
{
    ++g_fetches;
    const CountsTheEnd end;
    const QString client = ref.watch(clientProvider);
    const QString search = ref.watch(searchProvider);
    const int page = ref.watch(pageProvider);
    co_await QCoro::sleepFor(5ms);
    if (search == u"hata")
        throw AppError(u"Kayıt bulunamadı."_s);
    co_return u"%1|%2|%3"_s.arg(client, search).arg(page);
}
const FutureProvider<QString> listProvider{"list", fetchList};

QCoro::Task<QString> fetchDetail(Ref ref, int id)
{
    ++g_fetches;
    const CountsTheEnd end;
    // The value is ignored; watching it ties the member to the store, so a reset of the store's
    // dependents reaches the details too.
    ref.watch(clientProvider);
    co_await QCoro::sleepFor(1ms);
    co_return u"dosya-%1"_s.arg(id);
}
const FutureFamily<QString, int> detailProvider{"detail", fetchDetail};

QCoro::Task<int> lengthOfList(Ref ref)
{
    // Asking through ref makes the list a dependency: when the list goes stale, so does this
    // length.
    const QString list = co_await ref.future(listProvider);
    co_return int(list.size());
}
const FutureProvider<int> lengthProvider{"length", lengthOfList};

class Counter : public Notifier<int> {
public:
    Counter() : Notifier<int>(0) {}
    void bump() { setState(state() + 1); }
};
const ControllerProvider<Counter> counterProvider{"counter", [](Ref) { return std::make_shared<Counter>(); }};

// A list of the server's that a controller holds and loads again on request.
class Reloader : public Notifier<AsyncValue<int>> {
public:
    Reloader() : Notifier<AsyncValue<int>>(AsyncValue<int>::data(1)) {}
    void reload()
    {
        // Passes through loading to data without a fetch, so the container has to notice the
        // arrival of new data from the state change alone.
        setState(AsyncValue<int>::loading());
        setState(AsyncValue<int>::data(2));
    }
};
// Freshness::fetched makes the controller's data count in oldestFetchUnder; counterProvider has no
// such mark and is left out there.
const ControllerProvider<Reloader> reloaderProvider{
    "reloader", [](Ref) { return std::make_shared<Reloader>(); }, Freshness::fetched};

class ProviderTest : public ::testing::Test {
protected:
    // The counters are globals and outlive a case when several run in one process.
    void SetUp() override { g_builds = g_fetches = g_fetchesEnded = g_disposed = 0; }
};

// Waits until no started fetch is left suspended. The result is false if that never happens within
// waitUntil's patience, so callers have to check it.
bool fetchesEnded() { return waitUntil([] { return g_fetchesEnded == g_fetches; }); }

TEST_F(ProviderTest, MissingOverrideFailsEveryDependentWithItsMessage)
{
    ProviderContainer c;
    try {
        c.read(clientProvider);
        FAIL() << "expected a failure";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), u"SessionStore main() içinde sağlanmalı.");
    }
    // Here the failure crosses more levels: the length awaits the list, the list watches the
    // client, and the store's error comes out of the outermost future.
    EXPECT_THROW(runTask(c.future(lengthProvider)), AppError);
}

TEST_F(ProviderTest, ValuesAreLazyKeptAndRebuiltOnInvalidation)
{
    ProviderContainer c;
    c.overrideWith(storeProvider, u"depo"_s);
    EXPECT_EQ(g_builds, 0);
    EXPECT_EQ(c.read(clientProvider), u"depo-istemci");
    EXPECT_EQ(c.read(clientProvider), u"depo-istemci");
    EXPECT_EQ(g_builds, 1);
    c.invalidate(clientProvider);
    EXPECT_EQ(g_disposed, 1); // the old value is let go at once
    // Nobody watches the client, so the rebuild waits for this read.
    EXPECT_EQ(c.read(clientProvider), u"depo-istemci");
    EXPECT_EQ(g_builds, 2);
}

TEST_F(ProviderTest, FutureWatchersSeeLoadingThenDataAndDependenciesRefetch)
{
    ProviderContainer c;
    c.overrideWith(storeProvider, u"depo"_s);
    QObject screen;
    std::vector<QString> seen;
    c.watch(listProvider, &screen, [&seen](const AsyncValue<QString> &v) {
        // A first load has no value to show, while a refresh carries the previous value along with
        // its loading state; the two get different texts so the order can be checked.
        seen.push_back(v.isLoading() ? (v.hasData() ? u"yenileniyor:"_s + v.value() : u"yükleniyor"_s)
                                     : v.hasError() ? u"hata:"_s + v.errorMessage() : v.value());
    });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<QString>{u"yükleniyor"_s, u"depo-istemci||1"_s}));

    // the page is reset when the search changes, and the list fetches once more per change
    c.set(pageProvider, 3);
    ASSERT_TRUE(waitUntil([&] { return seen.back() == u"depo-istemci||3"; }));
    const int fetchesBefore = g_fetches;
    // Changes two of the list's dependencies at once, since the page follows the search. A refetch
    // per dependency would add two fetches and could show "depo-istemci|ali|3" on the way.
    c.set(searchProvider, u"ali"_s);
    EXPECT_EQ(c.read(pageProvider), 1);
    ASSERT_TRUE(waitUntil([&] { return seen.back() == u"depo-istemci|ali|1"; }));
    // never with the page of the old search in between
    EXPECT_EQ(g_fetches, fetchesBefore + 1);
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), u"yenileniyor:depo-istemci||3"_s) != seen.end());

    c.set(searchProvider, u"hata"_s);
    ASSERT_TRUE(waitUntil([&] { return seen.back().startsWith(u"hata:"); }));
    EXPECT_EQ(seen.back(), u"hata:Kayıt bulunamadı.");

    // rebuilding the client rebuilds the list that watches it
    const int before = g_fetches;
    c.invalidate(clientProvider);
    c.set(searchProvider, u""_s);
    ASSERT_TRUE(waitUntil([&] { return seen.back() == u"depo-istemci||1"; }));
    // A lower bound, because the two changes above may share one fetch or start one each.
    EXPECT_GE(g_fetches, before + 1);
}

TEST_F(ProviderTest, NoWatcherMeansNoFetchUntilRead)
{
    ProviderContainer c;
    c.overrideWith(storeProvider, u"depo"_s);
    EXPECT_EQ(runTask(c.future(listProvider)), u"depo-istemci||1");
    EXPECT_EQ(g_fetches, 1);
    c.set(searchProvider, u"x"_s); // nobody watches the list: it only becomes stale
    // Gives a refetch that was queued by mistake the chance to start before the count is compared.
    flushQueued();
    EXPECT_EQ(g_fetches, 1);
    EXPECT_EQ(runTask(c.future(listProvider)), u"depo-istemci|x|1");
    EXPECT_EQ(g_fetches, 2);
}

TEST_F(ProviderTest, FamilyMembersAreKeyedByValueAndInvalidatedAloneOrTogether)
{
    ProviderContainer c;
    c.overrideWith(storeProvider, u"depo"_s);
    QObject screen;
    int updates = 0;
    for (int id : {1, 2, 3})
        c.watch(detailProvider(id), &screen, [&updates](const AsyncValue<QString> &) { ++updates; });
    ASSERT_TRUE(waitUntil([&] { return !c.read(detailProvider(3)).isLoading(); }));
    EXPECT_EQ(c.read(detailProvider(2)).value(), u"dosya-2");
    EXPECT_EQ(g_fetches, 3);
    c.read(detailProvider(2)); // same argument: same member, no fetch
    EXPECT_EQ(g_fetches, 3);

    // One member is fetched again, taking the count from 3 to 4; its neighbours keep their values.
    c.invalidate(detailProvider(2));
    ASSERT_TRUE(waitUntil([&] { return !c.read(detailProvider(2)).isLoading(); }));
    EXPECT_EQ(g_fetches, 4);

    // The family without an argument stands for all its members: three watched ones take the count
    // from 4 to 7.
    c.invalidate(detailProvider);
    ASSERT_TRUE(waitUntil([&] { return g_fetches == 7; }));
    // Let the fetches end before the container does: a fetch left waiting is never finished.
    ASSERT_TRUE(waitUntil([&] {
        return !c.read(detailProvider(1)).isLoading() && !c.read(detailProvider(2)).isLoading() &&
               !c.read(detailProvider(3)).isLoading();
    }));
}

TEST_F(ProviderTest, WatchersGoAwayWithTheirContext)
{
    ProviderContainer c;
    int calls = 0;
    {
        QObject screen;
        c.watch(searchProvider, &screen, [&calls](const QString &) { ++calls; });
        c.set(searchProvider, u"a"_s);
        // One call with the current value when the watch began, and one for the change.
        EXPECT_EQ(calls, 2);
    }
    c.set(searchProvider, u"b"_s);
    EXPECT_EQ(calls, 2);
    // Looks at the node itself, because an unchanged call count would not show that the entry was
    // really removed.
    EXPECT_TRUE(c.core().nodes.at(searchProvider.key())->watchers.empty());
}

TEST_F(ProviderTest, ListenGivesPreviousAndNextAndControllersNotify)
{
    ProviderContainer c;
    QObject screen;
    std::vector<std::pair<int, int>> changes;
    // Unlike watch, listen does not report the current value at the start, so two bumps give
    // exactly two pairs.
    c.listen(counterProvider, &screen, [&changes](int prev, int next) { changes.emplace_back(prev, next); });
    auto counter = c.read(counterProvider);
    counter->bump();
    counter->bump();
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));

    // a replaced controller no longer reaches the watchers
    c.invalidate(counterProvider);
    // The local shared_ptr keeps the replaced controller alive, so the call is valid, but its
    // change from 2 to 3 must reach nobody.
    counter->bump();
    EXPECT_EQ(changes.size(), 3u); // the rebuild itself was a change (2 -> 0)
    EXPECT_EQ(changes.back(), std::make_pair(2, 0));
    EXPECT_NE(c.read(counterProvider), counter);
}

TEST_F(ProviderTest, LateResultOfASupersededFetchIsDropped)
{
    ProviderContainer c;
    c.overrideWith(storeProvider, u"depo"_s);
    QObject screen;
    std::vector<QString> data;
    c.watch(listProvider, &screen, [&data](const AsyncValue<QString> &v) {
        if (v.isData())
            data.push_back(v.value());
    });
    // No event loop runs between these calls, so the first fetch is still waiting when the search
    // moves on. Neither its answer nor one for "bir" may show up as data.
    c.set(searchProvider, u"bir"_s);
    c.set(searchProvider, u"iki"_s);
    ASSERT_TRUE(waitUntil([&] { return !data.empty() && data.back() == u"depo-istemci|iki|1"; }));
    // Superseded fetches get time to finish as well; comparing earlier could miss a late answer.
    ASSERT_TRUE(fetchesEnded());
    EXPECT_EQ(data, std::vector<QString>{u"depo-istemci|iki|1"_s});
}

TEST_F(ProviderTest, ResettingDependentsForgetsTheirValuesWithoutFetchingAgain)
{
    ProviderContainer c;
    c.overrideWith(storeProvider, u"depo"_s);
    auto screen = std::make_unique<QObject>();
    int told = 0;
    std::vector<AsyncValue<QString>> seen;
    c.watch(listProvider, screen.get(), [&](const AsyncValue<QString> &v) {
        ++told;
        seen.push_back(v);
    });
    ASSERT_TRUE(waitUntil([&] { return c.read(listProvider).isData(); }));
    EXPECT_EQ(runTask(c.future(detailProvider(3))), u"dosya-3");
    const int fetches = g_fetches;
    const int toldBefore = told;

    // Quietly: nothing is told and nothing is fetched, though a watcher is still there.
    c.resetDependents(storeProvider, false);
    // Lets anything the reset queued run, so that the unchanged counts mean something.
    flushQueued();
    EXPECT_EQ(told, toldBefore);
    EXPECT_EQ(g_fetches, fetches);
    // The next read starts from nothing: no earlier data while it loads.
    const AsyncValue<QString> next = c.read(listProvider);
    EXPECT_TRUE(next.isLoading());
    // This is what sets a reset apart from an ordinary refresh, which would keep the old value
    // beside the loading state.
    EXPECT_FALSE(next.hasData());
    EXPECT_FALSE(c.read(detailProvider(3)).hasData());
    ASSERT_TRUE(waitUntil([&] { return c.read(listProvider).isData(); }));

    // A fetch under way when the scope ends does not bring its answer into the next one.
    c.set(searchProvider, u"eski"_s);
    // Taken after the change of search, which may itself have told the watcher about loading.
    const int toldAtReset = told;
    c.resetDependents(storeProvider, false);
    ASSERT_TRUE(fetchesEnded());
    EXPECT_EQ(told, toldAtReset);
    EXPECT_FALSE(c.read(listProvider).hasData());
    ASSERT_TRUE(waitUntil([&] { return c.read(listProvider).isData(); }));

    // Told: watchers see it load from nothing and then the new data.
    seen.clear();
    c.overrideWith(storeProvider, u"yeni"_s);
    ASSERT_TRUE(waitUntil([&] { return !seen.empty() && seen.back().isData(); }));
    // The override already caused a round of updates; clearing again leaves only what the reset
    // reports.
    seen.clear();
    c.resetDependents(storeProvider, true);
    ASSERT_TRUE(waitUntil([&] { return !seen.empty() && seen.back().isData(); }));
    EXPECT_TRUE(seen.front().isLoading());
    EXPECT_FALSE(seen.front().hasData());
    // The search is still "eski": it does not depend on the store, so the reset passes it by.
    EXPECT_EQ(seen.back().value(), u"yeni-istemci|eski|1");
    // The root keeps its value.
    EXPECT_EQ(c.read(storeProvider), u"yeni");
}

TEST_F(ProviderTest, AwaitingAFutureFromAnotherProvider)
{
    ProviderContainer c;
    c.overrideWith(storeProvider, u"depo"_s);
    // Fifteen characters for "depo-istemci||1"; with the search "abc" below it has to become
    // eighteen.
    EXPECT_EQ(runTask(c.future(lengthProvider)), int(u"depo-istemci||1"_s.size()));
    // The change lies two steps away from the length, so staleness has to travel through the list.
    c.set(searchProvider, u"abc"_s);
    EXPECT_EQ(runTask(c.future(lengthProvider)), int(u"depo-istemci|abc|1"_s.size()));
}

// A dependent whose build throws when the list fails: the failure surfaces inside the fetch
// that nobody awaits.
const Provider<int> strictLengthProvider{"strictLength", [](Ref ref) -> int {
                                             const AsyncValue<QString> list = ref.watch(listProvider);
                                             if (list.hasError())
                                                 throw AppError(u"Liste okunamadı."_s);
                                             // Zero stands for a list that has not arrived, which
                                             // is why the test waits for a length above zero.
                                             return list.hasData() ? int(list.value().size()) : 0;
                                         }};

// Global because a Qt message handler is a plain function and cannot capture a local list.
QStringList g_warnings;
void captureWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

TEST_F(ProviderTest, AFailureWhileASettledFetchRebuildsItsDependentsIsLogged)
{
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    ProviderContainer c;
    c.overrideWith(storeProvider, u"depo"_s);
    QObject screen;
    std::vector<int> lengths;
    c.watch(strictLengthProvider, &screen, [&lengths](int n) { lengths.push_back(n); });
    ASSERT_TRUE(waitUntil([&] { return !lengths.empty() && lengths.back() > 0; }));
    c.set(searchProvider, u"hata"_s);
    // The outcome is kept and asserted only after the previous handler is back, so a failed wait
    // does not leave captureWarning installed.
    const bool logged = waitUntil([&] { return !g_warnings.isEmpty(); });
    qInstallMessageHandler(previous);
    ASSERT_TRUE(logged);
    // The name in brackets is the list, whose settled fetch set off the rebuild, and not
    // strictLength, whose body threw.
    EXPECT_EQ(g_warnings.front(), u"Sağlayıcı güncellenemedi (list): Liste okunamadı."_s);
}

TEST_F(ProviderTest, FetchedValuesUnderAScreenKnowTheirAgeAndAreFetchedAgainOnce)
{
    using namespace std::chrono;
    auto clock = std::make_shared<ManualClock>();
    ProviderContainer c;
    // The container takes its time stamps from this clock, so ages change when the test advances
    // it and not with real time.
    c.overrideWith(clockProvider, std::shared_ptr<const Clock>(clock));
    c.overrideWith(storeProvider, u"depo"_s);
    QObject screen;
    // The parent makes this object part of the screen: what is followed under it counts for the
    // screen too.
    auto *section = new QObject(&screen);
    QObject elsewhere;
    const auto nothing = [](const auto &) {};
    EXPECT_FALSE(c.oldestFetchUnder(&screen).isValid()) << "it follows nothing yet";

    // what is not the server's data does not count, however old
    c.watch(searchProvider, &screen, nothing);
    c.watch(counterProvider, &screen, nothing);
    clock->advance(10 * 60 * 1000);
    EXPECT_FALSE(c.oldestFetchUnder(&screen).isValid());

    // a section of the screen follows a value built on the list: both are the screen's
    const QDateTime t0 = clock->now();
    c.watch(lengthProvider, section, nothing);
    c.watch(reloaderProvider, section, nothing);
    // Real time passes here while the manual clock stands still, so the list and the length are
    // stamped t0.
    ASSERT_TRUE(waitUntil([&] { return c.read(lengthProvider).isData(); }));
    clock->advance(30 * 1000);
    const QDateTime t30 = clock->now();
    c.watch(detailProvider(1), &screen, nothing);
    c.watch(detailProvider(2), &elsewhere, nothing);
    ASSERT_TRUE(waitUntil([&] { return c.read(detailProvider(1)).isData() && c.read(detailProvider(2)).isData(); }));
    clock->advance(60 * 1000);
    // The list and the controller date from t0 and detail 1 from thirty seconds later; the oldest
    // of them decides.
    EXPECT_EQ(c.oldestFetchUnder(&screen), t0);
    EXPECT_EQ(c.oldestFetchUnder(section), t0);
    EXPECT_EQ(c.oldestFetchUnder(&elsewhere), t30);

    // a controller's list loaded again counts as fetched then
    c.read(reloaderProvider)->reload();
    // fetched before t0 + 10 s: the list (once: the length built on it comes along) and no other
    struct Case {
        const char *what;
        QDateTime before;
        int refetched;
        int fetches;
        QDateTime oldestAfter;
    };
    const QDateTime t90 = clock->now();
    // Traced: the list is at t0, detail 1 at t30 and the controller at t90. The first row renews
    // the list, leaving t30 as the oldest. The second renews detail 1, leaving t90. The third
    // finds nothing, because a value fetched exactly at the limit is not older than it.
    const Case cases[] = {
        {"what is older than ten seconds after t0", t0.addSecs(10), 1, 1, t30},
        {"everything fetched before now", t90, 1, 1, t90},
        {"everything fetched before now, once more", t90, 0, 0, t90},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const int fetches = g_fetches;
        EXPECT_EQ(c.refetchUnder(&screen, k.before), k.refetched);
        // Compared at once and again after everything has settled: the fetch starts within the
        // call, and rebuilding the length adds no second one.
        EXPECT_EQ(g_fetches - fetches, k.fetches);
        ASSERT_TRUE(waitUntil([&] { return c.read(lengthProvider).isData() && c.read(detailProvider(1)).isData(); }));
        EXPECT_EQ(g_fetches - fetches, k.fetches);
        EXPECT_EQ(c.oldestFetchUnder(&screen), k.oldestAfter);
    }
    EXPECT_EQ(c.oldestFetchUnder(&elsewhere), t30) << "a value followed elsewhere only is left alone";
    ASSERT_TRUE(fetchesEnded());
}

TEST_F(ProviderTest, ContainerEndDisposesValuesAndPendingFetchesDoNothing)
{
    {
        ProviderContainer c;
        c.overrideWith(storeProvider, u"depo"_s);
        c.read(listProvider); // starts a fetch that outlives the container
        // The fetch has built the client by now, so the single disposal counted after the block
        // belongs to the container's end.
        EXPECT_EQ(g_disposed, 0);
    }
    EXPECT_EQ(g_disposed, 1);
    // Being dropped while suspended also counts as an end, so this holds whether the coroutine
    // resumes or is destroyed.
    EXPECT_TRUE(fetchesEnded()) << "the fetch finishes into nothing";
}

} // namespace

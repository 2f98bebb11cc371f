// Offline store throughput on a real database file in a temporary folder.
#include "app/data/offline/sqlite_offline_store.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Decoded from UTF-8 because the title has a non-ASCII letter. All saves share this one answer.
const QString kAnswer = QString::fromUtf8(R"({"items":[{"id":1,"title":"Alacak davası","status":"Aktif"}],"page":1,"totalCount":1})");

// Each save is awaited before the next starts, so the writes run one after another under 400
// different keys, page 0 to 399. The store must outlive the task, which holds only a pointer.
QCoro::Task<> save400(SqliteOfflineStore *store)
{
    for (int i = 0; i < 400; ++i)
        co_await store->saveResponse(u"https://ofis/api/cases?page=%1"_s.arg(i), kAnswer);
}

void SaveFourHundredAnswers(benchmark::State &state)
{
    // Declared before the store so that it is destroyed after it: the folder goes only once the
    // store is gone.
    QTemporaryDir dir;
    SqliteOfflineStore store(u"ofis_cevrimdisi.db"_s, dir.path());
    test::runTask(store.open());
    for (auto _ : state)
        test::runTask(save400(&store));
}
// One iteration is 400 saves, so 200 ms means 0.5 ms a save. Wall time is used because waiting for
// the disk costs this thread no CPU time.
BENCHMARK(SaveFourHundredAnswers)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadOneByKey(benchmark::State &state)
{
    QTemporaryDir dir;
    SqliteOfflineStore store(u"ofis_cevrimdisi.db"_s, dir.path());
    test::runTask(store.open());
    // Filled before timing starts; page 200 is among the keys written.
    test::runTask(save400(&store));
    for (auto _ : state) {
        auto r = test::runTask(store.readResponse(u"https://ofis/api/cases?page=200"_s));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(ReadOneByKey)->Unit(benchmark::kMicrosecond)->UseRealTime();

QCoro::Task<size_t> enqueueAndList(SqliteOfflineStore *store)
{
    for (int i = 0; i < 100; ++i)
        co_await store->enqueue(uR"({"text":"yorum"})"_s, u"Yorum: yorum"_s, u"POST"_s, u"/api/work/%1/comments"_s.arg(i));
    const auto all = co_await store->pending();
    // Emptied so that the next iteration lists 100 entries again, not 200. Clearing is part of the
    // timed work.
    co_await store->clearOutbox();
    co_return all.size();
}

void EnqueueAndListHundredEntries(benchmark::State &state)
{
    QTemporaryDir dir;
    SqliteOfflineStore store(u"ofis_cevrimdisi.db"_s, dir.path());
    test::runTask(store.open());
    for (auto _ : state)
        benchmark::DoNotOptimize(test::runTask(enqueueAndList(&store)));
}
BENCHMARK(EnqueueAndListHundredEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

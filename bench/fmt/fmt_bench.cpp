// The formatters run for every row of long lists: compare them with formatting through a Qt
// pattern on each call (what they avoid).
#include "app/core/fmt.h"

#include <QLocale>
#include <benchmark/benchmark.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Times the Fmt functions on one fixed date or text, next to QLocale doing the same job. Date and
// time, day and month, and upper case come in such pairs; relativeDue stands alone. The results go
// through DoNotOptimize, since otherwise the compiler could drop the unused calls.
const QDateTime kSample(QDate(2025, 2, 5), QTime(9, 7), Qt::LocalTime);

// Holds now at 45 hours 7 minutes before kSample: under 48 hours, yet two calendar days earlier.
class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2025, 2, 3), QTime(12, 0), Qt::LocalTime); }
};

void FmtDateTime(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Fmt::dateTime(kSample));
}
BENCHMARK(FmtDateTime);

void QtPatternDateTime(benchmark::State &state)
{
    // Made outside the loop, so only the formatting is timed and not the locale's construction.
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    for (auto _ : state)
        benchmark::DoNotOptimize(tr.toString(kSample, u"dd.MM.yyyy HH:mm"_s));
}
BENCHMARK(QtPatternDateTime);

void FmtDayMonth(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Fmt::dayMonth(kSample));
}
BENCHMARK(FmtDayMonth);

void QtPatternDayMonth(benchmark::State &state)
{
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    for (auto _ : state)
        benchmark::DoNotOptimize(tr.toString(kSample, u"d MMMM"_s));
}
BENCHMARK(QtPatternDayMonth);

void FmtRelativeDue(benchmark::State &state)
{
    const FixedClock clock;
    const std::optional<QDateTime> due = kSample;
    for (auto _ : state)
        benchmark::DoNotOptimize(Fmt::relativeDue(due, clock));
}
BENCHMARK(FmtRelativeDue);

void FmtUpperTr(benchmark::State &state)
{
    const QString text = u"İstanbul 3. Asliye Hukuk Mahkemesi — ılık işlem"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(Fmt::upperTr(text));
}
BENCHMARK(FmtUpperTr);

void QtLocaleUpper(benchmark::State &state)
{
    // Turkish rules matter here: i becomes İ and ı becomes I.
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    const QString text = u"İstanbul 3. Asliye Hukuk Mahkemesi — ılık işlem"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(tr.toUpper(text));
}
BENCHMARK(QtLocaleUpper);

} // namespace

BENCHMARK_MAIN();

// Reading a calendar folder of 5,000 events (one in ten recurring weekly) and expanding one
// month: cold (a new store parses every file) and warm (the cache answers, files are only
// stat'ed). The "libical" counter is the share of the time spent in libical's parser and
// recurrence iterator.
#include "Platform/SystemCalendarStore.h"

#include "bench/BenchCalendarFolder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

using BenchCalendarFolder::calendarsFolder;
using BenchCalendarFolder::kEventCount;

const QDateTime monthStart(QDate(2025, 6, 1), QTime(0, 0), QTimeZone("Europe/Berlin"));

void BM_ColdReadAndExpandMonth(benchmark::State &state)
{
    const QString root = calendarsFolder();
    qint64 total = 0;
    qint64 inLibical = 0;
    qsizetype occurrences = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        SystemCalendarStore store(root);
        const QList<SystemEvent> events = store.events(monthStart, monthStart.addMonths(1));
        total += timer.nsecsElapsed();
        inLibical += store.libicalNanoseconds();
        occurrences = events.size();
        benchmark::DoNotOptimize(events);
    }
    state.counters["occurrences"] = double(occurrences);
    state.counters["libical"] = total ? double(inLibical) / double(total) : 0.0;
}
BENCHMARK(BM_ColdReadAndExpandMonth)->Unit(benchmark::kMillisecond);

void BM_WarmExpandMonth(benchmark::State &state)
{
    SystemCalendarStore store(calendarsFolder());
    store.events(monthStart, monthStart.addMonths(1));
    const qint64 before = store.libicalNanoseconds();
    qint64 total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QList<SystemEvent> events = store.events(monthStart, monthStart.addMonths(1));
        total += timer.nsecsElapsed();
        benchmark::DoNotOptimize(events);
    }
    state.counters["libical"]
        = total ? double(store.libicalNanoseconds() - before) / double(total) : 0.0;
}
BENCHMARK(BM_WarmExpandMonth)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The system calendar service over a calendar folder of 5,000 events (one in ten recurring
// weekly): one month of events as CalendarEvent records, cold (a new service and store parse
// every file) and warm (the store's cache answers). The "libical" counter is not available
// here; the store's own benchmark reports that share.
#include "Services/CalendarService.h"

#include "bench/BenchCalendarFolder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

using BenchCalendarFolder::calendarsFolder;
using BenchCalendarFolder::kEventCount;

const Date monthStart
    = Date::fromDateTime(QDateTime(QDate(2025, 6, 1), QTime(0, 0), QTimeZone("Europe/Berlin")));
const Date monthEnd
    = Date::fromDateTime(QDateTime(QDate(2025, 7, 1), QTime(0, 0), QTimeZone("Europe/Berlin")));

void BM_ServiceColdMonth(benchmark::State &state)
{
    const QString root = calendarsFolder();
    qsizetype events = 0;
    for (auto _ : state) {
        CalendarService service(root);
        events = QCoro::waitFor(service.getEventsForDateRange(monthStart, monthEnd)).size();
    }
    state.counters["events"] = double(events);
}
BENCHMARK(BM_ServiceColdMonth)->Unit(benchmark::kMillisecond);

void BM_ServiceWarmMonth(benchmark::State &state)
{
    CalendarService service(calendarsFolder());
    QCoro::waitFor(service.getEventsForDateRange(monthStart, monthEnd));
    qsizetype events = 0;
    for (auto _ : state)
        events = QCoro::waitFor(service.getEventsForDateRange(monthStart, monthEnd)).size();
    state.counters["events"] = double(events);
}
BENCHMARK(BM_ServiceWarmMonth)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

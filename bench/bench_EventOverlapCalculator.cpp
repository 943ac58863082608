// The column layout of one day's timed events, as a day column recomputes it on each layout:
// 500, 5,000 and 50,000 events between 00:00 and 24:00, 15 to 120 minutes long, quarter-hour
// starts, so most of them overlap in one large cluster. The fitted complexity is reported.

#include "Features/Calendar/Timeline/EventOverlapCalculator.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

QList<CalendarEvent> oneDay(int count)
{
    QRandomGenerator random(20250304);
    const Date day = Date::fromTimeIntervalSinceReferenceDate(762739200.0);
    QList<CalendarEvent> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        CalendarEvent event;
        event.startTime = day.addingTimeInterval(900.0 * random.bounded(96));
        event.endTime = event.startTime.addingTimeInterval(900.0 * (1 + random.bounded(8)));
        events.push_back(event);
    }
    return events;
}

void overlapLayout(benchmark::State &state)
{
    const QList<CalendarEvent> events = oneDay(int(state.range(0)));
    for (auto _ : state) {
        auto layout = EventOverlapCalculator::calculate(events);
        benchmark::DoNotOptimize(layout);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(overlapLayout)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();

// Packing a week's task blocks: open tasks from 20 lists into 50 blocks spread over 7 days, one
// scheduling run per day as the calendar does it, with the lists' tasks already in memory (the
// live list models hold them).

#include "Services/TaskSchedulingService.h"
#include "Utilities/Console.h"
#include "bench/BenchTaskGenerator.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int listCount = 20;
constexpr int blockCount = 50;
constexpr double day = 86400.0;
const Date weekStart = Date::fromTimeIntervalSinceReferenceDate(788918400.0); // a Monday, 00:00 UTC

struct Week
{
    QList<TaskList> lists;
    QHash<QUuid, QList<TaskItem>> tasks;
    // Seven empty lists from the start, because makeWeek appends through eventsByDay[dayIndex]
    // without growing the outer list.
    QList<QList<CalendarEvent>> eventsByDay {7};
};

Week makeWeek(int openTasks)
{
    Week week;
    for (int l = 0; l < listCount; ++l) {
        TaskList list = TaskList::create(QStringLiteral("List %1").arg(l), std::nullopt,
            std::nullopt, QStringLiteral("#78B9E6"), l, std::nullopt, std::nullopt, true);
        // Integer division: 2000 open tasks become 100 per list, and a remainder would be dropped.
        QList<TaskItem> tasks = generateTasks(list.id, openTasks / listCount);
        for (TaskItem &task : tasks)
            task.status = task.position % 3 == 0 ? TaskStatus::inProgress : TaskStatus::pending;
        week.tasks.insert(list.id, tasks);
        week.lists.append(list);
    }
    for (int b = 0; b < blockCount; ++b) {
        CalendarEvent block;
        block.title = QStringLiteral("Block %1").arg(b);
        block.calendarId = QStringLiteral("local");
        const int dayIndex = b % 7;
        // b / 7 is a whole row number, so each row starts 1.5 hours after the one before while
        // blocks last 2 hours: neighbours on a day overlap by half an hour. Block 15 falls on day
        // 1, row 2, from 11:00 to 13:00; block 49 gives day 0 an eighth block.
        block.startTime = weekStart.addingTimeInterval(dayIndex * day + (8 + (b / 7) * 1.5) * 3600.0);
        block.endTime = block.startTime.addingTimeInterval(2 * 3600.0);
        block.markAsTaskBlock(week.lists[b % listCount].id);
        week.eventsByDay[dayIndex].append(block);
    }
    return week;
}

void BM_ScheduleWeek(benchmark::State &state)
{
    Console::setSink([](const QString &) {});
    const Week week = makeWeek(int(state.range(0)));
    // The callbacks capture week by reference, so week has to be declared before the service and
    // outlive it. An unknown list id yields an empty task list.
    TaskSchedulingService service(TaskSchedulingService::Sources {
        [&] { return week.lists; }, [&](const QUuid &id) { return week.tasks.value(id); }, {}});
    for (auto _ : state) {
        // Seven daily runs make up one iteration, so the reported time is for the whole week.
        for (int d = 0; d < 7; ++d)
            service.loadAndScheduleTasksForEvents(
                weekStart.addingTimeInterval(d * day), week.eventsByDay[d]);
        benchmark::DoNotOptimize(service.scheduledTasks());
    }
    state.SetComplexityN(state.range(0));
    Console::setSink({});
}
BENCHMARK(BM_ScheduleWeek)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

} // namespace

BENCHMARK_MAIN();

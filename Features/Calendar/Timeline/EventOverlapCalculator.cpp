#include "Features/Calendar/Timeline/EventOverlapCalculator.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <queue>
#include <vector>

QHash<QUuid, EventOverlapCalculator::ColumnInfo> EventOverlapCalculator::calculate(
    const QList<CalendarEvent> &events)
{
    QHash<QUuid, ColumnInfo> result;
    const qsizetype count = events.size();
    if (count == 0)
        return result;

    // The times are copied out once: the walk then stays in a small array instead of
    // touching whole event records.
    struct Span
    {
        Date start;
        Date end;
    };
    std::vector<Span> spans;
    spans.reserve(static_cast<size_t>(count));
    for (const CalendarEvent &event : events)
        spans.push_back(Span{event.startTime, event.endTime});

    // Stable by start only: equal starts keep the caller's order, whatever their ends.
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&spans](qsizetype a, qsizetype b) {
        return spans[size_t(a)].start < spans[size_t(b)].start;
    });

    struct Placement
    {
        qint64 column = 0;
        qint64 totalColumns = 1;
        // The last step (sorted position) at which the event was still running; the entry of
        // a shared id is the one written at the latest such step.
        qsizetype lastStep = 0;
    };
    std::vector<Placement> placements(static_cast<size_t>(count));

    // Running events by end, earliest first; a purge pops every one that ended by a start.
    using Running = std::pair<Date, qsizetype>;
    std::priority_queue<Running, std::vector<Running>, std::greater<Running>> running;
    // Columns below nextColumn that no running event holds; the smallest is taken first.
    std::priority_queue<qint64, std::vector<qint64>, std::greater<qint64>> freeColumns;
    qint64 nextColumn = 0;
    qint64 clusterColumns = 0;
    std::optional<Date> clusterEnd;

    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype index = order[size_t(step)];
        const Span &event = spans[size_t(index)];

        while (!running.empty() && running.top().first <= event.start) {
            Placement &ended = placements[size_t(running.top().second)];
            ended.totalColumns = clusterColumns;
            ended.lastStep = step - 1;
            freeColumns.push(ended.column);
            running.pop();
        }

        if (!clusterEnd || event.start < *clusterEnd) {
            clusterEnd = std::max(clusterEnd.value_or(event.end), event.end);
        } else {
            // Every event of the finished cluster ended by its end, so all were purged above.
            clusterEnd = event.end;
            clusterColumns = 0;
            nextColumn = 0;
            freeColumns = {};
        }

        Placement &placement = placements[size_t(index)];
        if (!freeColumns.empty()) {
            placement.column = freeColumns.top();
            freeColumns.pop();
        } else {
            placement.column = nextColumn++;
        }
        running.emplace(event.end, index);
        clusterColumns = std::max(clusterColumns, qint64(running.size()));
    }
    while (!running.empty()) {
        Placement &last = placements[size_t(running.top().second)];
        last.totalColumns = clusterColumns;
        last.lastStep = count - 1;
        running.pop();
    }

    // Of events sharing an id, the one running at the latest step wins; at one step the one
    // placed later was written later.
    QHash<QUuid, qsizetype> winner;
    winner.reserve(count);
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype index = order[size_t(step)];
        auto found = winner.find(events[index].id);
        if (found == winner.end()) {
            winner.insert(events[index].id, step);
            continue;
        }
        const Placement &current = placements[size_t(order[size_t(found.value())])];
        if (placements[size_t(index)].lastStep >= current.lastStep)
            found.value() = step;
    }
    result.reserve(winner.size());
    for (auto it = winner.cbegin(); it != winner.cend(); ++it) {
        const Placement &placement = placements[size_t(order[size_t(it.value())])];
        result.insert(it.key(), ColumnInfo{placement.column, placement.totalColumns});
    }
    return result;
}

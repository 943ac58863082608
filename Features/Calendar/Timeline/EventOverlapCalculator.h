#pragma once

#include "Models/CalendarEvent.h"

#include <QHash>
#include <QList>
#include <QUuid>

// Side-by-side columns for the timed events of one day. Events that overlap in time form a
// cluster; inside it each event takes the smallest column free at its start and keeps it, and
// its column count is the widest the cluster had been while the event was still running, so
// blocks of one cluster may differ in width. Touching is not overlapping.
class EventOverlapCalculator
{
public:
    struct ColumnInfo
    {
        qint64 column = 0;
        // At least 1 and greater than column.
        qint64 totalColumns = 1;
    };

    EventOverlapCalculator() = delete;

    // One entry per distinct id; events sharing an id share the entry written last. Only id,
    // startTime and endTime are read: callers pass exactly the events they draw in the hours.
    // Runs in O(n log n): the day column recomputes it on every layout.
    static QHash<QUuid, ColumnInfo> calculate(const QList<CalendarEvent> &events);
};

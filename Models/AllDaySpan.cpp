/*
 * Turns an event's two instants into a range of local days.
 */
#include "Models/AllDaySpan.h"

AllDaySpan AllDaySpan::of(Date start, Date end)
{
    return of(start.toDateTime(), end.toDateTime());
}

AllDaySpan AllDaySpan::of(const QDateTime &start, const QDateTime &end)
{
    const QDate first = start.toLocalTime().date();
    const QDateTime endLocal = end.toLocalTime();
    QDate last = endLocal.date();
    if (endLocal.time() == QTime(0, 0))
        last = last.addDays(-1);
    // With start and end both at 5 May 00:00, last would be 4 May; this raises it to 5 May, giving
    // 6 May as the exclusive end.
    if (last < first)
        last = first;
    return {first, last.addDays(1)};
}

/*
 * Holds the events of one range by id, with their order in a list beside them and one expiry time
 * for all. A caller asks covers before answer, because answer looks at neither the expiry nor the
 * filled range.
 */
#include "Features/Calendar/Rooms/CalendarRangeCache.h"

#include <algorithm>

void CalendarRangeCache::fill(const QList<CalendarEvent> &events, CalendarRange range, Date now)
{
    clear();
    for (const CalendarEvent &event : events) {
        if (!m_events.contains(event.id))
            m_order.append(event.id);
        // A repeated id keeps its first place in the order but takes the later event's data.
        m_events.insert(event.id, event);
    }
    m_expiration = now.addingTimeInterval(m_lifetime);
    m_range = range;
}

void CalendarRangeCache::clear()
{
    m_events.clear();
    m_order.clear();
    m_expiration.reset();
    m_range.reset();
}

void CalendarRangeCache::remove(const QUuid &id)
{
    // The id stays in m_order; answer skips an id that has no event.
    m_events.remove(id);
}

bool CalendarRangeCache::isValid(Date now) const
{
    return m_expiration && now < *m_expiration && m_range;
}

bool CalendarRangeCache::covers(Date from, Date to, Date now) const
{
    return isValid(now) && m_range->start <= from && to <= m_range->end;
}

QList<CalendarEvent> CalendarRangeCache::answer(Date from, Date to) const
{
    QList<CalendarEvent> result;
    for (const QUuid &id : m_order) {
        const auto found = m_events.constFind(id);
        if (found == m_events.cend())
            continue;
        const CalendarEvent &event = *found;
        // The first test lets in an event starting exactly at `to`, the second one that began
        // before `from` and is still running then.
        if ((event.startTime >= from && event.startTime <= to)
            || (event.startTime < to && event.endTime > from))
            result.append(event);
    }
    std::stable_sort(result.begin(), result.end(),
        [](const CalendarEvent &a, const CalendarEvent &b) { return a.startTime < b.startTime; });
    return result;
}

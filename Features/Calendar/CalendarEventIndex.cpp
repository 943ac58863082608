/*
 * Keeps loaded and local events as one list, with lookup tables by start day and by id. Either
 * setter rebuilds the list and both tables together, because the tables hold row numbers into that
 * list. Queries only read, and give events in list order: loaded ones first, then local ones.
 */
#include "Features/Calendar/CalendarEventIndex.h"

#include "Services/RecurringEventOccurrences.h"

CalendarEventIndex::CalendarEventIndex(QTimeZone zone) : m_zone(std::move(zone)) { }

void CalendarEventIndex::setLoaded(QList<CalendarEvent> events)
{
    m_loaded = std::move(events);
    rebuild();
}

void CalendarEventIndex::setLocal(QList<CalendarEvent> events)
{
    m_local = std::move(events);
    rebuild();
}

// Only stores the range; it takes effect at the next setLoaded or setLocal. Until a span is set,
// local events are listed unexpanded.
void CalendarEventIndex::setSpan(Date from, Date to)
{
    m_span = std::pair(from, to);
}

void CalendarEventIndex::rebuild()
{
    m_shown = m_loaded;
    m_shown.append(m_span ? RecurringEventOccurrences::expanded(m_local, m_span->first, m_span->second)
                          : m_local);
    m_byDay.clear();
    m_byId.clear();
    m_byId.reserve(m_shown.size());
    for (qsizetype row = 0; row < m_shown.size(); ++row) {
        const CalendarEvent &event = m_shown.at(row);
        // Filed under the start date in the index's zone only: in a zone two hours ahead of UTC,
        // 23:30 UTC counts for the next day, and an event over several days appears on its first.
        m_byDay[event.startTime.toDateTime().toTimeZone(m_zone).date()].append(row);
        // The first row with an id wins, so a loaded event hides a local one from find, though
        // both stay in the list.
        if (!m_byId.contains(event.id))
            m_byId.insert(event.id, row);
    }
}

QList<CalendarEvent> CalendarEventIndex::eventsOn(const QDate &day) const
{
    QList<CalendarEvent> result;
    const auto rows = m_byDay.constFind(day);
    if (rows == m_byDay.cend())
        return result;
    result.reserve(rows->size());
    for (const qsizetype row : *rows)
        result.append(m_shown.at(row));
    return result;
}

// The range is half open: an event starting exactly at `to` is left out, so adjoining ranges never
// share one.
QList<CalendarEvent> CalendarEventIndex::startingBetween(Date from, Date to) const
{
    QList<CalendarEvent> result;
    for (const CalendarEvent &event : m_shown) {
        if (event.startTime >= from && event.startTime < to)
            result.append(event);
    }
    return result;
}

std::optional<CalendarEvent> CalendarEventIndex::find(const QUuid &id) const
{
    const auto row = m_byId.constFind(id);
    if (row == m_byId.cend())
        return std::nullopt;
    return m_shown.at(*row);
}

#include "Features/Calendar/Rooms/CalendarEventIndex.h"

#include "Services/RecurringEventOccurrences.h"

#include <algorithm>
#include <cmath>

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

void CalendarEventIndex::setSpan(Date from, Date to)
{
    m_span = std::pair(from, to);
}

void CalendarEventIndex::rebuild()
{
    // Shared with the loaded list unless local events join it: a copy of every loaded event
    // at each load is what a month of a large store cannot afford.
    m_shown = m_loaded;
    const QList<CalendarEvent> local
        = m_span ? RecurringEventOccurrences::expanded(m_local, m_span->first, m_span->second)
                 : m_local;
    if (!local.isEmpty())
        m_shown.append(local);
    m_byDay.clear();
    m_byId.reset();
    // The loaded events come by start, so most fall in the day of the one before: the zone is
    // asked once per day for its bounds, not once per event. They are compared in the
    // milliseconds a conversion rounds to, so they agree with it.
    QDate day;
    double dayStart = 0;
    double nextDayStart = 0;
    for (qsizetype row = 0; row < m_shown.size(); ++row) {
        const CalendarEvent &event = m_shown.at(row);
        const double ms = std::round(event.startTime.timeIntervalSince1970() * 1000.0);
        if (!day.isValid() || !(ms >= dayStart && ms < nextDayStart)) {
            day = event.startTime.toDateTime().toTimeZone(m_zone).date();
            dayStart = double(day.startOfDay(m_zone).toMSecsSinceEpoch());
            nextDayStart = double(day.addDays(1).startOfDay(m_zone).toMSecsSinceEpoch());
        }
        m_byDay[day].append(row);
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

QList<CalendarEvent> CalendarEventIndex::earliestOn(const QDate &day, qsizetype limit) const
{
    const auto found = m_byDay.constFind(day);
    if (found == m_byDay.cend())
        return {};
    // The rows are sorted, not the events, and only the events asked for are copied.
    QList<qsizetype> rows = *found;
    std::stable_sort(rows.begin(), rows.end(), [this](qsizetype a, qsizetype b) {
        return m_shown.at(a).startTime < m_shown.at(b).startTime;
    });
    if (limit >= 0 && limit < rows.size())
        rows.resize(limit);
    QList<CalendarEvent> result;
    result.reserve(rows.size());
    for (const qsizetype row : std::as_const(rows))
        result.append(m_shown.at(row));
    return result;
}

qsizetype CalendarEventIndex::countOn(const QDate &day) const
{
    const auto found = m_byDay.constFind(day);
    return found == m_byDay.cend() ? 0 : found->size();
}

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
    if (!m_byId) {
        m_byId.emplace();
        m_byId->reserve(m_shown.size());
        for (qsizetype row = 0; row < m_shown.size(); ++row) {
            const QUuid &rowId = m_shown.at(row).id;
            if (!m_byId->contains(rowId))
                m_byId->insert(rowId, row);
        }
    }
    const auto row = m_byId->constFind(id);
    if (row == m_byId->cend())
        return std::nullopt;
    return m_shown.at(*row);
}

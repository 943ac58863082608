#pragma once

#include "Models/CalendarEvent.h"
#include "Utilities/Date.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QTimeZone>
#include <QUuid>

#include <optional>

// The events the calendar shows, found by day and by id without walking them all: the loaded
// events of the shown range (by start) followed by the local ones. The day of an event is the
// day its start falls on in the calendar's zone, worked out once when the events change, not at
// every question.
class CalendarEventIndex
{
public:
    explicit CalendarEventIndex(QTimeZone zone = QTimeZone::utc());

    void setLoaded(QList<CalendarEvent> events);
    void setLocal(QList<CalendarEvent> events);
    // Repeating local events are shown as their occurrences in this span; it applies from the
    // next setLoaded or setLocal.
    void setSpan(Date from, Date to);

    const QList<CalendarEvent> &loaded() const { return m_loaded; }
    const QList<CalendarEvent> &local() const { return m_local; }
    // The loaded events, then the local ones (a repeating one as its occurrences).
    const QList<CalendarEvent> &shown() const { return m_shown; }

    // The shown events that start on day, in shown order.
    QList<CalendarEvent> eventsOn(const QDate &day) const;
    // The first `limit` of them by start (all when negative), ties in shown order.
    QList<CalendarEvent> earliestOn(const QDate &day, qsizetype limit) const;
    qsizetype countOn(const QDate &day) const;
    // The shown events starting in [from, to), in shown order.
    QList<CalendarEvent> startingBetween(Date from, Date to) const;
    // A shown event by id; a loaded event wins over a local one with the same id.
    std::optional<CalendarEvent> find(const QUuid &id) const;

private:
    void rebuild();

    QTimeZone m_zone;
    QList<CalendarEvent> m_loaded;
    QList<CalendarEvent> m_local;
    QList<CalendarEvent> m_shown;
    std::optional<std::pair<Date, Date>> m_span;
    QHash<QDate, QList<qsizetype>> m_byDay;
    // Made at the first find after a change: a month of events hashed by id at every load
    // would be paid for the rare look-up.
    mutable std::optional<QHash<QUuid, qsizetype>> m_byId;
};

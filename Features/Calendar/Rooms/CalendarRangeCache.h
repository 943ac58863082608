#pragma once

#include "Features/Calendar/Model/CalendarRange.h"
#include "Models/CalendarEvent.h"
#include "Utilities/Date.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

// The events of the last complete online load, kept for a while so that moving back and forth
// between weeks of that span asks no back end. It answers only the range it was filled for,
// and only until it expires.
class CalendarRangeCache
{
public:
    // lifetime: seconds a filling stays valid.
    explicit CalendarRangeCache(double lifetime) : m_lifetime(lifetime) { }

    // Replaces what is held by the events of range, loaded at now.
    void fill(const QList<CalendarEvent> &events, CalendarRange range, Date now);
    void clear();
    void remove(const QUuid &id);

    bool isValid(Date now) const;
    bool covers(Date from, Date to, Date now) const;
    // The held events that start in [from, to] or overlap it, by start (stable).
    QList<CalendarEvent> answer(Date from, Date to) const;

    const QHash<QUuid, CalendarEvent> &events() const { return m_events; }
    std::optional<Date> expirationDate() const { return m_expiration; }

private:
    double m_lifetime;
    QHash<QUuid, CalendarEvent> m_events;
    // Insertion order, so an answer is stable.
    QList<QUuid> m_order;
    std::optional<Date> m_expiration;
    std::optional<CalendarRange> m_range;
};

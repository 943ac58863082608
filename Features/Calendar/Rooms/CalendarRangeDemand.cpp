/*
 * Joins the day ranges declared by several objects into one covering span and signals when that
 * span has changed. A changed declaration queues one announcement on the event loop; while the
 * dates are being changed none is queued, and whileDatesChange announces directly at its end.
 */
#include "Features/Calendar/Rooms/CalendarRangeDemand.h"

#include "Features/Calendar/Rooms/CalendarNavigator.h"

#include <QScopedValueRollback>

#include <algorithm>

CalendarRangeDemand::CalendarRangeDemand(const CalendarNavigator &navigator, QObject *parent)
    : QObject(parent), m_navigator(navigator)
{ }

bool CalendarRangeDemand::declareDays(
    const QObject *declarer, const QDateTime &first, const QDateTime &last)
{
    if (!first.isValid() || !last.isValid()) {
        withdraw(declarer);
        return !m_datesChanging;
    }
    const Date from = Date::fromDateTime(first);
    const QDate lastDay = m_navigator.dayOf(Date::fromDateTime(last));
    // The end is exclusive: from Monday 15:00 to Wednesday 09:00 becomes the start of Monday to
    // the start of Thursday.
    const CalendarRange range {m_navigator.dayStart(m_navigator.dayOf(from), from),
        m_navigator.dayStart(lastDay.addDays(1), Date::fromDateTime(last))};
    if (!(range.start < range.end)) {
        withdraw(declarer);
        return !m_datesChanging;
    }
    const auto found = m_declarations.find(declarer);
    if (found != m_declarations.end()) {
        if (found->range == range)
            return !m_datesChanging;
        found->range = range;
    } else {
        // Only the address is kept: a model that goes without withdrawing is taken out here.
        m_declarations.insert(declarer,
            Declaration {range, connect(declarer, &QObject::destroyed, this, [this, declarer] {
                             withdraw(declarer);
                         })});
    }
    scheduleAnnouncement();
    return !m_datesChanging;
}

void CalendarRangeDemand::withdraw(const QObject *declarer)
{
    const auto found = m_declarations.find(declarer);
    if (found == m_declarations.end())
        return;
    // Without this, a declarer that withdraws and declares again would pile up connections.
    disconnect(found->destroyed);
    m_declarations.erase(found);
    scheduleAnnouncement();
}

std::optional<CalendarRange> CalendarRangeDemand::span() const
{
    std::optional<CalendarRange> covering;
    // Gaps are filled: declarations for days 1 to 3 and 10 to 12 give one span from day 1 to day
    // 12.
    for (const Declaration &declaration : m_declarations) {
        if (!covering) {
            covering = declaration.range;
            continue;
        }
        covering->start = std::min(covering->start, declaration.range.start);
        covering->end = std::max(covering->end, declaration.range.end);
    }
    return covering;
}

CalendarRange CalendarRangeDemand::shownSpan() const
{
    return span().value_or(m_navigator.shownSpan());
}

void CalendarRangeDemand::whileDatesChange(const std::function<void()> &changeDates)
{
    {
        // The flag is put back before announce runs, and also when changeDates throws, so whoever
        // answers spanChanged can declare days in the usual way.
        const QScopedValueRollback changing(m_datesChanging, true);
        changeDates();
    }
    announce();
}

void CalendarRangeDemand::scheduleAnnouncement()
{
    if (m_scheduled || m_datesChanging)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &CalendarRangeDemand::announce, Qt::QueuedConnection);
}

void CalendarRangeDemand::announce()
{
    // Cleared before the signal, so a declaration made in answer to it can queue the next
    // announcement.
    m_scheduled = false;
    const std::optional<CalendarRange> current = span();
    if (current == m_announced)
        return;
    // An empty span is remembered too, so declaring the same days again after a full withdrawal is
    // announced as a change.
    m_announced = current;
    // With nothing declared there is nothing to load; what is shown is left until a view asks.
    if (current)
        Q_EMIT spanChanged();
}

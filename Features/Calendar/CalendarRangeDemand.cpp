/*
 * Collects the day ranges that several objects need and signals when the one range covering them
 * all changes. Declarations and withdrawals schedule a single queued announcement, which compares
 * the span with the last one announced. whileDatesChange holds announcements back during a group
 * of changes and makes one directly at the end.
 */
#include "Features/Calendar/CalendarRangeDemand.h"

#include <QScopedValueRollback>

#include <algorithm>

CalendarRangeDemand::CalendarRangeDemand(QTimeZone zone, QObject *parent)
    : QObject(parent), m_zone(std::move(zone))
{ }

// Returns false while whileDatesChange is running its function and true otherwise, whatever became
// of the range. Invalid dates withdraw the declarer's earlier range.
bool CalendarRangeDemand::declareDays(
    const QObject *declarer, const QDateTime &first, const QDateTime &last)
{
    if (!first.isValid() || !last.isValid()) {
        withdraw(declarer);
        return !m_datesChanging;
    }
    const QDateTime start = first.toTimeZone(m_zone).date().startOfDay(m_zone);
    // The last day is included, so the end is the start of the day after: 3 to 5 March runs to 6
    // March 00:00. First 5 and last 4 give an end equal to the start, which is rejected below.
    const QDateTime end = last.toTimeZone(m_zone).date().addDays(1).startOfDay(m_zone);
    if (!start.isValid() || !end.isValid() || end <= start) {
        withdraw(declarer);
        return !m_datesChanging;
    }
    const CalendarRange range {Date::fromDateTime(start), Date::fromDateTime(end)};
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
    // Cut with the entry, or a declarer that withdraws and declares again would gather
    // connections.
    disconnect(found->destroyed);
    m_declarations.erase(found);
    scheduleAnnouncement();
}

// Gaps are covered too: 1 to 8 March and 20 to 27 March give 1 to 27 March. Empty when nothing is
// declared.
std::optional<CalendarRange> CalendarRangeDemand::span() const
{
    std::optional<CalendarRange> covering;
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

void CalendarRangeDemand::whileDatesChange(const std::function<void()> &changeDates)
{
    {
        // The inner block ends the flag's life before announce runs, so declarations made by its
        // handlers are scheduled normally.
        const QScopedValueRollback changing(m_datesChanging, true);
        changeDates();
    }
    announce();
}

void CalendarRangeDemand::scheduleAnnouncement()
{
    // Further changes before the queued call runs share it, since the span is computed only then.
    if (m_scheduled || m_datesChanging)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &CalendarRangeDemand::announce, Qt::QueuedConnection);
}

void CalendarRangeDemand::announce()
{
    m_scheduled = false;
    const std::optional<CalendarRange> current = span();
    if (current == m_announced)
        return;
    // Recorded even when empty, so declaring the same range again later is announced anew.
    m_announced = current;
    // With nothing declared there is nothing to load; what is shown is left until a view asks.
    if (current)
        Q_EMIT spanChanged();
}

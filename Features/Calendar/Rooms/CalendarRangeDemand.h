#pragma once

#include "Features/Calendar/Model/CalendarRange.h"

#include <QDateTime>
#include <QHash>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <optional>

class CalendarNavigator;

// The days the calendar's views show now. Each day model declares the days it shows, and the
// calendar loads the span covering every declaration. Declarations made in one turn of the
// event loop are announced together, so a page of 42 cells makes one load; a span that has not
// changed since it was announced is not announced again. A model that goes, or that shows no
// day, takes its days with it, so the next load no longer holds them for it.
class CalendarRangeDemand : public QObject
{
    Q_OBJECT

public:
    // navigator: where the calendar is, which tells where a day starts and ends and what is
    // shown while no view says.
    explicit CalendarRangeDemand(const CalendarNavigator &navigator, QObject *parent = nullptr);

    // The days from the one of `first` to the one of `last`, both whole, in place of what
    // declarer declared before; an invalid date withdraws its declaration. True when the
    // declarer is to read its days now; false while the dates change (see datesChanging).
    bool declareDays(const QObject *declarer, const QDateTime &first, const QDateTime &last);
    void withdraw(const QObject *declarer);

    // From the first declared moment to the last; none while nothing is declared.
    std::optional<CalendarRange> span() const;
    // What to load: span(), or while no view declares anything (a view model without views)
    // the navigator's shown span.
    CalendarRange shownSpan() const;

    // Runs changeDates, which moves the views to other days, and announces what they declared
    // at once, so their new days are loaded before they read them.
    void whileDatesChange(const std::function<void()> &changeDates);
    // True within whileDatesChange: a day model then reads its new day once, when the
    // navigation announces that the shown events are in place, not before.
    bool datesChanging() const { return m_datesChanging; }

Q_SIGNALS:
    // span() is no longer the one last announced.
    void spanChanged();

private:
    struct Declaration
    {
        CalendarRange range;
        QMetaObject::Connection destroyed;
    };

    void scheduleAnnouncement();
    void announce();

    const CalendarNavigator &m_navigator;
    QHash<const QObject *, Declaration> m_declarations;
    std::optional<CalendarRange> m_announced;
    bool m_scheduled = false;
    bool m_datesChanging = false;
};

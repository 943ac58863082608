#pragma once

#include "Features/Calendar/Model/CalendarRange.h"
#include "Utilities/Date.h"
#include "Utilities/DateFunctions.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Where the calendar is: the date it shows and the one selected, in the user's calendar (first
// weekday, time zone), and the days, ranges and titles that follow from them. Plain values, no
// signals: the calendar view model announces the changes it makes here.
class CalendarNavigator
{
public:
    CalendarNavigator(UserCalendar calendar, Date now);

    const UserCalendar &calendar() const { return m_calendar; }
    Date currentDate() const { return m_currentDate; }
    void setCurrentDate(Date date) { m_currentDate = date; }
    Date selectedDate() const { return m_selectedDate; }
    void setSelectedDate(Date date) { m_selectedDate = date; }

    // Moves currentDate by whole days or months of the user's calendar (kept where the
    // result would not exist).
    void moveDays(int days);
    void moveMonths(int months);

    // The week of currentDate: its first moment and the first moment of the following week.
    CalendarRange weekRange() const;
    // The seven days of the week at 00:00, from the user's first weekday.
    QList<Date> daysInWeek() const;
    QList<Date> daysInMonth() const;
    // Whole weeks from the first weekday on or before the month's first day to the last
    // weekday on or after its last day.
    QList<Date> monthGridDays() const;
    // The weeks of the month grid around currentDate, which hold the shown week too, so the
    // week page and the month grid are served by one load.
    CalendarRange shownSpan() const;

    // "March 2025" and "Week of Mar 2-Mar 8" in the user's locale.
    QString currentMonthYear() const;
    QString weekTitle() const;

    // The calendar day a moment falls on, and the moment in the calendar's zone.
    QDate dayOf(Date date) const;
    QDateTime inZone(Date date) const;
    // The first moment of a day (fallback where the day has none).
    Date dayStart(const QDate &day, Date fallback) const;

private:
    UserCalendar m_calendar;
    Date m_currentDate;
    Date m_selectedDate;
};

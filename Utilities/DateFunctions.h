#pragma once

// Calendar arithmetic of the timeline views. Every function works in the user's calendar: the
// first weekday of the current locale (QLocale(), so QLocale::setDefault applies) and the
// system time zone, both read afresh on each call. The overloads with a UserCalendar exist for
// callers and tests that pin both. Where no date can be built the input comes back unchanged.

#include "Utilities/Date.h"

#include <QLocale>
#include <QTimeZone>

struct UserCalendar
{
    Qt::DayOfWeek firstDayOfWeek = Qt::Sunday;
    QTimeZone timeZone = QTimeZone::utc();

    static UserCalendar current();
};

// The floating-point rounding rules; up and down are the ones the grid uses.
enum class RoundingRule {
    toNearestOrAwayFromZero,
    toNearestOrEven,
    up,
    down,
    towardZero,
    awayFromZero,
};

// 00:00 (or the day's first moment, where a transition skips midnight) of the first weekday of
// the week holding the date.
Date startOfWeek(Date date);
Date startOfWeek(Date date, const UserCalendar &calendar);

Date startOfMonth(Date date);
Date startOfMonth(Date date, const UserCalendar &calendar);

// One second before the next month starts.
Date endOfMonth(Date date);
Date endOfMonth(Date date, const UserCalendar &calendar);

// The date moved to a whole multiple of `minutes` past its hour, seconds cleared; a result of 60
// or more carries into the hour (and past 23:xx into the next day). Only the minute takes part:
// 10:00:45 rounded up stays 10:00:00. A step of zero or less returns the input.
Date roundedToNearest(Date date, int minutes, RoundingRule rule);
Date roundedToNearest(Date date, int minutes, RoundingRule rule, const UserCalendar &calendar);

// Elapsed whole minutes since the day's start, so 03:30 on a spring-forward day is 150.
int minutesSinceStartOfDay(Date date);
int minutesSinceStartOfDay(Date date, const UserCalendar &calendar);

#pragma once

#include "Utilities/Date.h"

#include <QDate>
#include <QDateTime>

// The days an all-day event covers, in local time, with the exclusive end day that Google and
// iCalendar files store. An end at local midnight (the editor's form) already names the day
// after the last; any other end (23:59:59, as Google's conversion reads it) lies on the last
// day. An event always covers at least its first day.
struct AllDaySpan
{
    QDate first;
    QDate endExclusive; // the day after the last day

    static AllDaySpan of(Date start, Date end);
    static AllDaySpan of(const QDateTime &start, const QDateTime &end);
};

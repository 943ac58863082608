#pragma once

#include <QDateTime>
#include <QTimeZone>

// The instant a wall-clock reading names, read as calendar programs agree (RFC 5545): a
// reading that a daylight-saving change skips takes the offset in force before the change, so
// 02:15 on a night that jumps from 02:00 to 03:00 is 03:15; a reading the clock shows twice is
// its first instant. Qt alone gives an invalid time for the first and the later instant for
// the second. Invalid for an invalid date or time.
QDateTime wallClockTime(QDate date, QTime time, const QTimeZone &zone);

// The same in the system's local time; the result is in Qt::LocalTime.
QDateTime localWallClockTime(QDate date, QTime time);

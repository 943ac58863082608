#pragma once

#include "Utilities/Date.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

// The times the tests write their cases in: wall-clock texts ("2026-03-25 10:00" or
// "2026-03-25 10:00:30"), a day and a time on a zone's clock, or Google's ISO 8601 texts.
namespace TestDates {

inline QDateTime wallClock(const QString &text)
{
    static const QString withSeconds = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    static const QString withMinutes = QStringLiteral("yyyy-MM-dd HH:mm");
    return QDateTime::fromString(text, text.size() > withMinutes.size() ? withSeconds : withMinutes);
}

// On this machine's clock.
inline Date at(const QString &text)
{
    return Date::fromDateTime(wallClock(text));
}

// On the zone's clock.
inline Date at(const QString &text, const QTimeZone &zone)
{
    QDateTime dateTime = wallClock(text);
    dateTime.setTimeZone(zone);
    return Date::fromDateTime(dateTime);
}

// A day and a time on this machine's clock.
inline Date local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

// A day and a time on the zone's clock.
inline QDateTime dateTimeIn(const QTimeZone &zone, int year, int month, int day, int hour = 0,
    int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone);
}

inline Date inZone(const QTimeZone &zone, int year, int month, int day, int hour = 0,
    int minute = 0, int second = 0)
{
    return Date::fromDateTime(dateTimeIn(zone, year, month, day, hour, minute, second));
}

// In Qt's UTC (written with "Z"), not a time zone named UTC.
inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// The first moment of the day on this machine's clock (not always 00:00).
inline Date localMidnight(const QDate &day)
{
    return Date::fromDateTime(day.startOfDay(Qt::LocalTime));
}

// An ISO 8601 text with its own offset, as Google writes times: "2026-01-05T09:00:00Z".
inline Date iso(const QString &text)
{
    return Date::fromDateTime(QDateTime::fromString(text, Qt::ISODate));
}

// How a case reads the instant back: on the zone's clock, "2026-03-25 10:00" by default.
inline QString shown(
    Date date, const QTimeZone &zone, const QString &format = QStringLiteral("yyyy-MM-dd HH:mm"))
{
    return date.toDateTime().toTimeZone(zone).toString(format);
}

} // namespace TestDates

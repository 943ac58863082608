#pragma once

#include "Utilities/Date.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// The wall-clock times the tests write their cases in: "2026-03-25 10:00" or
// "2026-03-25 10:00:30".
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

} // namespace TestDates

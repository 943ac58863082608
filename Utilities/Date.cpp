/*
 * Converts between Date and QDateTime through milliseconds since 1970.
 */
#include "Utilities/Date.h"

#include <QTimeZone>

#include <cmath>

Date Date::fromDateTime(const QDateTime &dateTime)
{
    return fromTimeIntervalSince1970(double(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Date::toDateTime() const
{
    // Rounded first, since the cast alone would cut 999.9999 to 999.
    const double ms = std::round(timeIntervalSince1970() * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), QTimeZone::utc());
}

#include "Utilities/WallClockTime.h"

namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000;

// `qt` is Qt's reading, `offsetAt` the zone's offset in seconds at an instant (ms since the
// epoch), `at` the result for an instant.
template<typename OffsetAt, typename At>
QDateTime resolved(const QDateTime &qt, QDate date, QTime time, OffsetAt offsetAt, At at)
{
    if (!date.isValid() || !time.isValid())
        return {};
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    // Offsets lie within a day of UTC, so this one is in force before any change near the
    // reading. Qt's reading in that offset is the ordinary case, and the first of two.
    const qint64 before = offsetAt(wall - kDayMs) * 1000LL;
    if (qt.isValid() && qt.offsetFromUtc() * 1000LL == before)
        return qt;
    // In the gap, or Qt took the second pass through a repeated hour.
    if (!qt.isValid() || offsetAt(wall - before) * 1000LL == before)
        return at(wall - before);
    return qt;
}

} // namespace

QDateTime wallClockTime(QDate date, QTime time, const QTimeZone &zone)
{
    if (!zone.isValid())
        return {};
    const auto offsetAt = [&zone](qint64 ms) {
        return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    };
    const auto at = [&zone](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms, zone);
    };
    return resolved(QDateTime(date, time, zone), date, time, offsetAt, at);
}

QDateTime localWallClockTime(QDate date, QTime time)
{
    const auto offsetAt = [](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
    };
    const auto at = [](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    };
    return resolved(QDateTime(date, time, Qt::LocalTime), date, time, offsetAt, at);
}

#include "Utilities/WallClockTime.h"

namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000;

// `offsetAt` gives the zone's offset in seconds at an instant (ms since the epoch); `at` makes
// the result for an instant.
template<typename OffsetAt, typename At>
QDateTime resolved(QDate date, QTime time, OffsetAt offsetAt, At at)
{
    if (!date.isValid() || !time.isValid())
        return {};
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    // Offsets lie within a day of UTC, so these two are in force before and after any change
    // near the reading.
    const qint64 before = offsetAt(wall - kDayMs) * 1000LL;
    const qint64 after = offsetAt(wall + kDayMs) * 1000LL;
    if (before == after)
        return at(wall - before);
    const bool beforeHolds = offsetAt(wall - before) * 1000LL == before;
    const bool afterHolds = offsetAt(wall - after) * 1000LL == after;
    // Only the later offset fits: the reading lies after the change. Otherwise it lies before
    // it, in the repeated hour (first instant) or in the gap (offset before the change).
    if (afterHolds && !beforeHolds)
        return at(wall - after);
    return at(wall - before);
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
    return resolved(date, time, offsetAt, at);
}

QDateTime localWallClockTime(QDate date, QTime time)
{
    const auto offsetAt = [](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
    };
    const auto at = [](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    };
    return resolved(date, time, offsetAt, at);
}

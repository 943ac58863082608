/*
 * Turns pointer travel into times and positions without keeping state. Moves use snappedMinutes
 * for the vertical part and dayShift for the horizontal one, and displacement, landing and
 * targetStart share both, so the drawn block and the resulting start agree. Resizing instead
 * rounds the moved edge itself to a quarter hour.
 */
#include "Features/Calendar/Timeline/EventBlockDrag.h"

#include <algorithm>
#include <cmath>

int EventBlockDrag::wholeMinutes(double dy, double hourHeight)
{
    if (!(hourHeight > 0.0) || !std::isfinite(dy))
        return 0;
    // Clamped before the cast, because converting a double outside int's range is undefined.
    return int(std::clamp(dy / hourHeight * 60.0, -1.0e6, 1.0e6));
}

int EventBlockDrag::snappedMinutes(double dy, double hourHeight)
{
    // Integer division drops the remainder toward zero: 44 becomes 30 and -20 becomes -15.
    return wholeMinutes(dy, hourHeight) / 15 * 15;
}

EventBlockDrag::DayShift EventBlockDrag::dayShift(double dx, double dayWidth, bool multiDay)
{
    if (!multiDay || !(dayWidth > 0.0) || !std::isfinite(dx) || std::fabs(dx) <= sameDayTravel)
        return {};
    // The dead zone is subtracted so the shift grows from 0 instead of jumping. With days 200
    // wide, 130 points give 0.4 and no day, 210 give 0.8 and one day.
    const double fraction = (dx > 0 ? dx - sameDayTravel : dx + sameDayTravel) / dayWidth;
    return DayShift{fraction, int(std::clamp(std::round(fraction), -1.0e4, 1.0e4))};
}

QPointF EventBlockDrag::displacement(
    double dx, double dy, double dayWidth, double hourHeight, bool multiDay)
{
    const double y = hourHeight * snappedMinutes(dy, hourHeight) / 60.0;
    const DayShift shift = dayShift(dx, dayWidth, multiDay);
    double x = 0.0;
    if (shift.fraction != 0.0) {
        x = dayWidth * shift.days;
        // Leans only when rounding fell short of the pointer: 0.4 with 0 days adds 8 points, 0.8
        // with 1 day adds none.
        if (std::abs(shift.days) < std::fabs(shift.fraction))
            x += (shift.fraction - shift.days) * 20.0;
    }
    return QPointF(x, y);
}

QPointF EventBlockDrag::landing(
    double dx, double dy, double dayWidth, double hourHeight, bool multiDay)
{
    return QPointF(dayWidth * dayShift(dx, dayWidth, multiDay).days,
        hourHeight * snappedMinutes(dy, hourHeight) / 60.0);
}

Date EventBlockDrag::targetStart(Date start, double dx, double dy, double dayWidth,
    double hourHeight, bool multiDay, const UserCalendar &calendar)
{
    const Date moved = start.addingTimeInterval(snappedMinutes(dy, hourHeight) * 60.0);
    const int days = dayShift(dx, dayWidth, multiDay).days;
    if (days == 0)
        return moved;
    // Days are added in the calendar's zone, so the wall-clock time survives a daylight saving
    // change, which adding 24 hours would not ensure.
    const QDateTime shifted = moved.toDateTime().toTimeZone(calendar.timeZone).addDays(days);
    return shifted.isValid() ? Date::fromDateTime(shifted) : moved;
}

Date EventBlockDrag::resizedStart(
    Date start, Date end, double dy, double hourHeight, const UserCalendar &calendar)
{
    const Date moved = roundedToNearest(start.addingTimeInterval(wholeMinutes(dy, hourHeight) * 60.0),
        15, RoundingRule::toNearestOrAwayFromZero, calendar);
    // With an end at 9:20 the start can go no later than 9:05, even though that is off the quarter
    // hour.
    return std::min(moved, end.addingTimeInterval(-15 * 60.0));
}

Date EventBlockDrag::resizedEnd(
    Date start, Date end, double dy, double hourHeight, const UserCalendar &calendar)
{
    const Date moved = roundedToNearest(end.addingTimeInterval(wholeMinutes(dy, hourHeight) * 60.0),
        15, RoundingRule::toNearestOrAwayFromZero, calendar);
    return std::max(moved, start.addingTimeInterval(15 * 60.0));
}

double EventBlockDrag::resizePreviewHeight(double height, double topTravel, double bottomTravel)
{
    // Downward travel is positive, so it shrinks the block at the top edge and stretches it at the
    // bottom.
    return std::max(minimumPreviewHeight, height - topTravel + bottomTravel);
}

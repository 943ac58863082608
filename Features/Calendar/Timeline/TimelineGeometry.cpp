/*
 * Converts between heights on a timeline, minutes of a day and instants, keeping no state. Pointer
 * heights become whole minutes and are snapped to quarter hours; minutes then become an instant
 * either as a clock reading (timeOnDay) or as time elapsed since the day began
 * (dayStartPlusMinutes), which can differ on a day with a clock change. The other way round,
 * events are clipped to a day and measured in minutes, which the preview placement scales to
 * points.
 */
#include "Features/Calendar/Timeline/TimelineGeometry.h"

#include "Utilities/TimeText.h"

#include <algorithm>
#include <cmath>

namespace {

QDateTime inZone(Date date, const QTimeZone &zone)
{
    return date.toDateTime().toTimeZone(zone);
}

// Truncation toward zero, as the grid's integer conversion does; guarded against values no
// pointer produces.
int truncatedMinutes(double y, double hourHeight)
{
    // Written as a negation so that a NaN hour height is caught as well.
    if (!(hourHeight > 0.0) || !std::isfinite(y))
        return 0;
    const double minutes = y / hourHeight * 60.0;
    // Clamped before the cast, since converting a double outside int's range is undefined; the
    // limit also leaves room for the 14 or 7 added later.
    return int(std::clamp(minutes, -1.0e6, 1.0e6));
}

} // namespace

TimelineGeometry::DragMinutes TimelineGeometry::weekGridDragMinutes(
    double startY, double currentY, double hourHeight)
{
    const int pressed = truncatedMinutes(startY, hourHeight);
    const int pointer = truncatedMinutes(currentY, hourHeight);
    // At minute 130 a press gives 120 and a pointer 135; at exactly 120 both give 120. Division
    // truncates toward zero, so a press at -10 gives 0 and one at -20 gives -15.
    return DragMinutes{(pressed / 15) * 15, ((pointer + 14) / 15) * 15};
}

int TimelineGeometry::dayTimelineMinutes(double y, double hourHeight)
{
    return ((truncatedMinutes(y, hourHeight) + 7) / 15) * 15;
}

std::optional<Date> TimelineGeometry::timeOnDay(Date day, int minutes, const UserCalendar &calendar)
{
    // Minute 1440 is refused, as QTime has no hour 24.
    if (minutes < 0 || minutes >= 24 * 60)
        return std::nullopt;
    const QDate date = inZone(day, calendar.timeZone).date();
    QDateTime dateTime(date, QTime(minutes / 60, minutes % 60), calendar.timeZone);
    if (!dateTime.isValid())
        return std::nullopt;
    return Date::fromDateTime(dateTime);
}

Date TimelineGeometry::dayStartPlusMinutes(Date day, int minutes, const UserCalendar &calendar)
{
    // Minutes are not range-checked, so they may reach a neighbouring day. Where the clock skips
    // an hour at 02:00, minute 540 is 10:00 on the clock.
    return startOfDay(day, calendar).addingTimeInterval(double(minutes) * 60.0);
}

Date TimelineGeometry::startOfDay(Date date, const UserCalendar &calendar)
{
    const QDateTime start = inZone(date, calendar.timeZone).date().startOfDay(calendar.timeZone);
    return start.isValid() ? Date::fromDateTime(start) : date;
}

Date TimelineGeometry::startOfNextDay(Date date, const UserCalendar &calendar)
{
    // Steps the calendar date, because a day with a clock change does not last 86400 seconds; that
    // length is only the fallback.
    const QDateTime start
        = inZone(date, calendar.timeZone).date().addDays(1).startOfDay(calendar.timeZone);
    return start.isValid() ? Date::fromDateTime(start) : date.addingTimeInterval(86400.0);
}

bool TimelineGeometry::isSameDay(Date a, Date b, const UserCalendar &calendar)
{
    return inZone(a, calendar.timeZone).date() == inZone(b, calendar.timeZone).date();
}

int TimelineGeometry::clockMinutes(Date date, const UserCalendar &calendar)
{
    const QTime time = inZone(date, calendar.timeZone).time();
    return time.hour() * 60 + time.minute();
}

TimelineGeometry::Span TimelineGeometry::dayColumnSpan(
    const CalendarEvent &event, Date day, const UserCalendar &calendar)
{
    const Date dayStart = startOfDay(day, calendar);
    const Date dayEnd = startOfNextDay(day, calendar);
    // Each edge is floored by itself, not the length, so an event ending at 09:30:40 and one
    // starting then share the edge 570.
    const auto wholeMinutes = [&](Date time) {
        const Date clipped = std::clamp(time, dayStart, dayEnd);
        return std::floor(clipped.timeIntervalSince(dayStart) / 60.0);
    };
    const double top = wholeMinutes(event.startTime);
    // An end before the start counts as the start, giving height zero.
    const double bottom = wholeMinutes(std::max(event.endTime, event.startTime));
    return Span{top, bottom - top};
}

TimelineGeometry::Span TimelineGeometry::eventGridSpan(
    const CalendarEvent &event, Date day, const UserCalendar &calendar)
{
    const Date dayStart = startOfDay(day, calendar);
    const Date dayEnd = startOfNextDay(day, calendar);
    const auto minutes = [&](Date time) {
        return std::clamp(time, dayStart, dayEnd).timeIntervalSince(dayStart) / 60.0;
    };
    const double top = minutes(event.startTime);
    const double bottom = minutes(std::max(event.endTime, event.startTime));
    return Span{top, bottom - top};
}

double TimelineGeometry::currentTimeOffset(Date now, double hourHeight, const UserCalendar &calendar)
{
    // Follows the clock, so 15:30 at 60 points per hour is 930 however long the day is.
    return hourHeight / 60.0 * double(clockMinutes(now, calendar));
}

double TimelineGeometry::weekGridInitialOffset(double contentHeight, double viewHeight)
{
    // With 1440 points of content in a 600-point view this gives 840 * 13 / 24 = 455; 13:00, at
    // 780, then stands 325 down, which is 13/24 of 600.
    return std::max(0.0, contentHeight - viewHeight) * 13.0 / 24.0;
}

double TimelineGeometry::dayTimelineInitialOffset(
    bool isToday, int currentHour, double hourHeight, double viewHeight, bool hasAnchors)
{
    if (!hasAnchors)
        return 0.0;
    const double maximum = std::max(0.0, 24.0 * hourHeight - viewHeight);
    // At 14 o'clock with 60 points per hour and a 600-point view: 870 - 300 = 570. Early hours
    // come out negative and are clamped to the top.
    const double wanted = isToday ? (currentHour + 0.5) * hourHeight - viewHeight / 2.0
                                  : 9.0 * hourHeight;
    return std::clamp(wanted, 0.0, maximum);
}

QString TimelineGeometry::hourLabel(int hour)
{
    return TimeText::shortTime(QTime(std::clamp(hour, 0, 23), 0));
}

QString TimelineGeometry::timeRange(Date start, Date end, const QTimeZone &zone)
{
    return TimeText::shortTime(inZone(start, zone).time()) + QStringLiteral(" - ")
        + TimeText::shortTime(inZone(end, zone).time());
}

TimelineGeometry::PreviewPlacement TimelineGeometry::weekPreviewPlacement(
    const CalendarEvent &preview, const QList<Date> &days, double dayWidth, double hourHeight,
    double hourLabelWidth, const UserCalendar &calendar)
{
    PreviewPlacement placement;
    const auto found = std::find_if(days.cbegin(), days.cend(),
        [&](Date day) { return isSameDay(day, preview.startTime, calendar); });
    if (found == days.cend())
        return placement;
    // Measured in the day the preview starts in, so a block running past midnight ends at that
    // column's bottom.
    const Span span = dayColumnSpan(preview, preview.startTime, calendar);
    placement.visible = true;
    // Leaves 2 points free on each side: with 50-point labels and 100-point days, the third day's
    // block starts at 252 and is 96 wide.
    placement.x = hourLabelWidth + dayWidth * double(found - days.cbegin()) + 2.0;
    placement.y = span.top / 60.0 * hourHeight;
    placement.width = dayWidth - 4.0;
    placement.height = span.height / 60.0 * hourHeight;
    placement.drawnHeight = std::max(placement.height, 20.0);
    return placement;
}

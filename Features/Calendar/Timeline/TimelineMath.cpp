/*
 * Offers the timeline arithmetic in QDateTime, QPointF and QColor terms. Most methods turn their
 * times into Date, let TimelineGeometry handle the grid or EventBlockDrag the moves and resizes,
 * and turn the answer back through toLocal. The calendar is fetched with UserCalendar::current()
 * in each call that needs it, not kept in a member. A time that does not exist in the day comes
 * back as an invalid QDateTime.
 */
#include "Features/Calendar/Timeline/TimelineMath.h"

#include "Features/Calendar/Timeline/EventBlockDrag.h"
#include "Features/Calendar/Timeline/TimelineGeometry.h"
#include "Utilities/CalendarConstants.h"
#include "Utilities/Clock.h"
#include "Utilities/ColorHex.h"
#include "Utilities/TimeText.h"

#include <algorithm>

namespace {

Date toDate(const QDateTime &time)
{
    return Date::fromDateTime(time);
}

// Keeps the instant and changes only the zone, so the date and hour read from the result are those
// of the user's calendar.
QDateTime toLocal(Date date)
{
    return date.toDateTime().toTimeZone(UserCalendar::current().timeZone);
}

QDateTime toLocal(const std::optional<Date> &date)
{
    return date ? toLocal(*date) : QDateTime();
}

} // namespace

TimelineMath::TimelineMath(QObject *parent) : QObject(parent) { }

double TimelineMath::hourHeight() const { return CalendarConstants::hourHeight; }
double TimelineMath::hourLabelWidth() const { return CalendarConstants::hourLabelWidth; }
double TimelineMath::scrollbarWidth() const { return CalendarConstants::scrollbarWidth; }

QColor TimelineMath::fade(const QColor &color, double opacity) const
{
    QColor result = color;
    // Opacity multiplies the colour's own alpha: 0.5 faded by 0.5 gives 0.25. The clamp keeps an
    // opacity above 1 within the range setAlphaF accepts.
    result.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return result;
}

QColor TimelineMath::hexColor(const QString &hex, double opacity) const
{
    return fade(colorFromHex(hex), opacity);
}

QString TimelineMath::hourLabel(int hour) const
{
    return TimelineGeometry::hourLabel(hour);
}

QString TimelineMath::hourTimeLabel(int hour, bool use24HourFormat) const
{
    // The 24-hour form is fixed and padded, so 9 gives "09:00"; the other branch follows the
    // locale, which may itself use 24 hours.
    if (use24HourFormat)
        return QTime(std::clamp(hour, 0, 23), 0).toString(QStringLiteral("HH:mm"));
    return TimelineGeometry::hourLabel(hour);
}

QString TimelineMath::shortTime(const QDateTime &time) const
{
    // Moved to the calendar's zone before the clock time is taken; shortDateTime below hands its
    // value on unconverted.
    return TimeText::shortTime(time.toTimeZone(UserCalendar::current().timeZone).time());
}

QString TimelineMath::shortDateTime(const QDateTime &dateTime) const
{
    return TimeText::shortDateTime(dateTime);
}

QString TimelineMath::timeRange(const QDateTime &start, const QDateTime &end) const
{
    return TimelineGeometry::timeRange(toDate(start), toDate(end), UserCalendar::current().timeZone);
}

QDateTime TimelineMath::weekGridDragStart(const QDateTime &day, double pressY, double hourHeight) const
{
    // The press fills both arguments because only the start is read here; weekGridDragEnd does the
    // same with the end.
    const auto minutes = TimelineGeometry::weekGridDragMinutes(pressY, pressY, hourHeight);
    return toLocal(TimelineGeometry::timeOnDay(toDate(day), minutes.start, UserCalendar::current()));
}

QDateTime TimelineMath::weekGridDragEnd(const QDateTime &day, double pointerY, double hourHeight) const
{
    const auto minutes = TimelineGeometry::weekGridDragMinutes(pointerY, pointerY, hourHeight);
    // At 60 points per hour a pointer at 1426 rounds up to minute 1440, which timeOnDay refuses,
    // so the last quarter hour yields an invalid end.
    return toLocal(TimelineGeometry::timeOnDay(toDate(day), minutes.end, UserCalendar::current()));
}

QDateTime TimelineMath::dayTimelineTime(const QDateTime &day, double y, double hourHeight) const
{
    // Elapsed time with no upper bound, unlike the week grid's pair: minute 1440 gives the next
    // midnight on a 24-hour day.
    return toLocal(TimelineGeometry::dayStartPlusMinutes(toDate(day),
        TimelineGeometry::dayTimelineMinutes(y, hourHeight), UserCalendar::current()));
}

bool TimelineMath::isToday(const QDateTime &day) const
{
    return day.isValid()
        && TimelineGeometry::isSameDay(toDate(day), Clock::now(), UserCalendar::current());
}

bool TimelineMath::isSameDay(const QDateTime &a, const QDateTime &b) const
{
    // Without the validity checks two invalid times could compare as the same day.
    return a.isValid() && b.isValid()
        && TimelineGeometry::isSameDay(toDate(a), toDate(b), UserCalendar::current());
}

int TimelineMath::currentHour(const QDateTime &now) const
{
    return TimelineGeometry::clockMinutes(toDate(now), UserCalendar::current()) / 60;
}

double TimelineMath::currentTimeOffset(const QDateTime &now, double hourHeight) const
{
    return TimelineGeometry::currentTimeOffset(toDate(now), hourHeight, UserCalendar::current());
}

double TimelineMath::weekGridInitialOffset(double contentHeight, double viewHeight) const
{
    return TimelineGeometry::weekGridInitialOffset(contentHeight, viewHeight);
}

double TimelineMath::dayTimelineInitialOffset(const QDateTime &day, const QDateTime &now,
    double hourHeight, double viewHeight, bool hasAnchors) const
{
    // Today is judged by the now passed in, not by Clock::now() as in isToday, so the day test and
    // the hour come from one moment.
    return TimelineGeometry::dayTimelineInitialOffset(
        isSameDay(day, now), currentHour(now), hourHeight, viewHeight, hasAnchors);
}

QPointF TimelineMath::spanInDay(
    const QDateTime &start, const QDateTime &end, const QDateTime &day, double hourHeight) const
{
    // A throwaway event, since eventGridSpan reads only these two times.
    CalendarEvent event;
    event.startTime = toDate(start);
    event.endTime = toDate(end);
    const auto span = TimelineGeometry::eventGridSpan(event, toDate(day), UserCalendar::current());
    // x holds the top and y the height, both in points: 09:00 to 10:30 at 40 points per hour gives
    // (360, 60) on a day without a clock change.
    return QPointF(span.top * hourHeight / 60.0, span.height * hourHeight / 60.0);
}

QPointF TimelineMath::dragDisplacement(
    double dx, double dy, double dayWidth, double hourHeight, bool multiDay) const
{
    return EventBlockDrag::displacement(dx, dy, dayWidth, hourHeight, multiDay);
}

QPointF TimelineMath::dragLanding(
    double dx, double dy, double dayWidth, double hourHeight, bool multiDay) const
{
    return EventBlockDrag::landing(dx, dy, dayWidth, hourHeight, multiDay);
}

QDateTime TimelineMath::dragTargetStart(const QDateTime &start, double dx, double dy,
    double dayWidth, double hourHeight, bool multiDay) const
{
    // The start goes in as an instant and the target comes back in the calendar's zone, ready to
    // show.
    return toLocal(EventBlockDrag::targetStart(
        toDate(start), dx, dy, dayWidth, hourHeight, multiDay, UserCalendar::current()));
}

QDateTime TimelineMath::resizedStart(
    const QDateTime &start, const QDateTime &end, double dy, double hourHeight) const
{
    // Both ends go in but only the moved one is returned; the caller keeps the other. resizedEnd
    // mirrors this.
    return toLocal(EventBlockDrag::resizedStart(
        toDate(start), toDate(end), dy, hourHeight, UserCalendar::current()));
}

QDateTime TimelineMath::resizedEnd(
    const QDateTime &start, const QDateTime &end, double dy, double hourHeight) const
{
    return toLocal(EventBlockDrag::resizedEnd(
        toDate(start), toDate(end), dy, hourHeight, UserCalendar::current()));
}

double TimelineMath::resizePreviewHeight(double height, double topTravel, double bottomTravel) const
{
    // Works on lengths alone, so it needs neither the calendar nor the hour height.
    return EventBlockDrag::resizePreviewHeight(height, topTravel, bottomTravel);
}

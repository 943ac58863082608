/*
 * Turns a repeating event into dated copies and folds an edited copy back into its series. For
 * expansion the event becomes a SystemEvent, from which the ics code builds a series and lists the
 * occurrences in a range. Later occurrences get an id hashed from the series id and their distance
 * from its start. appliedToSeries() depends on those ids: it expands again to find where the
 * edited copy stood, so it must be given the series as it was before the edit.
 */
#include "Services/RecurringEventOccurrences.h"

#include "Models/UuidText.h"
#include "Platform/SystemCalendarStore/IcsFileReader.h"
#include "Platform/SystemCalendarStore/RecurrenceExpansion.h"

#include <QTimeZone>

#include <algorithm>

namespace {

SystemEvent asSystemEvent(const CalendarEvent &event)
{
    SystemEvent system;
    system.identifier = uuidText(event.id);
    QDateTime start = event.startTime.toDateTime();
    QDateTime end = event.endTime.toDateTime();
    // Times repeat in the event's own zone, so a weekly 9:00 stays 9:00 across summer time.
    const QTimeZone zone = event.timeZone ? QTimeZone(event.timeZone->toUtf8()) : QTimeZone();
    // All-day events stay on local days, the same days appliedToSeries() counts in. A missing or
    // unknown zone falls back to local time too.
    if (!event.isAllDay && zone.isValid()) {
        start = start.toTimeZone(zone);
        end = end.toTimeZone(zone);
    } else {
        start = start.toLocalTime();
        end = end.toLocalTime();
    }
    system.startDate = start;
    system.endDate = end;
    system.isAllDay = event.isAllDay;
    system.recurrenceRule = event.recurrenceRule.value_or(QString());
    return system;
}

std::optional<ics::CachedSeries> seriesFor(const CalendarEvent &event)
{
    if (!event.recurrenceRule || event.recurrenceRule->trimmed().isEmpty())
        return std::nullopt;
    qint64 libicalNs = 0;
    return ics::seriesOf(asSystemEvent(event), libicalNs);
}

} // namespace

bool RecurringEventOccurrences::isRepeating(const CalendarEvent &event)
{
    return seriesFor(event).has_value();
}

QUuid RecurringEventOccurrences::occurrenceId(const QUuid &seriesId, double secondsFromSeriesStart)
{
    // The hash takes whole seconds, any fraction being dropped. A weekly event's second occurrence
    // usually hashes 604800, or 601200 when clocks go forward an hour in between.
    return QUuid::createUuidV5(seriesId, QByteArray::number(qint64(secondsFromSeriesStart)));
}

QList<CalendarEvent> RecurringEventOccurrences::occurrences(
    const CalendarEvent &series, Date from, Date to)
{
    const std::optional<ics::CachedSeries> expandable = seriesFor(series);
    if (!expandable)
        return {};
    const QDateTime fromTime = from.toDateTime();
    const QDateTime toTime = to.toDateTime();
    ics::Found found;
    ics::ExpansionBudget budget;
    qint64 libicalNs = 0;
    ics::expand(*expandable, fromTime, toTime, fromTime.toMSecsSinceEpoch(),
        toTime.toMSecsSinceEpoch(), found, budget, libicalNs);
    // Occurrences with equal starts keep the order the expansion gave them.
    std::stable_sort(
        found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<CalendarEvent> result;
    result.reserve(qsizetype(found.size()));
    for (const auto &[startMs, occurrence] : found) {
        // The copy carries the recurrence rule as well, so expanded() should be given series, not
        // its own results.
        CalendarEvent copy = series;
        copy.startTime = Date::fromDateTime(occurrence.startDate);
        copy.endTime = Date::fromDateTime(occurrence.endDate);
        // The first occurrence is the event itself; the others name it.
        const double offset
            = Date::fromDateTime(occurrence.occurrenceDate).timeIntervalSince(series.startTime);
        // Measured from occurrenceDate, not from the copy's startDate. At zero the copy keeps both
        // the id and whatever recurringEventId the series had.
        if (offset != 0) {
            copy.id = occurrenceId(series.id, offset);
            copy.recurringEventId = uuidText(series.id);
        }
        result.append(copy);
    }
    return result;
}

QList<CalendarEvent> RecurringEventOccurrences::expanded(
    const QList<CalendarEvent> &events, Date from, Date to)
{
    QList<CalendarEvent> result;
    result.reserve(events.size());
    for (const CalendarEvent &event : events) {
        // An event whose rule cannot be read must take the other branch: occurrences() answers an
        // empty list for it, and the event would vanish from the result.
        if (isRepeating(event))
            result.append(occurrences(event, from, to));
        else
            result.append(event);
    }
    return result;
}

std::optional<QUuid> RecurringEventOccurrences::seriesIdOf(const CalendarEvent &occurrence)
{
    if (!occurrence.recurringEventId)
        return std::nullopt;
    const std::optional<QUuid> series = uuidFromText(QStringView(*occurrence.recurringEventId));
    // An event that names itself is not an occurrence of another, and text that is no UUID names
    // no series.
    if (!series || *series == occurrence.id)
        return std::nullopt;
    return series;
}

CalendarEvent RecurringEventOccurrences::appliedToSeries(
    CalendarEvent series, const CalendarEvent &occurrence)
{
    // Where the occurrence was before it moved: found again by its identity, near where it is
    // now (a move is days, not years).
    std::optional<CalendarEvent> original;
    constexpr double kSearch = 400 * 86400.0;
    for (const CalendarEvent &candidate : occurrences(series,
             occurrence.startTime.addingTimeInterval(-kSearch),
             occurrence.endTime.addingTimeInterval(kSearch))) {
        if (candidate.id == occurrence.id) {
            original = candidate;
            break;
        }
    }
    // An occurrence dragged from Tuesday 9:00 to Wednesday 10:00 gives 90000 seconds, and the
    // series start moves by as much. When no candidate matched, the series keeps its start and
    // takes only the new length.
    const double moved = original ? occurrence.startTime.timeIntervalSince(original->startTime) : 0;
    const double length = occurrence.endTime.timeIntervalSince(occurrence.startTime);
    const QUuid id = series.id;
    Date start = series.startTime.addingTimeInterval(moved);
    Date end = start.addingTimeInterval(length);
    // Both must be all-day; when the edit switched that setting, the times worked out in seconds
    // above stand.
    if (series.isAllDay && occurrence.isAllDay) {
        // Whole days, whatever summer time does to the seconds between them.
        const auto day = [](Date date) { return date.toDateTime().toLocalTime().date(); };
        const qint64 days = original ? day(original->startTime).daysTo(day(occurrence.startTime)) : 0;
        // The end is exclusive, so a second is taken off before its day is read: Monday 0:00 to
        // Wednesday 0:00 ends on Tuesday and spans 2 days. An event of no length would give 0 and
        // is raised to 1.
        const qint64 span = std::max<qint64>(
            1, day(occurrence.startTime).daysTo(day(occurrence.endTime.addingTimeInterval(-1))) + 1);
        const QDate first = day(series.startTime).addDays(days);
        start = Date::fromDateTime(first.startOfDay(Qt::LocalTime));
        end = Date::fromDateTime(first.addDays(span).startOfDay(Qt::LocalTime));
    }
    // Saved before the assignment below overwrites the whole record. Whatever is not put back
    // afterwards, the rule and time zone included, comes from the occurrence.
    const std::optional<QString> recurringEventId = series.recurringEventId;
    const std::optional<Date> created = series.created;
    series = occurrence;
    series.id = id;
    series.recurringEventId = recurringEventId;
    series.created = created;
    series.startTime = start;
    series.endTime = end;
    return series;
}

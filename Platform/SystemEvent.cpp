/*
 * Compares, names and hashes calendar events. Equality sends the start, end and occurrence dates
 * through sameDateTime(), so a change of zone alone makes two events differ. The hash takes a
 * subset of the compared fields and sees those dates only as instants, so events that differ
 * elsewhere can share a hash.
 */
#include "Platform/SystemEvent.h"

#include <QTimeZone>

bool SystemEvent::sameDateTime(const QDateTime &a, const QDateTime &b)
{
    // Two invalid dates count as equal whatever their time spec; one invalid date never equals a
    // valid one.
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    // 12:00 at UTC+2 and 10:00 UTC are the same instant, but the differing specs make them
    // unequal.
    if (a != b || a.timeSpec() != b.timeSpec())
        return false;
    return a.timeSpec() != Qt::TimeZone || a.timeZone() == b.timeZone();
}

QString SystemEvent::timeZoneIdentifier() const
{
    if (isAllDay)
        return {};
    switch (startDate.timeSpec()) {
    case Qt::TimeZone: return QString::fromUtf8(startDate.timeZone().id());
    case Qt::UTC: return QStringLiteral("UTC");
    default: return {};
    }
}

QString SystemEvent::occurrenceIdentifier() const
{
    // An occurrence moved to another time keeps its identifier, because its original start is
    // preferred. Converting to UTC makes the text independent of the zone: 10:00 at UTC+2 is
    // written as 08:00Z.
    const QDateTime start = occurrenceDate.isValid() ? occurrenceDate : startDate;
    return identifier + u'/' + start.toUTC().toString(Qt::ISODate);
}

bool SystemEvent::operator==(const SystemEvent &other) const
{
    return identifier == other.identifier && calendarIdentifier == other.calendarIdentifier
        && title == other.title && notes == other.notes && location == other.location
        && sameDateTime(startDate, other.startDate) && sameDateTime(endDate, other.endDate)
        && isAllDay == other.isAllDay && recurrenceRule == other.recurrenceRule
        && sameDateTime(occurrenceDate, other.occurrenceDate) && isDetached == other.isDetached
        && status == other.status && creationDate == other.creationDate
        && lastModifiedDate == other.lastModifiedDate && organizer == other.organizer
        && attendees == other.attendees && isTaskBlock == other.isTaskBlock
        && taskListIdentifier == other.taskListIdentifier && alarms == other.alarms;
}

size_t qHash(const SystemEvent &event, size_t seed) noexcept
{
    return qHashMulti(seed, event.identifier, event.calendarIdentifier, event.title,
        event.startDate.toMSecsSinceEpoch(), event.endDate.toMSecsSinceEpoch(), event.isAllDay,
        event.recurrenceRule, event.occurrenceDate.toMSecsSinceEpoch());
}

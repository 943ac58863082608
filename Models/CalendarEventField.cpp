#include "Models/CalendarEventField.h"

namespace {

QString textOf(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

QString ruleOf(const std::optional<QString> &rule)
{
    return rule.value_or(QString()).trimmed();
}

} // namespace

CalendarEventFields changedFields(const CalendarEvent &a, const CalendarEvent &b)
{
    CalendarEventFields fields;
    const auto mark = [&fields](CalendarEventField field, bool differs) {
        if (differs)
            fields |= field;
    };
    mark(CalendarEventField::calendar, a.calendarId != b.calendarId);
    mark(CalendarEventField::title, a.title != b.title);
    mark(CalendarEventField::description, textOf(a.description) != textOf(b.description));
    mark(CalendarEventField::location, textOf(a.location) != textOf(b.location));
    mark(CalendarEventField::start, a.startTime != b.startTime);
    mark(CalendarEventField::end, a.endTime != b.endTime);
    mark(CalendarEventField::allDay, a.isAllDay != b.isAllDay);
    mark(CalendarEventField::timeZone, a.timeZone != b.timeZone);
    mark(CalendarEventField::recurrence, ruleOf(a.recurrenceRule) != ruleOf(b.recurrenceRule));
    mark(CalendarEventField::attendees, a.organizer != b.organizer || a.attendees != b.attendees);
    mark(CalendarEventField::status, a.status != b.status);
    mark(CalendarEventField::visibility, a.visibility != b.visibility);
    mark(CalendarEventField::color, a.color != b.color);
    mark(CalendarEventField::marks,
        a.metadata.value_or(QHash<QString, QString>()) != b.metadata.value_or(QHash<QString, QString>()));
    mark(CalendarEventField::reminders, a.reminders != b.reminders);
    return fields;
}

CalendarEventFields conflictingFields(
    const CalendarEvent &from, const CalendarEvent &edited, const CalendarEvent &current)
{
    const CalendarEventFields mine = changedFields(from, edited);
    const CalendarEventFields theirs = changedFields(from, current);
    CalendarEventFields kept = mine & theirs & changedFields(current, edited);
    if ((kept & eventTimeFields)
        || (theirs.testFlag(CalendarEventField::allDay) && (mine & eventTimeFields)))
        kept |= mine & eventTimeFields;
    return kept;
}

QStringList fieldNames(CalendarEventFields fields)
{
    static const std::pair<CalendarEventField, const char *> names[] = {
        {CalendarEventField::calendar, "calendar"},
        {CalendarEventField::title, "title"},
        {CalendarEventField::description, "notes"},
        {CalendarEventField::location, "location"},
        {CalendarEventField::start, "start"},
        {CalendarEventField::end, "end"},
        {CalendarEventField::allDay, "all-day setting"},
        {CalendarEventField::timeZone, "time zone"},
        {CalendarEventField::recurrence, "repeat rule"},
        {CalendarEventField::attendees, "guests"},
        {CalendarEventField::status, "status"},
        {CalendarEventField::visibility, "visibility"},
        {CalendarEventField::color, "color"},
        {CalendarEventField::marks, "task-block tag"},
        {CalendarEventField::reminders, "reminders"},
    };
    QStringList result;
    for (const auto &[field, name] : names) {
        if (fields.testFlag(field))
            result.append(QString::fromLatin1(name));
    }
    return result;
}

/*
 * Compares and hashes calendar events one field at a time. fieldDiffers decides a single field,
 * changedFields runs it over the field list to get a flag set, and conflictingFields combines
 * three such sets to find the user's changes that give way in a merge. For hashing, qHash adds the
 * bookkeeping members and then one fieldHash for each listed field. The functions only read the
 * events passed in and keep no state between calls.
 */
#include "Models/CalendarEventField.h"

#include "Models/RecordHasher.h"

namespace {

// An absent text becomes a null QString, which Qt compares equal to an empty one.
QString textOf(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// Trims as well as defaulting, so nullopt, "" and "  " all compare equal, and a rule that gains
// only a trailing blank counts as unchanged.
QString ruleOf(const std::optional<QString> &rule)
{
    return rule.value_or(QString()).trimmed();
}

// Whether the field differs between the two events, in the sense changedFields says.
bool fieldDiffers(const CalendarEvent &a, const CalendarEvent &b, CalendarEventField field)
{
    switch (field) {
    case CalendarEventField::calendar: return a.calendarId != b.calendarId;
    case CalendarEventField::title: return a.title != b.title;
    case CalendarEventField::description: return textOf(a.description) != textOf(b.description);
    case CalendarEventField::location: return textOf(a.location) != textOf(b.location);
    case CalendarEventField::start: return a.startTime != b.startTime;
    case CalendarEventField::end: return a.endTime != b.endTime;
    case CalendarEventField::allDay: return a.isAllDay != b.isAllDay;
    case CalendarEventField::timeZone: return a.timeZone != b.timeZone;
    case CalendarEventField::recurrence:
        return ruleOf(a.recurrenceRule) != ruleOf(b.recurrenceRule);
    case CalendarEventField::attendees:
        return a.organizer != b.organizer || a.attendees != b.attendees;
    case CalendarEventField::status: return a.status != b.status;
    case CalendarEventField::visibility: return a.visibility != b.visibility;
    case CalendarEventField::color: return a.color != b.color;
    // An event without metadata matches one whose metadata is an empty hash.
    case CalendarEventField::marks:
        return a.metadata.value_or(QHash<QString, QString>())
            != b.metadata.value_or(QHash<QString, QString>());
    case CalendarEventField::reminders: return a.reminders != b.reminders;
    }
    // Reached only for a value outside the enum, since each enumerator returns above. Having no
    // default label lets the compiler warn about an enumerator left out.
    return false;
}

} // namespace

CalendarEventFields changedFields(const CalendarEvent &a, const CalendarEvent &b)
{
    return fieldsWhere([&](CalendarEventField field) { return fieldDiffers(a, b, field); });
}

// Hashes the raw members, without the defaulting and trimming of fieldDiffers, so a description of
// nullopt and one of "" may hash differently although changedFields reports no difference.
size_t fieldHash(const CalendarEvent &event, CalendarEventField field)
{
    // The seed is fixed here; the caller's seed enters through the outer hasher in qHash.
    RecordHasher hasher(0);
    switch (field) {
    case CalendarEventField::calendar: hasher.add(event.calendarId); break;
    case CalendarEventField::title: hasher.add(event.title); break;
    case CalendarEventField::description: hasher.add(event.description); break;
    case CalendarEventField::location: hasher.add(event.location); break;
    case CalendarEventField::start: hasher.add(event.startTime); break;
    case CalendarEventField::end: hasher.add(event.endTime); break;
    case CalendarEventField::allDay: hasher.add(event.isAllDay); break;
    case CalendarEventField::timeZone: hasher.add(event.timeZone); break;
    case CalendarEventField::recurrence: hasher.add(event.recurrenceRule); break;
    case CalendarEventField::attendees: hasher.add(event.organizer).add(event.attendees); break;
    case CalendarEventField::status: hasher.add(event.status); break;
    case CalendarEventField::visibility: hasher.add(event.visibility); break;
    case CalendarEventField::color: hasher.add(event.color); break;
    case CalendarEventField::marks: hasher.add(event.metadata); break;
    case CalendarEventField::reminders: hasher.add(event.reminders); break;
    }
    return hasher.result();
}

size_t qHash(const CalendarEvent &event, size_t seed)
{
    // The bookkeeping, then every field from the field list, so a new field is hashed once it
    // is listed there.
    RecordHasher hasher(seed);
    hasher.add(event.id)
        .add(event.googleEventId)
        .add(event.recurringEventId)
        .add(event.created)
        .add(event.updated)
        .add(event.etag)
        .add(event.isLocalOnly)
        .add(event.needsMigration)
        .add(event.localId);
    for (const CalendarEventField field : calendarEventFields)
        hasher.add(fieldHash(event, field));
    return hasher.result();
}

CalendarEventFields conflictingFields(
    const CalendarEvent &from, const CalendarEvent &edited, const CalendarEvent &current)
{
    const CalendarEventFields mine = changedFields(from, edited);
    const CalendarEventFields theirs = changedFields(from, current);
    // The third set drops fields that both sides changed to the same value, which need no
    // decision.
    CalendarEventFields kept = mine & theirs & changedFields(current, edited);
    // Say the user moves 9-10 to 10-11 while the end becomes 12 elsewhere: kept is {end} at first,
    // then the user's start joins it, as 10-12 is a span neither side chose. The all-day test
    // stands apart because mine {start} and theirs {allDay} share no field, yet the start must
    // still be kept.
    if ((kept & eventTimeFields)
        || (theirs.testFlag(CalendarEventField::allDay) && (mine & eventTimeFields)))
        kept |= mine & eventTimeFields;
    return kept;
}

QStringList fieldNames(CalendarEventFields fields)
{
    QStringList result;
    // Walking the list fixes the order of the names whatever way the set was built, and each
    // listed field has a name, so fieldName gives no null here.
    for (const CalendarEventField field : calendarEventFields) {
        if (fields.testFlag(field))
            result.append(QString::fromLatin1(fieldName(field)));
    }
    return result;
}

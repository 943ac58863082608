#pragma once

#include "Models/CalendarEvent.h"

#include <QFlags>
#include <QStringList>

#include <array>

// The members of an event that its owner edits and a back end stores, listed once: the no-op
// check of a save, the hash, the system store's merge, the Google patch and the gadget's edits
// all read this list, each through a switch over the field, so a new field does not build
// until every one of them has decided what to do with it. Bookkeeping (ids, etags, timestamps,
// migration flags) is not among them. Start and end are separate members, so lengthening an
// event is a change of its end only.
enum class CalendarEventField : quint32 {
    calendar = 1u << 0,
    title = 1u << 1,
    description = 1u << 2,
    location = 1u << 3,
    start = 1u << 4,
    end = 1u << 5,
    allDay = 1u << 6,
    timeZone = 1u << 7,
    recurrence = 1u << 8,
    attendees = 1u << 9, // the organizer and the guests
    status = 1u << 10,
    visibility = 1u << 11,
    color = 1u << 12,
    marks = 1u << 13, // the metadata (task-block tags)
    reminders = 1u << 14,
};
Q_DECLARE_FLAGS(CalendarEventFields, CalendarEventField)
Q_DECLARE_OPERATORS_FOR_FLAGS(CalendarEventFields)

// Every field, in the order above.
constexpr std::array calendarEventFields {CalendarEventField::calendar, CalendarEventField::title,
    CalendarEventField::description, CalendarEventField::location, CalendarEventField::start,
    CalendarEventField::end, CalendarEventField::allDay, CalendarEventField::timeZone,
    CalendarEventField::recurrence, CalendarEventField::attendees, CalendarEventField::status,
    CalendarEventField::visibility, CalendarEventField::color, CalendarEventField::marks,
    CalendarEventField::reminders};

// How a message names a field: "title", "start", ...; none for a value that is no field.
constexpr const char *fieldName(CalendarEventField field)
{
    switch (field) {
    case CalendarEventField::calendar: return "calendar";
    case CalendarEventField::title: return "title";
    case CalendarEventField::description: return "notes";
    case CalendarEventField::location: return "location";
    case CalendarEventField::start: return "start";
    case CalendarEventField::end: return "end";
    case CalendarEventField::allDay: return "all-day setting";
    case CalendarEventField::timeZone: return "time zone";
    case CalendarEventField::recurrence: return "repeat rule";
    case CalendarEventField::attendees: return "guests";
    case CalendarEventField::status: return "status";
    case CalendarEventField::visibility: return "visibility";
    case CalendarEventField::color: return "color";
    case CalendarEventField::marks: return "task-block tag";
    case CalendarEventField::reminders: return "reminders";
    }
    return nullptr;
}

// The list holds each field once, in bit order, and nothing else: a field added to the enum
// and named above but missing from the list (or the other way round) stops the build here.
static_assert([] {
    for (quint32 bit = 0; bit < 32; ++bit) {
        const bool listed = bit < calendarEventFields.size()
            && quint32(calendarEventFields[bit]) == 1u << bit;
        if (listed != (fieldName(CalendarEventField(1u << bit)) != nullptr))
            return false;
    }
    return true;
}());

// The fields `holds` is true for.
template<typename Predicate>
constexpr CalendarEventFields fieldsWhere(Predicate holds)
{
    CalendarEventFields fields;
    for (const CalendarEventField field : calendarEventFields) {
        if (holds(field))
            fields |= field;
    }
    return fields;
}

constexpr CalendarEventFields allCalendarEventFields
    = fieldsWhere([](CalendarEventField) { return true; });

// The members that place an event in time.
constexpr CalendarEventFields eventTimeFields = CalendarEventFields(CalendarEventField::start)
    | CalendarEventField::end | CalendarEventField::allDay | CalendarEventField::timeZone;

// The members whose values differ. An absent text and an empty one are the same, as are a rule
// of blanks and none; absent reminders (the calendar's defaults) and an empty list (none) are
// not.
CalendarEventFields changedFields(const CalendarEvent &a, const CalendarEvent &b);

// Of the members the user changed from `from` to `edited`, those that were changed elsewhere
// too (from `from` to `current`) to another value: they keep the other side's value. Times that
// depend on each other go together: an end kept from elsewhere keeps the user's start as well,
// and a switch to or from all-day made elsewhere keeps all of the user's times.
CalendarEventFields conflictingFields(
    const CalendarEvent &from, const CalendarEvent &edited, const CalendarEvent &current);

// A field's share of qHash(CalendarEvent): its members as they are, so equal events hash alike.
size_t fieldHash(const CalendarEvent &event, CalendarEventField field);

// How a message names the members, in the order above.
QStringList fieldNames(CalendarEventFields fields);

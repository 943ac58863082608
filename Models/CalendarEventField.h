#pragma once

#include "Models/CalendarEvent.h"

#include <QFlags>
#include <QStringList>

// The members of an event that its owner edits and a back end stores, listed once: the no-op
// check of a save, the system store's merge and the Google patch all read this list.
// Bookkeeping (ids, etags, timestamps, migration flags) is not among them. Start and end are
// separate members, so lengthening an event is a change of its end only.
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

// How a message names the members: "title", "start", ... in the order above.
QStringList fieldNames(CalendarEventFields fields);

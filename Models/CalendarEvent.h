#pragma once

#include "Models/EventAttendee.h"
#include "Models/EventReminder.h"
#include "Models/EventStatus.h"
#include "Models/EventVisibility.h"
#include "Models/JSONCodingDeclarations.h"
#include "Utilities/Date.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One calendar event, whatever its source (Google, the system calendar store, the offline
// store, or made here and not yet uploaded). The defaults below are what creators pass when
// they have nothing for a field.
struct CalendarEvent
{
    // Identity inside this program only: events read from a back end get a fresh one each time
    // they are converted, so remote identity lives in googleEventId.
    QUuid id = QUuid::createUuid();
    std::optional<QString> googleEventId;
    // A Calendar's id, or "local" / "local-offline-calendar" for events that live here.
    std::optional<QString> calendarId;
    QString title;
    std::optional<QString> description;
    std::optional<QString> location;
    Date startTime;
    Date endTime;
    bool isAllDay = false;
    std::optional<QString> timeZone;
    // iCalendar RRULE text as the source or editor produced it; not interpreted here.
    std::optional<QString> recurrenceRule;
    std::optional<QString> recurringEventId;
    std::optional<EventAttendee> organizer;
    QList<EventAttendee> attendees;
    EventStatus status = EventStatus::confirmed;
    EventVisibility visibility = EventVisibility::default_;
    std::optional<Date> created;
    std::optional<Date> updated;
    std::optional<QString> etag;
    std::optional<QString> color;
    // Free annotations; a task block is marked here (see isTaskBlock and taskListId).
    std::optional<QHash<QString, QString>> metadata;
    bool isLocalOnly = false;
    bool needsMigration = false;
    std::optional<QString> localId;
    // The event's own reminders, in the order the user or the source gave them. Absent when the
    // event has none of its own (Google then applies the calendar's defaults), so records that
    // never had any keep their stored form; an empty list says "no reminders" explicitly.
    std::optional<QList<EventReminder>> reminders;

    bool operator==(const CalendarEvent &) const = default;

    // Whole minutes, truncated toward zero. Saturates instead of overflowing for spans no real
    // event has, so a corrupt record cannot crash a view that lays it out.
    qint64 durationMinutes() const;
    // Strict on both ends: events that only touch do not conflict.
    bool conflictsWith(const CalendarEvent &other) const;
    // Against one reading of Clock::now(); both ends of the event count as happening.
    bool isHappening() const;
    bool isFuture() const;
    bool isPast() const;
    bool isTaskBlock() const;
    std::optional<QUuid> taskListId() const;
    // Tags the event as a task block (of the given list, when there is one), keeping every other
    // metadata entry, so all writers produce the one form the readers above test.
    void markAsTaskBlock(const std::optional<QUuid> &listId);
};

size_t qHash(const CalendarEvent &event, size_t seed = 0);

template<>
struct JsonCoding<CalendarEvent>
{
    static boost::json::value encode(const CalendarEvent &event, const CodingContext &context);
    static CalendarEvent decode(const boost::json::value &value, const CodingContext &context);
};

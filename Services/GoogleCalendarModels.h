#pragma once

// The Google Calendar v3 wire records the calendar client exchanges with Google, and their
// conversions to and from the program's own Calendar, CalendarEvent and EventAttendee. Only the
// client (and its tests) use them.

#include "Models/Calendar.h"
#include "Models/CalendarEvent.h"
#include "Models/CalendarEventField.h"
#include "Models/EventAttendee.h"
#include "Models/JSONCoding.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// --- read from responses ----------------------------------------------------------------

// Google documents every member but the id as one that may be missing.
struct GoogleCalendarItem
{
    QString id;
    std::optional<QString> summary;
    // The name the user gave a calendar shared with them; it wins over the owner's summary.
    std::optional<QString> summaryOverride;
    std::optional<QString> description;
    std::optional<QString> location;
    std::optional<QString> timeZone;
    std::optional<QString> backgroundColor;
    std::optional<QString> foregroundColor;
    std::optional<QString> accessRole;
    std::optional<bool> selected;
    std::optional<bool> primary;
    std::optional<QString> etag;

    Calendar toCalendar() const;
};

struct GoogleCalendarListWrapper
{
    // Google leaves "items" out of an empty page.
    QList<GoogleCalendarItem> items;
    // Google splits long lists into pages; the client follows this to the last one.
    std::optional<QString> nextPageToken;
};

struct GoogleEventDate
{
    std::optional<QString> dateTime;
    std::optional<QString> date;
    std::optional<QString> timeZone;

    // The instant of a start, or of a timed end.
    std::optional<Date> asDate() const;
    // The end of an all-day event: Google's exclusive end day becomes the last second of the
    // event's last day, local time.
    std::optional<Date> asEndDateForAllDay() const;
};

struct GoogleEventAttendee
{
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<QString> responseStatus;
    std::optional<bool> optional;
    std::optional<bool> organizer;
    std::optional<bool> self;
    std::optional<bool> resource;

    EventAttendee toEventAttendee() const;
};

// Program-private (or shared) name/value pairs Google keeps with an event for its writers.
struct GoogleExtendedProperties
{
    std::optional<QHash<QString, QString>> privateProperties; // "private"
    std::optional<QHash<QString, QString>> shared;
};

struct GoogleEventReminder
{
    std::optional<QString> method;
    std::optional<int> minutes;
};

// Google applies the calendar's default reminders while useDefault is true; otherwise the
// event's own overrides (possibly none).
struct GoogleEventReminders
{
    std::optional<bool> useDefault;
    std::optional<QList<GoogleEventReminder>> overrides;
};

struct GoogleEvent
{
    std::optional<QString> id;
    std::optional<QString> summary;
    std::optional<QString> description;
    std::optional<QString> location;
    // Both are missing on a cancelled instance of a series, which carries only its id.
    std::optional<GoogleEventDate> start;
    std::optional<GoogleEventDate> end;
    std::optional<QStringList> recurrence;
    std::optional<QString> recurringEventId;
    std::optional<GoogleEventAttendee> organizer;
    std::optional<QList<GoogleEventAttendee>> attendees;
    std::optional<QString> status;
    std::optional<QString> visibility;
    std::optional<QString> created;
    std::optional<QString> updated;
    std::optional<QString> etag;
    std::optional<QString> colorId;
    // "default", "outOfOffice", "focusTime", "workingLocation", "birthday", "fromGmail"; read so
    // that nothing of it is written back unless the user changed what it governs.
    std::optional<QString> eventType;
    // "opaque" (busy) or "transparent" (free).
    std::optional<QString> transparency;
    std::optional<GoogleExtendedProperties> extendedProperties;
    std::optional<GoogleEventReminders> reminders;

    // Nothing when the start or the end gives no instant. An event without a colour of its own
    // takes calendarColor (its calendar's), when known.
    std::optional<CalendarEvent> toCalendarEvent(const QString &calendarId,
        const std::optional<QString> &calendarColor = std::nullopt) const;
};

struct GoogleEventsWrapper
{
    QList<GoogleEvent> items;
    std::optional<QString> nextPageToken;
};

// --- written as request bodies ------------------------------------------------------------

struct GoogleEventDateCreate
{
    std::optional<QString> dateTime;
    std::optional<QString> date;
    std::optional<QString> timeZone;
};

struct GoogleEventAttendeeCreate
{
    QString email;
    std::optional<QString> displayName;
    std::optional<bool> optional;
};

struct GoogleEventCreate
{
    // Left out for an untitled event, which stays untitled on the server.
    std::optional<QString> summary;
    std::optional<QString> description;
    std::optional<QString> location;
    GoogleEventDateCreate start;
    GoogleEventDateCreate end;
    std::optional<QList<GoogleEventAttendeeCreate>> attendees;
    std::optional<QStringList> recurrence;
    std::optional<QString> visibility;
    std::optional<QString> colorId;
    // The task-block markers ("isTaskBlock", "taskListId") as private extended properties.
    std::optional<QHash<QString, QString>> privateProperties;
    // Written as the event's own overrides (useDefault false) when the event has reminders of
    // its own; left out otherwise, so the calendar's defaults apply.
    std::optional<QList<EventReminder>> reminders;

    static GoogleEventCreate from(const CalendarEvent &event);
};

// "yyyy-MM-ddTHH:mm:ssZ" in UTC, whole seconds: the form of timeMin, timeMax and dateTime.
QString googleDateTimeText(Date date);

// An IANA zone name for Google: the given one when it is one (a Windows name is translated),
// else the system's. Google refuses abbreviations, POSIX TZ strings and "localtime".
QString googleTimeZoneName(const std::optional<QString> &preferred = std::nullopt);

// The body of a PATCH that turns `stored` (the event as read from Google just now, whose raw
// form is `current`) into `edited`: only members whose written form differs are sent, so
// everything this program does not model (eventType, transparency, conference data,
// other extended properties, guests' answers and permissions) stays as it is. Attendees are
// merged into Google's own entries by address, so answers, rooms and entries without an address
// survive; an empty object means nothing changed.
boost::json::object googleEventPatch(
    const CalendarEvent &stored, const CalendarEvent &edited, const boost::json::object &current);

// The members of Google's event resource that carry these fields in a patch.
QList<std::string_view> googleMembersOf(CalendarEventFields fields);

template<>
struct JsonCoding<GoogleCalendarItem>
{
    static GoogleCalendarItem decode(const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<GoogleCalendarListWrapper>
{
    static GoogleCalendarListWrapper decode(
        const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<GoogleEventDate>
{
    static GoogleEventDate decode(const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<GoogleEventAttendee>
{
    static GoogleEventAttendee decode(
        const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<GoogleExtendedProperties>
{
    static GoogleExtendedProperties decode(
        const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<GoogleEventReminder>
{
    static GoogleEventReminder decode(
        const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<GoogleEventReminders>
{
    static GoogleEventReminders decode(
        const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<GoogleEvent>
{
    static GoogleEvent decode(const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<GoogleEventsWrapper>
{
    static GoogleEventsWrapper decode(
        const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<GoogleEventDateCreate>
{
    static boost::json::value encode(
        const GoogleEventDateCreate &value, const CodingContext &context);
};

template<>
struct JsonCoding<GoogleEventAttendeeCreate>
{
    static boost::json::value encode(
        const GoogleEventAttendeeCreate &value, const CodingContext &context);
};

template<>
struct JsonCoding<GoogleEventCreate>
{
    static boost::json::value encode(const GoogleEventCreate &value, const CodingContext &context);
};

#pragma once

// The Google Calendar v3 wire records the calendar client exchanges with Google, and their
// conversions to and from the program's own Calendar, CalendarEvent and EventAttendee. Only the
// client (and its tests) use them.

#include "Models/Calendar.h"
#include "Models/CalendarEvent.h"
#include "Models/EventAttendee.h"
#include "Models/JSONCoding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// --- read from responses ----------------------------------------------------------------

struct GoogleCalendarItem
{
    QString id;
    QString summary;
    std::optional<QString> description;
    std::optional<QString> location;
    QString timeZone;
    std::optional<QString> backgroundColor;
    std::optional<QString> foregroundColor;
    QString accessRole;
    std::optional<bool> selected;
    std::optional<bool> primary;
    std::optional<QString> etag;

    Calendar toCalendar() const;
};

struct GoogleCalendarListWrapper
{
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
    QString email;
    std::optional<QString> displayName;
    std::optional<QString> responseStatus;
    std::optional<bool> optional;
    std::optional<bool> organizer;

    EventAttendee toEventAttendee() const;
};

struct GoogleEvent
{
    std::optional<QString> id;
    std::optional<QString> summary;
    std::optional<QString> description;
    std::optional<QString> location;
    GoogleEventDate start;
    GoogleEventDate end;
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

    // Nothing when the start or the end gives no instant.
    std::optional<CalendarEvent> toCalendarEvent(const QString &calendarId) const;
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
    QString summary;
    std::optional<QString> description;
    std::optional<QString> location;
    GoogleEventDateCreate start;
    GoogleEventDateCreate end;
    std::optional<QList<GoogleEventAttendeeCreate>> attendees;
    std::optional<QStringList> recurrence;
    std::optional<QString> visibility;
    std::optional<QString> colorId;

    static GoogleEventCreate from(const CalendarEvent &event);
};

// "yyyy-MM-ddTHH:mm:ssZ" in UTC, whole seconds: the form of timeMin, timeMax and dateTime.
QString googleDateTimeText(Date date);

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

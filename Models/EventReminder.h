#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Utilities/RawValueEnum.h"

// How the user wants to be reminded of an event, in Google Calendar's words (which are also
// what the stored form says). iCalendar's DISPLAY alarm is a popup, its EMAIL alarm an email.
enum class ReminderMethod { popup, email };

template<>
struct RawValueTable<ReminderMethod>
{
    static constexpr std::string_view typeName = "ReminderMethod";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 2> rawValues = {"popup", "email"};
};

inline size_t qHash(ReminderMethod value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

// One reminder of an event: a delivery method and the minutes before its start. Nothing bounds
// the minutes: other programs write reminders after the start as negative values.
struct EventReminder
{
    ReminderMethod method = ReminderMethod::popup;
    int minutes = 10;

    bool operator==(const EventReminder &) const = default;
};

size_t qHash(const EventReminder &reminder, size_t seed = 0);

// Google Calendar refuses an event with more reminders of its own ("Too many reminders").
inline constexpr int googleReminderLimit = 5;

template<>
struct JsonCoding<EventReminder>
{
    static boost::json::value encode(const EventReminder &reminder, const CodingContext &context);
    static EventReminder decode(const boost::json::value &value, const CodingContext &context);
};

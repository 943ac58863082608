/*
 * Turns the preferences into a JSON object with five keys and back. The two functions mirror each
 * other, so a key renamed in one must be renamed in the other or decoding no longer finds it.
 */
#include "Models/UserPreferences.h"

#include "Models/JSONCoding.h"

boost::json::value JsonCoding<UserPreferences>::encode(
    const UserPreferences &preferences, const CodingContext &context)
{
    // The 5 matches the five add calls below; change it along with them.
    JsonObjectWriter writer(context, 5);
    writer.add("theme", preferences.theme);
    writer.add("notifications", preferences.notifications);
    writer.add("emailSync", preferences.emailSync);
    writer.add("calendarSync", preferences.calendarSync);
    writer.add("defaultCalendarView", preferences.defaultCalendarView);
    return writer.take();
}

UserPreferences JsonCoding<UserPreferences>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    // Starts with the struct's initial values, and the five reads below then overwrite every one.
    UserPreferences preferences;
    preferences.theme = reader.required<QString>("theme");
    preferences.notifications = reader.required<bool>("notifications");
    preferences.emailSync = reader.required<bool>("emailSync");
    preferences.calendarSync = reader.required<bool>("calendarSync");
    preferences.defaultCalendarView = reader.required<QString>("defaultCalendarView");
    return preferences;
}

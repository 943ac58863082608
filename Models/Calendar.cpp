/*
 * Gives a calendar its display colours, hash and JSON form. Colours stay as text in the record and
 * are parsed only when a view asks. Encode and decode must agree on each key and on which fields
 * may be absent, or stored calendars will not read back.
 */
#include "Models/Calendar.h"

#include "Models/JSONCoding.h"
#include "Models/RecordDecoding.h"

#include "Models/RecordHasher.h"
#include "Utilities/ColorHex.h"

QColor Calendar::uiBackgroundColor() const
{
    // Parsed again on every call, so the result follows any change to the text.
    return colorFromHex(backgroundColor);
}

QColor Calendar::uiForegroundColor() const
{
    return colorFromHex(foregroundColor);
}

// Feeds in all fourteen fields that the defaulted equality compares, so equal calendars hash
// alike. Changing even isSelected gives a different hash, so a calendar used as a key must not be
// modified in place.
size_t qHash(const Calendar &calendar, size_t seed)
{
    return RecordHasher(seed)
        .add(calendar.id)
        .add(calendar.googleCalendarId)
        .add(calendar.name)
        .add(calendar.description)
        .add(calendar.location)
        .add(calendar.accessRole)
        .add(calendar.isSelected)
        .add(calendar.isPrimary)
        .add(calendar.isOwner)
        .add(calendar.backgroundColor)
        .add(calendar.foregroundColor)
        .add(calendar.timeZone)
        .add(calendar.etag)
        .add(calendar.updated)
        .result();
}

boost::json::value JsonCoding<Calendar>::encode(
    const Calendar &calendar, const CodingContext &context)
{
    // Nine required fields and five optional ones make the fourteen.
    JsonObjectWriter writer(context, 14);
    writer.add("id", calendar.id);
    writer.addOptional("googleCalendarId", calendar.googleCalendarId);
    writer.add("name", calendar.name);
    writer.addOptional("description", calendar.description);
    writer.addOptional("location", calendar.location);
    writer.add("accessRole", calendar.accessRole);
    writer.add("isSelected", calendar.isSelected);
    writer.add("isPrimary", calendar.isPrimary);
    writer.add("isOwner", calendar.isOwner);
    writer.add("backgroundColor", calendar.backgroundColor);
    writer.add("foregroundColor", calendar.foregroundColor);
    writer.add("timeZone", calendar.timeZone);
    writer.addOptional("etag", calendar.etag);
    writer.addOptional("updated", calendar.updated);
    return writer.take();
}

Calendar JsonCoding<Calendar>::decode(const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    Calendar calendar;
    calendar.id = reader.required<QString>("id");
    // Optional because its presence marks a Google calendar; filling in a default text here would
    // send an offline calendar's writes to Google.
    calendar.googleCalendarId = reader.optional<QString>("googleCalendarId");
    calendar.name = reader.required<QString>("name");
    calendar.description = reader.optional<QString>("description");
    calendar.location = reader.optional<QString>("location");
    // A required key added here would also be demanded of records stored before it existed, so new
    // fields are better read as optional.
    calendar.accessRole = reader.required<CalendarAccessRole>("accessRole");
    calendar.isSelected = reader.required<bool>("isSelected");
    calendar.isPrimary = reader.required<bool>("isPrimary");
    calendar.isOwner = reader.required<bool>("isOwner");
    calendar.backgroundColor = reader.required<QString>("backgroundColor");
    calendar.foregroundColor = reader.required<QString>("foregroundColor");
    calendar.timeZone = reader.required<QString>("timeZone");
    calendar.etag = reader.optional<QString>("etag");
    calendar.updated = RecordDecoding::optionalDate(reader, "updated");
    return calendar;
}

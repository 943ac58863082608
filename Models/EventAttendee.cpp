/*
 * Hashes event attendees and converts them to and from JSON. The stored form leaves out isSelf and
 * isResource when they are false, and decode fills the gap with false, so both directions agree.
 */
#include "Models/EventAttendee.h"

#include "Models/JSONCoding.h"
#include "Models/RecordHasher.h"

// Takes in the same seven members that the defaulted operator== compares, so equal attendees hash
// alike.
size_t qHash(const EventAttendee &attendee, size_t seed)
{
    return RecordHasher(seed)
        .add(attendee.email)
        .add(attendee.displayName)
        .add(attendee.responseStatus)
        .add(attendee.isOptional)
        .add(attendee.isOrganizer)
        .add(attendee.isSelf)
        .add(attendee.isResource)
        .result();
}

boost::json::value JsonCoding<EventAttendee>::encode(
    const EventAttendee &attendee, const CodingContext &context)
{
    // Seven counts every possible key; an attendee with neither flag set uses fewer.
    JsonObjectWriter writer(context, 7);
    writer.add("email", attendee.email);
    writer.addOptional("displayName", attendee.displayName);
    writer.add("responseStatus", attendee.responseStatus);
    writer.add("isOptional", attendee.isOptional);
    writer.add("isOrganizer", attendee.isOrganizer);
    if (attendee.isSelf)
        writer.add("isSelf", true);
    if (attendee.isResource)
        writer.add("isResource", true);
    return writer.take();
}

EventAttendee JsonCoding<EventAttendee>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    EventAttendee attendee;
    attendee.email = reader.required<QString>("email");
    attendee.displayName = reader.optional<QString>("displayName");
    attendee.responseStatus = reader.required<AttendeeResponse>("responseStatus");
    attendee.isOptional = reader.required<bool>("isOptional");
    attendee.isOrganizer = reader.required<bool>("isOrganizer");
    // Must default to false, since encode omits the key in that case; reading it as required would
    // reject ordinary attendees.
    attendee.isSelf = reader.valueOr<bool>("isSelf", false);
    attendee.isResource = reader.valueOr<bool>("isResource", false);
    return attendee;
}

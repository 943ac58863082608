#pragma once

#include "Models/AttendeeResponse.h"
#include "Models/JSONCodingDeclarations.h"

#include <QString>

#include <optional>

struct EventAttendee
{
    QString email;
    std::optional<QString> displayName;
    AttendeeResponse responseStatus = AttendeeResponse::needsAction;
    bool isOptional = false;
    bool isOrganizer = false;
    // The signed-in user's own entry, whose answer is the user's; and a room or other resource
    // booked for the event, which is no guest. Stored only when set.
    bool isSelf = false;
    bool isResource = false;

    bool operator==(const EventAttendee &) const = default;
};

size_t qHash(const EventAttendee &attendee, size_t seed = 0);

template<>
struct JsonCoding<EventAttendee>
{
    static boost::json::value encode(const EventAttendee &attendee, const CodingContext &context);
    static EventAttendee decode(const boost::json::value &value, const CodingContext &context);
};

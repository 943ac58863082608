#pragma once

#include "Models/RawValueEnum.h"

// An attendee's answer, in Google Calendar's words.
enum class AttendeeResponse { needsAction, declined, tentative, accepted };

template<>
struct RawValueTable<AttendeeResponse>
{
    static constexpr const char *typeName = "AttendeeResponse";
    static constexpr std::array<RawValueEntry<AttendeeResponse>, 4> entries = {{
        {AttendeeResponse::needsAction, "needsAction"},
        {AttendeeResponse::declined, "declined"},
        {AttendeeResponse::tentative, "tentative"},
        {AttendeeResponse::accepted, "accepted"},
    }};
};

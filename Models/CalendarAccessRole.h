#pragma once

#include "Models/RawValueEnum.h"

// What the user may do in a calendar, in Google Calendar's words.
enum class CalendarAccessRole { freeBusyReader, reader, writer, owner };

template<>
struct RawValueTable<CalendarAccessRole>
{
    static constexpr const char *typeName = "CalendarAccessRole";
    static constexpr std::array<RawValueEntry<CalendarAccessRole>, 4> entries = {{
        {CalendarAccessRole::freeBusyReader, "freeBusyReader"},
        {CalendarAccessRole::reader, "reader"},
        {CalendarAccessRole::writer, "writer"},
        {CalendarAccessRole::owner, "owner"},
    }};
};

constexpr bool canEditEvents(CalendarAccessRole role)
{
    return role == CalendarAccessRole::writer || role == CalendarAccessRole::owner;
}

constexpr bool canCreateEvents(CalendarAccessRole role)
{
    return canEditEvents(role);
}

// Writers may change events but only the owner may remove them.
constexpr bool canDeleteEvents(CalendarAccessRole role)
{
    return role == CalendarAccessRole::owner;
}

#pragma once

#include "Utilities/RawValueEnum.h"

// What the user may do in a calendar, in Google Calendar's words.
enum class CalendarAccessRole { freeBusyReader, reader, writer, owner };

template<>
struct RawValueTable<CalendarAccessRole>
{
    static constexpr std::string_view typeName = "CalendarAccessRole";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 4> rawValues
        = {"freeBusyReader", "reader", "writer", "owner"};
};

inline size_t qHash(CalendarAccessRole value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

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

/*
 * Ties each event state to its stored text by position, so the enumerators and rawValues must keep
 * the same order: tentative is 1 in both.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

// An event's confirmation state, in Google Calendar's words.
enum class EventStatus { confirmed, tentative, cancelled };

template<>
struct RawValueTable<EventStatus>
{
    static constexpr std::string_view typeName = "EventStatus";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 3> rawValues
        = {"confirmed", "tentative", "cancelled"};
};

inline size_t qHash(EventStatus value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

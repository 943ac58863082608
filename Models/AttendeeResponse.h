/*
 * Defines an attendee's possible answers and the texts that represent them.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

// An attendee's answer, in Google Calendar's words.
enum class AttendeeResponse { needsAction, declined, tentative, accepted };

template<>
struct RawValueTable<AttendeeResponse>
{
    static constexpr std::string_view typeName = "AttendeeResponse";
    static constexpr bool hasAllCases = true;
    // One text per enumerator, in the same order; a new answer must be added at the same place in
    // both.
    static constexpr std::array<std::string_view, 4> rawValues
        = {"needsAction", "declined", "tentative", "accepted"};
};

inline size_t qHash(AttendeeResponse value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

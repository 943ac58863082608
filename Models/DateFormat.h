/*
 * Pairs three date display choices with their texts by position: dateTime has the value 1 and its
 * text, "Date & time", stands at index 1.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

enum class DateFormat {
    dateOnly,
    dateTime,
    relative,
};

template<>
struct RawValueTable<DateFormat>
{
    static constexpr std::string_view typeName = "DateFormat";
    static constexpr bool hasAllCases = false;
    static constexpr std::array<std::string_view, 3> rawValues = {
        "Date only",
        "Date & time",
        "Relative",
    };
};

inline size_t qHash(DateFormat value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

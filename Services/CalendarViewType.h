/*
 * Names the three calendar pages, lists their texts in the same order as the enumerators, and
 * hashes a page through the shared raw-value helper.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

// The calendar pages a user can open by default.
enum class CalendarViewType { day, week, month };

template<>
struct RawValueTable<CalendarViewType>
{
    static constexpr std::string_view typeName = "CalendarViewType";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 3> rawValues = {"day", "week", "month"};
};

inline size_t qHash(CalendarViewType value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

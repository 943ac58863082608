/*
 * Ties the five ways to show a list to their texts and makes them hashable.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

enum class ViewType {
    table,
    board,
    list,
    calendar,
    gallery,
};

template<>
struct RawValueTable<ViewType>
{
    static constexpr std::string_view typeName = "ViewType";
    static constexpr bool hasAllCases = true;
    /* Capitalised, unlike the enumerators, and in their order: ViewType::calendar, index 3, pairs
       with "Calendar". */
    static constexpr std::array<std::string_view, 5> rawValues = {
        "Table",
        "Board",
        "List",
        "Calendar",
        "Gallery",
    };
};

inline size_t qHash(ViewType value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

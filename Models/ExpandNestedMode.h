/*
 * Names the two nested display modes; enumerators and texts match by position, so outline, value
 * 1, goes with "Outline" at index 1.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

enum class ExpandNestedMode {
    columns,
    outline,
};

template<>
struct RawValueTable<ExpandNestedMode>
{
    static constexpr std::string_view typeName = "ExpandNestedMode";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 2> rawValues = {
        "Columns",
        "Outline",
    };
};

inline size_t qHash(ExpandNestedMode value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

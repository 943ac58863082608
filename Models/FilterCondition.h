/*
 * Pairs filter comparisons with their snake_case texts by position, such as notEquals, value 1,
 * with "not_equals".
 */
#pragma once

#include "Utilities/RawValueEnum.h"

enum class FilterCondition {
    equals,
    notEquals,
    contains,
    notContains,
    isEmpty,
    isNotEmpty,
    greaterThan,
    lessThan,
    between,
};

template<>
struct RawValueTable<FilterCondition>
{
    static constexpr std::string_view typeName = "FilterCondition";
    static constexpr bool hasAllCases = false;
    /* The size is written out, so a tenth text fails to compile, but a dropped one would leave an
       empty entry at the end. */
    static constexpr std::array<std::string_view, 9> rawValues = {
        "equals",
        "not_equals",
        "contains",
        "not_contains",
        "is_empty",
        "is_not_empty",
        "greater_than",
        "less_than",
        "between",
    };
};

inline size_t qHash(FilterCondition value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

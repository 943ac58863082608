/*
 * Ties four number styles to their stored texts, listed in enumerator order, so that the shared
 * enum coding writes currency as "Currency"; renaming a text would make existing data unreadable.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

enum class NumberFormat {
    number,
    currency,
    percent,
    rating,
};

template<>
struct RawValueTable<NumberFormat>
{
    static constexpr std::string_view typeName = "NumberFormat";
    static constexpr bool hasAllCases = false;
    static constexpr std::array<std::string_view, 4> rawValues = {
        "Number",
        "Currency",
        "Percent",
        "Rating",
    };
};

inline size_t qHash(NumberFormat value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

/*
 * Defines the appearance choices and the texts that stand for them.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

// The appearance choices offered to the user.
enum class AppTheme {
    light,
    dark,
    system,
};

template<>
struct RawValueTable<AppTheme>
{
    static constexpr std::string_view typeName = "AppTheme";
    static constexpr bool hasAllCases = true;
    // Same order as the enumerators: "light" at 0, "dark" at 1, "system" at 2.
    static constexpr std::array<std::string_view, 3> rawValues = {"light", "dark", "system"};
};

inline size_t qHash(AppTheme value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

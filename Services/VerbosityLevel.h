/*
 * Names four levels of debug output and gives each one a text form for storage, a capitalised form
 * for display and an upper-case form for console lines.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

// How much the debug log prints, from least to most.
enum class VerbosityLevel { minimal, standard, detailed, verbose };

template<>
struct RawValueTable<VerbosityLevel>
{
    static constexpr std::string_view typeName = "VerbosityLevel";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 4> rawValues
        = {"minimal", "standard", "detailed", "verbose"};
};

inline size_t qHash(VerbosityLevel value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

// Only the first letter changes, so "detailed" gives "Detailed".
inline QString displayName(VerbosityLevel level)
{
    const QString raw = rawValue(level);
    return raw.left(1).toUpper() + raw.mid(1);
}

inline QString consoleTag(VerbosityLevel level)
{
    return rawValue(level).toUpper();
}

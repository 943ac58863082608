#pragma once

#include "Models/RawValueEnum.h"

// How much the debug log prints, from least to most.
enum class VerbosityLevel { minimal, standard, detailed, verbose };

template<>
struct RawValueTable<VerbosityLevel>
{
    static constexpr const char *typeName = "VerbosityLevel";
    static constexpr std::array<RawValueEntry<VerbosityLevel>, 4> entries = {{
        {VerbosityLevel::minimal, "minimal"},
        {VerbosityLevel::standard, "standard"},
        {VerbosityLevel::detailed, "detailed"},
        {VerbosityLevel::verbose, "verbose"},
    }};
};

inline QString displayName(VerbosityLevel level)
{
    const QString raw = rawValue(level);
    return raw.left(1).toUpper() + raw.mid(1);
}

inline QString consoleTag(VerbosityLevel level)
{
    return rawValue(level).toUpper();
}

/*
 * Ties the three run states to the lower-case texts that stand for them and lets a state be used
 * as a hash key.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

// The state of one assistant tool run.
enum class ToolStatus { pending, success, failure };

template<>
struct RawValueTable<ToolStatus>
{
    static constexpr std::string_view typeName = "ToolStatus";
    static constexpr bool hasAllCases = true;
    // Same order as the enumerators: "success" at index 1 belongs to ToolStatus::success.
    static constexpr std::array<std::string_view, 3> rawValues = {"pending", "success", "failure"};
};

inline size_t qHash(ToolStatus value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

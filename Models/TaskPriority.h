/*
 * Names the four task priorities and their texts, with a hash. The texts stand in enumerator
 * order, so a new priority needs both in step.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

enum class TaskPriority {
    low,
    medium,
    high,
    urgent,
};

template<>
struct RawValueTable<TaskPriority>
{
    static constexpr std::string_view typeName = "TaskPriority";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 4> rawValues = {
        "Low",
        "Medium",
        "High",
        "Urgent",
    };
};

inline size_t qHash(TaskPriority value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

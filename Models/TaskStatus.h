/*
 * Names the five task statuses and their texts, with a hash. The texts stand in enumerator order,
 * "In Progress" second like inProgress, so change both together.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

enum class TaskStatus {
    pending,
    inProgress,
    completed,
    cancelled,
    blocked,
};

template<>
struct RawValueTable<TaskStatus>
{
    static constexpr std::string_view typeName = "TaskStatus";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 5> rawValues = {
        "Pending",
        "In Progress",
        "Completed",
        "Cancelled",
        "Blocked",
    };
};

inline size_t qHash(TaskStatus value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

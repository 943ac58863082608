#pragma once

#include "Models/RawValueEnum.h"

// The state of one assistant tool run.
enum class ToolStatus { pending, success, failure };

template<>
struct RawValueTable<ToolStatus>
{
    static constexpr const char *typeName = "ToolStatus";
    static constexpr std::array<RawValueEntry<ToolStatus>, 3> entries = {{
        {ToolStatus::pending, "pending"},
        {ToolStatus::success, "success"},
        {ToolStatus::failure, "failure"},
    }};
};

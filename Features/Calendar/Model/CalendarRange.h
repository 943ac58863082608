#pragma once

#include "Utilities/Date.h"

// A span of time from its first moment up to, not including, end.
struct CalendarRange
{
    Date start;
    Date end;

    bool operator==(const CalendarRange &) const = default;
};

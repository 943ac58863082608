#pragma once

#include "Utilities/Date.h"

// A span of time from start to end.
struct DateInterval
{
    Date start;
    Date end;

    double duration() const { return end.timeIntervalSince(start); }
    bool operator==(const DateInterval &) const = default;
};

#pragma once

#include "Utilities/Date.h"

// What a bucket holds at the moment it is asked, refilling included, and what it has answered
// since it was made or last reset.
struct RateLimitStatistics
{
    int capacity = 0;
    double refillRate = 0; // tokens per second
    double availableTokens = 0;
    Date lastRefill;
    int allowedCount = 0;
    int limitedCount = 0;

    bool operator==(const RateLimitStatistics &) const = default;
};

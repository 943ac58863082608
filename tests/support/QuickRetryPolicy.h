#pragma once

#include "Utilities/GoogleHTTPClient.h"

// The client's own number of retries after server errors and rate limits, a few milliseconds
// apart instead of seconds, so a row that fails on purpose does not wait through the back-off.
inline GoogleHTTPClient::RetryPolicy quickRetryPolicy()
{
    GoogleHTTPClient::RetryPolicy policy;
    policy.firstPauseSeconds = 0.005;
    policy.longestPauseSeconds = 0.02;
    return policy;
}

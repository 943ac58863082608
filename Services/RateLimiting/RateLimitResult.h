#pragma once

// The answer of RateLimiter::consume(): the call may go ahead (and how many tokens are left),
// must wait (and for how long), or can never go ahead as asked.
struct RateLimitResult
{
    enum class Outcome {
        allowed,
        // Not enough tokens now; retryAfter seconds of refilling would give enough.
        limited,
        // More tokens than the bucket can ever hold, or a count below one.
        rejected,
    };

    Outcome outcome = Outcome::allowed;
    double remainingTokens = 0;
    double retryAfter = 0;

    bool operator==(const RateLimitResult &) const = default;
};

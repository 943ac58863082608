#pragma once

#include "Services/RateLimiting/RateLimiter.h"


// Owns the rate limiter of the chat API with its buckets set up: one for chat completions.
class APIRateLimitManager
{
public:
    static QString chatCompletionsKey() { return QStringLiteral("openai.chat"); }
    static constexpr int chatCompletionsCapacity = 20;
    static constexpr double chatCompletionsRefillRate = 20.0 / 60.0; // 20 calls a minute

    APIRateLimitManager();

    RateLimiter &rateLimiter() { return m_rateLimiter; }

private:
    RateLimiter m_rateLimiter;
};

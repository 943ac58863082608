/*
 * Refills without a timer: a bucket's tokens are worked out from the time since lastRefill
 * whenever it is asked. consume() stores that result and moves lastRefill on, while statistics()
 * works it out on the side and leaves the bucket as it was. Configuring and resetting both build
 * the bucket anew, which also sets its counts to zero.
 */
#include "Services/RateLimiting/RateLimiter.h"

#include "Utilities/Clock.h"
#include "Utilities/LogCategories.h"

#include <algorithm>
#include <cmath>
#include <limits>

RateLimiter::RateLimiter() = default;

RateLimiter::Bucket RateLimiter::makeBucket(int capacity, double refillRate)
{
    Bucket bucket;
    bucket.capacity = std::max(capacity, 1);
    bucket.refillRate = std::isfinite(refillRate) && refillRate > 0 ? refillRate : 0.0;
    bucket.tokens = bucket.capacity;
    bucket.lastRefill = Clock::now();
    return bucket;
}

double RateLimiter::tokensAt(const Bucket &bucket, Date now)
{
    // With capacity 20 and 20 tokens a minute, a bucket at 5 holds 15 after 30 seconds; after 60
    // it would reach 25 and is cut to 20.
    const double elapsed = std::max(0.0, now.timeIntervalSince(bucket.lastRefill));
    return std::min(double(bucket.capacity), bucket.tokens + elapsed * bucket.refillRate);
}

void RateLimiter::configureBucket(const QString &key, int capacity, double refillRate)
{
    m_buckets.insert(key, makeBucket(capacity, refillRate));
}

QCoro::Task<RateLimitResult> RateLimiter::consume(const QString &key, int tokens)
{
    auto it = m_buckets.find(key);
    if (it == m_buckets.end())
        it = m_buckets.insert(key, makeBucket(defaultCapacity, defaultRefillRate));
    Bucket &bucket = it.value();

    const Date now = Clock::now();
    // Tokens and lastRefill change together; storing only the tokens would credit the same seconds
    // again at the next call.
    bucket.tokens = tokensAt(bucket, now);
    bucket.lastRefill = now;

    // Tested before the balance, since no wait can help a request above capacity. A refusal takes
    // no tokens and changes neither count.
    if (tokens < 1 || tokens > bucket.capacity) {
        qCInfo(lcRateLimiter).noquote() << "Refused" << tokens << "tokens for" << key << "(capacity"
                                   << bucket.capacity << ")";
        co_return RateLimitResult {RateLimitResult::Outcome::rejected, bucket.tokens, 0};
    }
    if (bucket.tokens >= tokens) {
        bucket.tokens -= tokens;
        ++bucket.allowedCount;
        co_return RateLimitResult {RateLimitResult::Outcome::allowed, bucket.tokens, 0};
    }
    ++bucket.limitedCount;
    // With 0.5 tokens left, one asked and 20 a minute, the wait is 1.5 seconds. Nothing is
    // reserved meanwhile, so another call may take the tokens first.
    const double missing = tokens - bucket.tokens;
    const double wait = bucket.refillRate > 0 ? missing / bucket.refillRate
                                              : std::numeric_limits<double>::infinity();
    qCInfo(lcRateLimiter).noquote() << "Rate limited" << key << "for" << wait << "s";
    co_return RateLimitResult {RateLimitResult::Outcome::limited, bucket.tokens, wait};
}

void RateLimiter::reset(const QString &key)
{
    const auto it = m_buckets.find(key);
    if (it == m_buckets.end())
        return;
    it.value() = makeBucket(it->capacity, it->refillRate);
}

void RateLimiter::resetAll()
{
    for (Bucket &bucket : m_buckets)
        bucket = makeBucket(bucket.capacity, bucket.refillRate);
}

std::optional<RateLimitStatistics> RateLimiter::statistics(const QString &key) const
{
    const auto it = m_buckets.constFind(key);
    if (it == m_buckets.cend())
        return std::nullopt;
    const Date now = Clock::now();
    return RateLimitStatistics {it->capacity, it->refillRate, tokensAt(*it, now),
        it->lastRefill, it->allowedCount, it->limitedCount};
}

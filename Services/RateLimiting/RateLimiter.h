#pragma once

#include "Services/RateLimiting/RateLimitResult.h"
#include "Services/RateLimiting/RateLimitStatistics.h"
#include "Utilities/Date.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

// Token buckets for outgoing API calls, one per key. A bucket holds up to its capacity of
// tokens and refills continuously at its rate (tokens per second) on the Clock; a call takes
// its tokens when they are there and is otherwise told how long to wait. Nothing blocks: the
// caller decides whether to wait or give up. A key nobody configured gets a full bucket of the
// default size on first use. Main thread only.
class RateLimiter
{
public:
    static constexpr int defaultCapacity = 60;
    static constexpr double defaultRefillRate = 1.0;

    RateLimiter();

    // A new, full bucket for key. A capacity below one is taken as one; a rate that is not a
    // positive finite number means the bucket never refills.
    void configureBucket(const QString &key, int capacity, double refillRate);
    QCoro::Task<RateLimitResult> consume(const QString &key, int tokens = 1);
    // Refills the key's bucket to its capacity; its configuration stays.
    void reset(const QString &key);
    void resetAll();
    // Nothing for a key that has no bucket yet.
    std::optional<RateLimitStatistics> statistics(const QString &key) const;

private:
    struct Bucket
    {
        int capacity = defaultCapacity;
        double refillRate = defaultRefillRate;
        double tokens = defaultCapacity;
        Date lastRefill;
        int allowedCount = 0;
        int limitedCount = 0;
    };

    static Bucket makeBucket(int capacity, double refillRate);
    // The bucket's tokens at now; a clock that went back refills nothing.
    static double tokensAt(const Bucket &bucket, Date now);

    QHash<QString, Bucket> m_buckets;
};

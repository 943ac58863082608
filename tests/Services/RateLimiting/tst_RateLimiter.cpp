/*
 * Checks token buckets against a manual clock, so that every refill is an exact number instead of
 * a matter of timing. The table test sets up one bucket per row and walks it through steps of
 * waiting and asking, comparing the outcome, the tokens left and the time to retry. The other
 * tests cover separate keys, statistics, resets and the chat bucket that APIRateLimitManager sets
 * up. Each consume() is awaited before the next, so the steps depend on each other: what one takes
 * is missing in the next.
 */
#include "Services/RateLimiting/APIRateLimitManager.h"
#include "Services/RateLimiting/RateLimiter.h"
#include "Utilities/Clock.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/TestEnvironment.h"

#include <QtTest>

#include <cmath>

namespace {

using Outcome = RateLimitResult::Outcome;

// One step of a case: wait that many seconds on the manual clock, then ask for tokens.
struct Step
{
    // A negative value sets the clock back.
    double wait;
    int tokens;
    Outcome outcome;
    // Tokens left after the step. A limited or rejected call leaves them as they were.
    double remaining;
    // Seconds until the call could succeed: the missing tokens divided by the refill rate. It is 0
    // for allowed and rejected calls.
    double retryAfter;
};

} // namespace

// Lets a list of steps travel through a test data column. It stands outside the namespace because
// the macro specialises a Qt template.
Q_DECLARE_METATYPE(QList<Step>)

class tst_RateLimiter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Clock::setManual(Date::fromTimeIntervalSince1970(1'800'000'000)); }
    void cleanup() { Clock::reset(); }

    void bucketsAnswerOnTheClock_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<double>("refillRate");
        QTest::addColumn<QList<Step>>("steps");

        QTest::newRow("a full bucket lets calls through until it is empty")
            << 3 << 1.0
            << QList<Step> {{0, 1, Outcome::allowed, 2, 0}, {0, 1, Outcome::allowed, 1, 0},
                   {0, 1, Outcome::allowed, 0, 0}, {0, 1, Outcome::limited, 0, 1}};
        // After one second at 0.5 there is half a token; the other half takes 0.5 / 0.5 = 1 second
        // more, and the third step shows that this wait is enough.
        QTest::newRow("waiting refills at the rate")
            << 2 << 0.5
            << QList<Step> {{0, 2, Outcome::allowed, 0, 0}, {1, 1, Outcome::limited, 0.5, 1},
                   {1, 1, Outcome::allowed, 0, 0}};
        // One token is left, and an hour would add 3600, yet the bucket holds 2: the second step
        // takes both and the third finds nothing.
        QTest::newRow("refilling stops at the capacity")
            << 2 << 1.0
            << QList<Step> {{0, 1, Outcome::allowed, 1, 0}, {3600, 2, Outcome::allowed, 0, 0},
                   {0, 1, Outcome::limited, 0, 1}};
        // 1 token left plus 0.5 s * 2 gives 2. The call needs 4, so it waits (4 - 2) / 2 = 1
        // second.
        QTest::newRow("a call of several tokens waits for all of them")
            << 5 << 2.0
            << QList<Step> {{0, 4, Outcome::allowed, 1, 0}, {0.5, 4, Outcome::limited, 2, 1},
                   {1, 4, Outcome::allowed, 0, 0}};
        // Two seconds bring 0.5. Had the limited call taken that half, the next two seconds would
        // reach only 0.5 again and the last step would be limited too.
        QTest::newRow("a limited call takes nothing")
            << 1 << 0.25
            << QList<Step> {{0, 1, Outcome::allowed, 0, 0}, {2, 1, Outcome::limited, 0.5, 2},
                   {2, 1, Outcome::allowed, 0, 0}};
        // Rejected, not limited: no wait could ever bring 4 tokens into a bucket of 3. The second
        // step shows that all 3 are still there.
        QTest::newRow("more than the capacity is never allowed")
            << 3 << 1.0 << QList<Step> {{0, 4, Outcome::rejected, 3, 0}, {0, 3, Outcome::allowed, 0, 0}};
        QTest::newRow("no tokens is not a call")
            << 3 << 1.0 << QList<Step> {{0, 0, Outcome::rejected, 3, 0}, {0, -2, Outcome::rejected, 3, 0}};
        // A missing token divided by a rate of 0 gives an infinite wait, however much time has
        // passed.
        QTest::newRow("a bucket that never refills")
            << 1 << 0.0
            << QList<Step> {{0, 1, Outcome::allowed, 0, 0},
                   {1e6, 1, Outcome::limited, 0, std::numeric_limits<double>::infinity()}};
        QTest::newRow("a capacity below one holds one")
            << 0 << 1.0 << QList<Step> {{0, 1, Outcome::allowed, 0, 0}, {0, 1, Outcome::limited, 0, 1}};
        // The bucket takes over the earlier time as its new starting point. Had it kept the later
        // one, the clock would still be 99 seconds behind it in the last step, and that call would
        // be limited.
        QTest::newRow("a clock that goes back refills nothing")
            << 2 << 1.0
            << QList<Step> {{0, 2, Outcome::allowed, 0, 0}, {-100, 1, Outcome::limited, 0, 1},
                   {1, 1, Outcome::allowed, 0, 0}};
    }

    void bucketsAnswerOnTheClock()
    {
        QFETCH(int, capacity);
        QFETCH(double, refillRate);
        QFETCH(QList<Step>, steps);
        RateLimiter limiter;
        limiter.configureBucket(QStringLiteral("api"), capacity, refillRate);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const Step &step = steps.at(i);
            if (step.wait >= 0)
                Clock::advance(step.wait);
            else
                Clock::setManual(Clock::now().addingTimeInterval(step.wait));
            const RateLimitResult result = awaitTask(limiter.consume(QStringLiteral("api"), step.tokens));
            const QByteArray where = "step " + QByteArray::number(i);
            QVERIFY2(result.outcome == step.outcome, where);
            // qFuzzyCompare() compares relative to the size of the numbers and is of no use next
            // to 0, which is a common value here; adding 1 to both sides avoids that.
            QVERIFY2(qFuzzyCompare(1 + result.remainingTokens, 1 + step.remaining), where);
            // Infinity minus infinity is not a number, so qFuzzyCompare() would call two infinite
            // waits different.
            if (std::isinf(step.retryAfter))
                QVERIFY2(std::isinf(result.retryAfter), where);
            else
                QVERIFY2(qFuzzyCompare(1 + result.retryAfter, 1 + step.retryAfter), where);
        }
    }

    void keysHaveTheirOwnBuckets()
    {
        RateLimiter limiter;
        limiter.configureBucket(QStringLiteral("a"), 1, 1);
        // Asking for statistics does not create a bucket; the first consume() for "b" below does.
        QVERIFY(!limiter.statistics(QStringLiteral("b")));
        QCOMPARE(awaitTask(limiter.consume(QStringLiteral("a"))).outcome, Outcome::allowed);
        QCOMPARE(awaitTask(limiter.consume(QStringLiteral("a"))).outcome, Outcome::limited);
        // An unconfigured key starts full at the default size.
        const RateLimitResult other = awaitTask(limiter.consume(QStringLiteral("b")));
        QCOMPARE(other.outcome, Outcome::allowed);
        QCOMPARE(other.remainingTokens, double(RateLimiter::defaultCapacity - 1));

        const RateLimitStatistics a = *limiter.statistics(QStringLiteral("a"));
        QCOMPARE(a.capacity, 1);
        QCOMPARE(a.allowedCount, 1);
        QCOMPARE(a.limitedCount, 1);
        QCOMPARE(a.availableTokens, 0.0);
        Clock::advance(0.5);
        // Statistics count the refill up to the present moment without any call in between: 0.5 s
        // at 1 per second is 0.5.
        QCOMPARE(limiter.statistics(QStringLiteral("a"))->availableTokens, 0.5);
    }

    void resetsRefillAndKeepTheConfiguration()
    {
        RateLimiter limiter;
        limiter.configureBucket(QStringLiteral("a"), 2, 0.1);
        limiter.configureBucket(QStringLiteral("b"), 3, 0.1);
        // Both buckets are emptied and the clock stands still, so tokens found later can only come
        // from a reset.
        awaitTask(limiter.consume(QStringLiteral("a"), 2));
        awaitTask(limiter.consume(QStringLiteral("b"), 3));
        limiter.reset(QStringLiteral("a"));
        QCOMPARE(limiter.statistics(QStringLiteral("a"))->availableTokens, 2.0);
        QCOMPARE(limiter.statistics(QStringLiteral("a"))->refillRate, 0.1);
        QCOMPARE(limiter.statistics(QStringLiteral("b"))->availableTokens, 0.0);
        // Resetting an unknown key must not leave a default bucket behind.
        limiter.reset(QStringLiteral("unknown"));
        QVERIFY(!limiter.statistics(QStringLiteral("unknown")));
        limiter.resetAll();
        QCOMPARE(limiter.statistics(QStringLiteral("b"))->availableTokens, 3.0);
        // A reset clears the counters along with refilling; the call for "b" above had counted as
        // allowed.
        QCOMPARE(limiter.statistics(QStringLiteral("b"))->allowedCount, 0);
    }

    void theManagerLimitsChatCalls()
    {
        APIRateLimitManager manager;
        const auto stats = manager.rateLimiter().statistics(APIRateLimitManager::chatCompletionsKey());
        QVERIFY(stats);
        QCOMPARE(stats->capacity, APIRateLimitManager::chatCompletionsCapacity);
        for (int i = 0; i < APIRateLimitManager::chatCompletionsCapacity; ++i) {
            QCOMPARE(awaitTask(manager.rateLimiter().consume(APIRateLimitManager::chatCompletionsKey()))
                         .outcome,
                Outcome::allowed);
        }
        const RateLimitResult limited
            = awaitTask(manager.rateLimiter().consume(APIRateLimitManager::chatCompletionsKey()));
        QCOMPARE(limited.outcome, Outcome::limited);
        // The bucket is empty and one token short, so 3 seconds means that the manager refills one
        // token every 3 seconds.
        QVERIFY(qFuzzyCompare(limited.retryAfter, 3.0));
    }
};

TOVRELA_TEST_MAIN(tst_RateLimiter)
#include "tst_RateLimiter.moc"

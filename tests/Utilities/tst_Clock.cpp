/*
 * Checks the replaceable clock and its timers: under manual time, timers fire while advance()
 * runs, so no test has to wait, and without it the clock follows the system.
 */
#include "Utilities/Clock.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>

class tst_Clock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test, even a failed one, so manual time cannot leak into systemTimeIsNow().
    void cleanup() { Clock::reset(); }

    void manualTimeFiresTimersInOrder()
    {
        Clock::setManual(Date::fromTimeIntervalSinceReferenceDate(1000));
        QStringList fired;
        ClockTimer repeating;
        repeating.setInterval(60);
        connect(&repeating, &ClockTimer::timeout, this, [&] {
            fired << QStringLiteral("repeat@%1").arg(Clock::now().timeIntervalSinceReferenceDate());
        });
        repeating.start();
        ClockTimer::singleShot(90, this, [&] {
            fired << QStringLiteral("once@%1").arg(Clock::now().timeIntervalSinceReferenceDate());
        });

        // Moves from 1000 to 1150 and stops at each due time on the way, so a callback sees its
        // own moment and not the end. The repeating timer is next due at 1180, which leaves 30
        // seconds.
        Clock::advance(150);
        QCOMPARE(fired, (QStringList {"repeat@1060", "once@1090", "repeat@1120"}));
        QCOMPARE(Clock::now().timeIntervalSinceReferenceDate(), 1150.0);
        QCOMPARE(repeating.remaining(), 30.0);
    }

    void stoppedTimerDoesNotFire()
    {
        Clock::setManual(Date());
        ClockTimer timer;
        timer.setSingleShot(true);
        QSignalSpy spy(&timer, &ClockTimer::timeout);
        timer.start(10);
        timer.stop();
        Clock::advance(20);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!timer.isActive());
    }

    void systemTimeIsNow()
    {
        const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        const double now = Clock::now().timeIntervalSince1970();
        // The lower bound allows a millisecond for rounding, the upper one five seconds for a slow
        // machine.
        QVERIFY(now >= before - 0.001 && now < before + 5);
    }
};

TOVRELA_TEST_MAIN(tst_Clock)
#include "tst_Clock.moc"

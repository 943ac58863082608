#include "Features/Calendar/Rooms/CalendarEventIndex.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestDates.h"

#include <QTest>

// The shown events by day and id: the day is the start's day in the calendar's zone, loaded
// events come before local ones, and a new list replaces the old one's days whole.

namespace {

const QTimeZone berlin("Europe/Berlin");

CalendarEvent makeEvent(const QString &title, const QDateTime &start, double minutes = 60)
{
    CalendarEvent made;
    made.title = title;
    made.startTime = Date::fromDateTime(start);
    made.endTime = made.startTime.addingTimeInterval(minutes * 60);
    return made;
}

QDateTime utc(int day, int hour, int minute = 0)
{
    return TestDates::utc(2025, 3, day, hour, minute);
}

using RecordBuilders::titles;

} // namespace

class tst_CalendarEventIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void daysAreTheCalendarsDays()
    {
        CalendarEventIndex index(berlin);
        // 23:30 UTC on the 10th is 00:30 on the 11th in Berlin; one crossing midnight belongs
        // to the day it starts.
        index.setLoaded({makeEvent("Late", utc(10, 23, 30)), makeEvent("Morning", utc(11, 8)),
            makeEvent("Overnight", utc(11, 21), 300)});
        QCOMPARE(titles(index.eventsOn(QDate(2025, 3, 10))), QStringList());
        QCOMPARE(titles(index.eventsOn(QDate(2025, 3, 11))),
            (QStringList {"Late", "Morning", "Overnight"}));
        QCOMPARE(titles(index.eventsOn(QDate(2025, 3, 12))), QStringList());
    }

    // Events by start, as a load gives them, each checked against the day its own conversion
    // gives: around the midnights of the day summer time begins (23 hours long in Berlin).
    void daysEndAtTheirMidnights_data()
    {
        QTest::addColumn<double>("secondsFromMidnight");
        QTest::addColumn<QDate>("day");
        const QDate shortDay(2025, 3, 30);
        QTest::newRow("last second of the day before") << -1.0 << shortDay.addDays(-1);
        QTest::newRow("the short day's midnight") << 0.0 << shortDay;
        QTest::newRow("its last millisecond") << 23 * 3600.0 - 0.001 << shortDay;
        QTest::newRow("under half a millisecond before the next midnight, which it rounds to")
            << 23 * 3600.0 - 0.0004 << shortDay.addDays(1);
        QTest::newRow("the next midnight") << 23 * 3600.0 << shortDay.addDays(1);
    }

    void daysEndAtTheirMidnights()
    {
        QFETCH(double, secondsFromMidnight);
        QFETCH(QDate, day);
        const Date midnight = Date::fromDateTime(QDate(2025, 3, 30).startOfDay(berlin));
        CalendarEvent before = makeEvent("Before", QDate(2025, 3, 29).startOfDay(berlin));
        CalendarEvent probe;
        probe.title = QStringLiteral("Probe");
        probe.startTime = midnight.addingTimeInterval(secondsFromMidnight);
        probe.endTime = probe.startTime.addingTimeInterval(60);
        CalendarEvent after = makeEvent("After", QDate(2025, 4, 1).startOfDay(berlin));
        CalendarEventIndex index(berlin);
        index.setLoaded({before, probe, after});
        QVERIFY(titles(index.eventsOn(day)).contains(QStringLiteral("Probe")));
        QCOMPARE(index.countOn(day), titles(index.eventsOn(day)).size());
    }

    // A cell's first lines: by start, ties in shown order, the day's count beside them.
    void earliestOnSortsAndLimits()
    {
        CalendarEventIndex index(berlin);
        index.setLocal({makeEvent("Local early", utc(11, 6)), makeEvent("Local tie", utc(11, 9))});
        index.setLoaded({makeEvent("Loaded tie", utc(11, 9)), makeEvent("Loaded late", utc(11, 12))});
        const QDate day(2025, 3, 11);
        QCOMPARE(titles(index.earliestOn(day, -1)),
            (QStringList {"Local early", "Loaded tie", "Local tie", "Loaded late"}));
        QCOMPARE(titles(index.earliestOn(day, 2)), (QStringList {"Local early", "Loaded tie"}));
        QCOMPARE(titles(index.earliestOn(day, 0)), QStringList());
        QCOMPARE(index.countOn(day), 4);
        QCOMPARE(titles(index.earliestOn(day.addDays(1), 3)), QStringList());
        QCOMPARE(index.countOn(day.addDays(1)), 0);
    }

    void loadedBeforeLocalAndReplacedWhole()
    {
        CalendarEventIndex index(berlin);
        CalendarEvent local = makeEvent("Local", utc(11, 7));
        CalendarEvent loaded = makeEvent("Loaded", utc(11, 9));
        index.setLocal({local});
        index.setLoaded({loaded});
        QCOMPARE(titles(index.eventsOn(QDate(2025, 3, 11))), (QStringList {"Loaded", "Local"}));
        QCOMPARE(titles(index.shown()), (QStringList {"Loaded", "Local"}));

        // A loaded copy with the local event's id wins the lookup.
        CalendarEvent copy = local;
        copy.title = QStringLiteral("Uploaded");
        index.setLoaded({copy});
        QCOMPARE(index.find(local.id)->title, QStringLiteral("Uploaded"));
        QVERIFY(!index.find(loaded.id));
        index.setLoaded({});
        QCOMPARE(index.find(local.id)->title, QStringLiteral("Local"));
        QVERIFY(!index.find(QUuid::createUuid()));
    }

    void startingBetweenIsHalfOpen()
    {
        CalendarEventIndex index(berlin);
        index.setLoaded({makeEvent("At from", utc(11, 8)), makeEvent("At to", utc(11, 10)),
            makeEvent("Inside", utc(11, 9))});
        QCOMPARE(titles(index.startingBetween(
                     Date::fromDateTime(utc(11, 8)), Date::fromDateTime(utc(11, 10)))),
            (QStringList {"At from", "Inside"}));
    }
};

QTEST_GUILESS_MAIN(tst_CalendarEventIndex)
#include "tst_CalendarEventIndex.moc"

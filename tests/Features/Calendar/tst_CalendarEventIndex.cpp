#include "Features/Calendar/CalendarEventIndex.h"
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

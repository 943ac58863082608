#include "Features/Calendar/Rooms/CalendarNavigator.h"
#include "tests/support/TestDates.h"

#include <QTest>

// The calendar's dates alone: weeks and month grids from the user's first weekday, in the
// user's zone (a day that starts at 01:00 after a DST change included), and moves by month
// that land on a day the month has.

namespace {

const QTimeZone berlin("Europe/Berlin");

Date at(int year, int month, int day, int hour = 12, const QTimeZone &zone = berlin)
{
    return TestDates::inZone(zone, year, month, day, hour);
}

QString day(Date date, const QTimeZone &zone = berlin)
{
    return TestDates::shown(date, zone);
}

} // namespace

class tst_CalendarNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monthGridCoversWholeWeeks_data()
    {
        QTest::addColumn<int>("firstWeekday");
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("days");
        // March 2025 starts on a Saturday and ends on a Monday.
        QTest::newRow("monday first") << int(Qt::Monday) << QDate(2025, 3, 1)
                                      << "2025-02-24 00:00" << "2025-04-06 00:00" << 42;
        QTest::newRow("sunday first") << int(Qt::Sunday) << QDate(2025, 3, 1)
                                      << "2025-02-23 00:00" << "2025-04-05 00:00" << 42;
        // February 2021 starts on a Monday and ends on a Sunday: no lead, no trail.
        QTest::newRow("exact weeks") << int(Qt::Monday) << QDate(2021, 2, 1)
                                     << "2021-02-01 00:00" << "2021-02-28 00:00" << 28;
    }

    void monthGridCoversWholeWeeks()
    {
        QFETCH(int, firstWeekday);
        QFETCH(QDate, month);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, days);
        CalendarNavigator navigator({Qt::DayOfWeek(firstWeekday), berlin},
            at(month.year(), month.month(), 15));
        const QList<Date> grid = navigator.monthGridDays();
        QCOMPARE(grid.size(), days);
        QCOMPARE(day(grid.first()), first);
        QCOMPARE(day(grid.last()), last);
        // The span loaded for the screen ends where the grid's last day ends.
        QCOMPARE(day(navigator.shownSpan().end), day(Date::fromDateTime(
            QDateTime(QDate::fromString(last.left(10), Qt::ISODate).addDays(1), QTime(0, 0), berlin))));
    }

    void weekAcrossDaylightSavingChange()
    {
        // Europe/Berlin moves to summer time on 2025-03-30: that week is an hour short.
        CalendarNavigator navigator({Qt::Monday, berlin}, at(2025, 3, 27));
        const QList<Date> week = navigator.daysInWeek();
        QCOMPARE(week.size(), 7);
        QCOMPARE(day(week.first()), QStringLiteral("2025-03-24 00:00"));
        QCOMPARE(day(week.last()), QStringLiteral("2025-03-30 00:00"));
        const CalendarRange range = navigator.weekRange();
        QCOMPARE(range.end.timeIntervalSince(range.start), 7 * 86400.0 - 3600);
        QCOMPARE(navigator.weekTitle(), QStringLiteral("Week of Mar 24-Mar 30"));
    }

    void weekOfTheLastDaysOfAMonthIsInTheShownSpan()
    {
        // The week of 2025-03-31 reaches into April, beyond March's grid when Sunday leads.
        CalendarNavigator navigator({Qt::Sunday, berlin}, at(2025, 3, 31));
        const CalendarRange span = navigator.shownSpan();
        const CalendarRange week = navigator.weekRange();
        QVERIFY(span.start <= week.start);
        QVERIFY(week.end <= span.end);
    }

    void movesKeepTheDayTheMonthHas()
    {
        CalendarNavigator navigator({Qt::Monday, berlin}, at(2025, 1, 31, 9));
        navigator.moveMonths(1);
        QCOMPARE(day(navigator.currentDate()), QStringLiteral("2025-02-28 09:00"));
        navigator.moveDays(7);
        QCOMPARE(day(navigator.currentDate()), QStringLiteral("2025-03-07 09:00"));
        QCOMPARE(navigator.currentMonthYear(), QStringLiteral("March 2025"));
        // The selected date is its own.
        QCOMPARE(day(navigator.selectedDate()), QStringLiteral("2025-01-31 09:00"));
    }
};

QTEST_GUILESS_MAIN(tst_CalendarNavigator)
#include "tst_CalendarNavigator.moc"

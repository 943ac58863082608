/*
 * Checks the arithmetic behind the sidebar pane: how its height is divided between calendar and
 * task lists, how a drag changes the ratio, which start time a new event gets and which sync text
 * is shown. The functions are static and take all their input as arguments, so the tests need no
 * window or stored settings. The height rows and the drag rows rest on the same base, the pane
 * height less 150, and have to be changed together.
 */
#include "Features/EdgeToggle/SidebarPaneLayout.h"
#include "tests/support/TestEnvironment.h"

#include <QtTest>

#include <cmath>
#include <limits>

class tst_SidebarPaneLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data()
    {
        QTest::addColumn<double>("paneHeight");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("showCalendar");
        QTest::addColumn<double>("calendar");
        QTest::addColumn<double>("taskLists");
        // 650 - 150 leaves 500 to split: 500 * 0.5 = 250 for the calendar, and 250 - 8 = 242 for
        // the task lists.
        QTest::newRow("even split") << 650.0 << 0.5 << true << 250.0 << 242.0;
        // The calendar takes 500 * 0.8 = 400, which leaves 100 - 8 = 92, below the minimum of 100.
        QTest::newRow("task lists raised to the minimum") << 650.0 << 0.8 << true << 400.0 << 100.0;
        // 250 * 0.3 = 75 is raised to 100, but the task lists still get 250 * 0.7 - 8 = 167: their
        // share follows the ratio and not the raised calendar.
        QTest::newRow("calendar raised to the minimum") << 400.0 << 0.3 << true << 100.0 << 167.0;
        // calendarHeight() is not told whether the calendar is shown, so it still answers 250
        // here.
        QTest::newRow("calendar off: all of it, no minimum") << 650.0 << 0.5 << false << 250.0 << 500.0;
        QTest::newRow("a stored ratio out of range is used") << 650.0 << 0.9 << true << 450.0 << 100.0;
        // Too small for the split: both keep their minimum, nothing negative.
        QTest::newRow("pane of 150") << 150.0 << 0.5 << true << 100.0 << 100.0;
        // 100 - 150 is negative and is cut off at 0; without a calendar the minimum of 100 does
        // not apply.
        QTest::newRow("pane of 100, calendar off") << 100.0 << 0.5 << false << 100.0 << 0.0;
        // The result equals that of the ratio 0.5.
        QTest::newRow("a ratio that is not a number") << 650.0 << std::nan("") << true << 250.0 << 242.0;
    }

    void split()
    {
        QFETCH(double, paneHeight);
        QFETCH(double, ratio);
        QFETCH(bool, showCalendar);
        QFETCH(double, calendar);
        QFETCH(double, taskLists);
        QCOMPARE(SidebarPaneLayout::calendarHeight(paneHeight, ratio), calendar);
        QCOMPARE(SidebarPaneLayout::taskListsHeight(paneHeight, ratio, showCalendar), taskLists);
    }

    void drag_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("translation");
        QTest::addColumn<double>("paneHeight");
        QTest::addColumn<double>("ratio");
        // A drag adds translation / (height - 150): 50 / 500 = 0.1 on top of 0.5.
        QTest::newRow("50 down from 0.5") << 0.5 << 50.0 << 650.0 << 0.6;
        QTest::newRow("50 up from 0.5") << 0.5 << -50.0 << 650.0 << 0.4;
        // 0.5 + 400 / 500 would be 1.3. Drags are held to 0.3 to 0.8, while split() accepts a
        // stored 0.9 as it is.
        QTest::newRow("above the top stops at 0.8") << 0.5 << 400.0 << 650.0 << 0.8;
        QTest::newRow("below the bottom stops at 0.3") << 0.5 << -400.0 << 650.0 << 0.3;
        QTest::newRow("no translation keeps the start") << 0.7 << 0.0 << 650.0 << 0.7;
        // 150 - 150 is 0, so dividing by it has to be avoided.
        QTest::newRow("no height to split keeps the start") << 0.5 << 50.0 << 150.0 << 0.5;
        QTest::newRow("a negative height keeps the start") << 0.45 << 50.0 << 20.0 << 0.45;
        // Infinity is rejected before the limits apply; otherwise the result would be 0.8 and not
        // the start.
        QTest::newRow("a translation that is not a number")
            << 0.5 << std::numeric_limits<double>::infinity() << 650.0 << 0.5;
    }

    void drag()
    {
        QFETCH(double, start);
        QFETCH(double, translation);
        QFETCH(double, paneHeight);
        QFETCH(double, ratio);
        const double result = SidebarPaneLayout::ratioAfterDrag(start, translation, paneHeight);
        QVERIFY(std::isfinite(result));
        QCOMPARE(result, ratio);
    }

    // Every move of one drag reports the whole translation; each result is taken from the
    // ratio the drag started with, so the moves do not compound.
    void theMovesOfOneDragDoNotCompound()
    {
        // Feeding each result into the next move would add 150 / 500 = 0.3 in total and end at 0.8
        // instead of 0.6.
        const double start = 0.5;
        double ratio = start;
        for (const double translation : {10.0, 20.0, 30.0, 40.0, 50.0})
            ratio = SidebarPaneLayout::ratioAfterDrag(start, translation, 650);
        QCOMPARE(ratio, 0.6);
    }

    void proposedEventStart_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QTime>("start");
        // One hour is added first, giving 15:37:20, and that is then rounded up to the full hour,
        // 16:00.
        QTest::newRow("within an hour: the next full hour") << QTime(14, 37, 20) << QTime(16, 0, 0);
        QTest::newRow("on the minute 0: one hour later, seconds kept")
            << QTime(14, 0, 30) << QTime(15, 0, 30);
        QTest::newRow("exactly on the hour") << QTime(9, 0, 0) << QTime(10, 0, 0);
    }

    void proposedEventStart()
    {
        QFETCH(QTime, now);
        QFETCH(QTime, start);
        // A fixed UTC date keeps the machine's time zone and clock changes out of the result.
        const QDateTime at(QDate(2026, 5, 4), now, Qt::UTC);
        QCOMPARE(SidebarPaneLayout::proposedEventStart(at), QDateTime(QDate(2026, 5, 4), start, Qt::UTC));
    }

    void lateEveningRollsToTheNextDay()
    {
        // 23:30 plus an hour is 00:30 on 1 January, rounded up to 01:00, so day, month and year
        // all roll over.
        const QDateTime at(QDate(2026, 12, 31), QTime(23, 30), Qt::UTC);
        QCOMPARE(SidebarPaneLayout::proposedEventStart(at),
            QDateTime(QDate(2027, 1, 1), QTime(1, 0), Qt::UTC));
    }

    void syncStatus()
    {
        // Loading wins over an error when both flags are set.
        QCOMPARE(SidebarPaneLayout::syncStatusText(true, true), QStringLiteral("Loading"));
        QCOMPARE(SidebarPaneLayout::syncStatusText(false, true), QStringLiteral("Error"));
        QCOMPARE(SidebarPaneLayout::syncStatusText(false, false), QStringLiteral("Synced"));
    }
};

TOVRELA_TEST_MAIN(tst_SidebarPaneLayout)
#include "tst_SidebarPaneLayout.moc"

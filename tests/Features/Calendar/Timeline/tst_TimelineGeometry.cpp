/*
 * Checks the conversions between times and positions in the week grid and the day timeline: drags
 * to minutes, events to block positions, the current-time line, first scroll offsets, hour labels
 * and all-day rows. The functions get the scale, the day and the calendar as arguments, so
 * expected values can be worked out by hand, mostly at 60 points per hour, where a point is a
 * minute. Times pass through at() and shown() in Berlin time, independent of the machine's zone.
 * The hour-label test is the exception to this isolation: it replaces the process-wide default
 * locale and has to put it back.
 */
#include "Features/Calendar/Timeline/AllDayLayout.h"
#include "Features/Calendar/Timeline/TimelineGeometry.h"
#include "Features/Calendar/Timeline/TimelineMath.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

namespace {

const UserCalendar berlin{Qt::Monday, QTimeZone("Europe/Berlin")};

Date at(const QString &text)
{
    return TestDates::at(text, berlin.timeZone);
}

QString shown(Date date)
{
    return date.toDateTime().toTimeZone(berlin.timeZone).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Both times are Berlin wall-clock text. The end is exclusive, so an all-day event covering 4
// March ends at 00:00 on 5 March.
CalendarEvent makeEvent(const QString &start, const QString &end, bool allDay = false)
{
    CalendarEvent result;
    result.startTime = at(start);
    result.endTime = at(end);
    result.isAllDay = allDay;
    result.title = start;
    return result;
}

} // namespace

class tst_TimelineGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Week grid: press y and pointer y (points at 60 per hour) -> the minutes asked for, and
    // the times they make on the column's day (none for 24:00 or above the top).
    void weekGridDrag_data()
    {
        QTest::addColumn<double>("pressY");
        QTest::addColumn<double>("pointerY");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("press at 10:07") << 607.0 << 607.0 << "10:00" << "10:15";
        // The press snaps down and the pointer snaps up: 607 gives 600, and 652 gives 660 although
        // 645 is nearer.
        QTest::newRow("drag to 10:52") << 607.0 << 652.0 << "10:00" << "11:00";
        QTest::newRow("on a quarter") << 600.0 << 615.0 << "10:00" << "10:15";
        // Both values are cut to whole minutes before snapping: 599 goes down to 585, and 600.5
        // becomes 600, which is already a quarter. Without the cut, the end would go up to 10:15.
        QTest::newRow("fraction truncated") << 599.9 << 600.5 << "09:45" << "10:00";
        // The two results are snapped independently, so the end may lie before the start. Neither
        // a minimum length nor an order is applied at this stage.
        QTest::newRow("drag up past the start") << 607.0 << 510.0 << "10:00" << "08:30";
        QTest::newRow("23:50") << 1430.0 << 1430.0 << "23:45" << "none";
        // 1426 snaps up to 1440, which is the next day's midnight and has no time on this day.
        QTest::newRow("bottom edge asks for 24:00") << 1430.0 << 1426.0 << "23:45" << "none";
        QTest::newRow("just above the bottom") << 1430.0 << 1425.0 << "23:45" << "23:45";
        // Snapping up takes -14 to 0, which is still a time on the day, while -30 in the next row
        // stays negative and gives none.
        QTest::newRow("just above the top rounds to midnight") << 0.0 << -14.0 << "00:00" << "00:00";
        QTest::newRow("above the top") << 0.0 << -30.0 << "00:00" << "none";
    }

    void weekGridDrag()
    {
        QFETCH(double, pressY);
        QFETCH(double, pointerY);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const auto minutes = TimelineGeometry::weekGridDragMinutes(pressY, pointerY, 60.0);
        const Date day = at(QStringLiteral("2025-03-04 00:00:00"));
        // timeOnDay() returns nothing for minutes outside the day, which becomes "none" here.
        // mid(11) drops the date and the blank from "2025-03-04 10:00".
        const auto text = [&](int value) {
            const auto time = TimelineGeometry::timeOnDay(day, value, berlin);
            return time ? shown(*time).mid(11) : QStringLiteral("none");
        };
        QCOMPARE(text(minutes.start), start);
        QCOMPARE(text(minutes.end), end);
    }

    void dayTimelineMinutes_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("hourHeight");
        QTest::addColumn<int>("minutes");
        // The value is cut to whole minutes before rounding: 7.9 becomes 7 and goes to 0. Rounding
        // 7.9 directly would give 15.
        QTest::newRow("7.9 rounds down") << 7.9 << 60.0 << 0;
        QTest::newRow("8 rounds up") << 8.0 << 60.0 << 15;
        QTest::newRow("22 rounds down") << 22.0 << 60.0 << 15;
        QTest::newRow("23 rounds up") << 23.0 << 60.0 << 30;
        // The rows fit adding 7 and dividing by 15 in whole numbers. That division cuts toward
        // zero, so (-30 + 7) / 15 is -1 and the result is -15, not -30.
        QTest::newRow("above the top") << -30.0 << 60.0 << -15;
        // No limit is applied: minutes beyond 1440 or below 0 come back as they are, and the
        // caller has to deal with them.
        QTest::newRow("past the bottom") << 1500.0 << 60.0 << 1500;
        // At 120 points per hour, 46 points are 23 minutes, which round to 30.
        QTest::newRow("double scale") << 46.0 << 120.0 << 30;
        QTest::newRow("half scale") << 300.0 << 30.0 << 600;
    }

    void dayTimelineMinutes()
    {
        QFETCH(double, y);
        QFETCH(double, hourHeight);
        QFETCH(int, minutes);
        QCOMPARE(TimelineGeometry::dayTimelineMinutes(y, hourHeight), minutes);
    }

    // Where blocks stand; events crossing midnight are clipped to the day.
    void spans_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<double>("columnTop");
        QTest::addColumn<double>("columnHeight");
        QTest::addColumn<double>("gridTop");
        QTest::addColumn<double>("gridHeight");
        QTest::newRow("midnight to 00:30") << "2025-03-04 00:00:00" << "2025-03-04 00:30:00"
                                           << 0.0 << 30.0 << 0.0 << 30.0;
        QTest::newRow("23:00 to 23:59") << "2025-03-04 23:00:00" << "2025-03-04 23:59:00"
                                        << 1380.0 << 59.0 << 1380.0 << 59.0;
        QTest::newRow("zero length") << "2025-03-04 09:00:00" << "2025-03-04 09:00:00"
                                     << 540.0 << 0.0 << 540.0 << 0.0;
        // The column span works in whole minutes, so 09:00:59 counts as 09:00 and the block is 1
        // high. The grid span keeps the seconds: it starts 59/60 further down and is 1/60 high.
        QTest::newRow("seconds ignored in the column")
            << "2025-03-04 09:00:59" << "2025-03-04 09:01:00" << 540.0 << 1.0
            << 540.0 + 59.0 / 60.0 << 1.0 / 60.0;
        QTest::newRow("crossing midnight is clipped")
            << "2025-03-04 23:30:00" << "2025-03-05 00:30:00" << 1410.0 << 30.0 << 1410.0 << 30.0;
        QTest::newRow("ending at next midnight")
            << "2025-03-04 23:00:00" << "2025-03-05 00:00:00" << 1380.0 << 60.0 << 1380.0 << 60.0;
        // The height is held at 0 instead of turning negative, and the top still follows the
        // start.
        QTest::newRow("end before start draws nothing")
            << "2025-03-04 10:00:00" << "2025-03-04 09:00:00" << 600.0 << 0.0 << 600.0 << 0.0;
        // The height is elapsed time up to the next midnight: from 01:00 on a 23-hour day that is
        // 22 hours, or 1320 points. The block therefore ends at 1380, not at 1440.
        QTest::newRow("spring forward day is 23 hours")
            << "2025-03-30 01:00:00" << "2025-03-31 02:00:00" << 60.0 << 1320.0 << 60.0 << 1320.0;
    }

    void spans()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        const CalendarEvent e = makeEvent(start, end);
        // The day is given as the event's own start, so the functions must accept a moment within
        // the day and find its midnight themselves.
        const auto column = TimelineGeometry::dayColumnSpan(e, e.startTime, berlin);
        const auto grid = TimelineGeometry::eventGridSpan(e, e.startTime, berlin);
        QFETCH(double, columnTop);
        QFETCH(double, columnHeight);
        QFETCH(double, gridTop);
        QFETCH(double, gridHeight);
        QCOMPARE(column.top, columnTop);
        QCOMPARE(column.height, columnHeight);
        // The grid values contain fractions of a minute, so they are compared with a small
        // tolerance.
        QVERIFY(qAbs(grid.top - gridTop) < 1e-9);
        QVERIFY(qAbs(grid.height - gridHeight) < 1e-9);
        QVERIFY(column.height >= 0.0);
    }

    void currentTimeLine_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<double>("hourHeight");
        QTest::addColumn<double>("y");
        QTest::newRow("midnight") << "2025-03-04 00:00:00" << 60.0 << 0.0;
        QTest::newRow("23:59") << "2025-03-04 23:59:00" << 60.0 << 1439.0;
        QTest::newRow("seconds ignored") << "2025-03-04 10:30:59" << 60.0 << 630.0;
        QTest::newRow("14:30 in the week grid") << "2025-03-04 14:30:00" << 60.0 << 870.0;
        // The scale is applied after the seconds are dropped: one minute at 120 points per hour is
        // 2 points.
        QTest::newRow("120 points per hour") << "2025-03-04 00:01:00" << 120.0 << 2.0;
    }

    void currentTimeLine()
    {
        QFETCH(QString, now);
        QFETCH(double, hourHeight);
        QTEST(TimelineGeometry::currentTimeOffset(at(now), hourHeight, berlin), "y");
    }

    void scrollAnchors()
    {
        // 13:00 of the grid at 13/24 of a 600-point view.
        QCOMPARE(TimelineGeometry::weekGridInitialOffset(1440.0, 600.0), 840.0 * 13.0 / 24.0);
        // A view taller than the grid leaves nothing to scroll; the formula would go negative, so
        // the result is held at 0.
        QCOMPARE(TimelineGeometry::weekGridInitialOffset(1440.0, 2000.0), 0.0);
        // Today at 14:xx: the label of 14 (840..900) centred in 400 points.
        QCOMPARE(TimelineGeometry::dayTimelineInitialOffset(true, 14, 60.0, 400.0, true), 670.0);
        // 23:00 as far as the range allows.
        QCOMPARE(TimelineGeometry::dayTimelineInitialOffset(true, 23, 60.0, 400.0, true), 1040.0);
        // On a day other than today, 540 puts 09:00 at the top. With the last argument false, the
        // timeline stays at its beginning.
        QCOMPARE(TimelineGeometry::dayTimelineInitialOffset(false, 14, 60.0, 400.0, true), 540.0);
        QCOMPARE(TimelineGeometry::dayTimelineInitialOffset(false, 14, 60.0, 400.0, false), 0.0);
    }

    // The week page and the day timeline (the sidebar's) write an hour the same way: the
    // user's locale's short time.
    void bothTimelinesLabelAnHourAlike_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("label");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
        QTest::newRow("US midnight") << us << 0 << "12:00 AM";
        QTest::newRow("US noon") << us << 12 << "12:00 PM";
        QTest::newRow("US afternoon") << us << 15 << "3:00 PM";
        QTest::newRow("UK afternoon") << uk << 15 << "15:00";
        QTest::newRow("German morning") << QLocale(QLocale::German, QLocale::Germany) << 9 << "09:00";
        QTest::newRow("C locale, without seconds") << QLocale::c() << 23 << "23:00";
    }

    void bothTimelinesLabelAnHourAlike()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, hour);
        QFETCH(QString, label);
        // A default-constructed QLocale copies the current default, which is kept here for putting
        // back later.
        const QLocale before;
        QLocale::setDefault(locale);
        // Some locale data put a narrow or no-break space before the day period.
        const auto plain = [](QString text) {
            return text.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
        };
        TimelineMath math;
        const QString week = math.hourLabel(hour);
        const QString day = math.hourTimeLabel(hour, false);
        // The old default must be back before the comparisons: a failing QCOMPARE returns from the
        // function at once and would leave the changed locale to the tests that follow.
        QLocale::setDefault(before);
        QCOMPARE(plain(week), label);
        QCOMPARE(plain(day), label);
    }

    void weekPreview()
    {
        // Adding 86400 seconds per day reaches each midnight because Berlin has no clock change in
        // this week.
        QList<Date> days;
        for (int i = 0; i < 7; ++i)
            days.append(at(QStringLiteral("2025-03-03 00:00:00")).addingTimeInterval(i * 86400.0));
        const CalendarEvent third = makeEvent("2025-03-05 09:00:00", "2025-03-05 09:45:00");
        auto placement = TimelineGeometry::weekPreviewPlacement(third, days, 100.0, 60.0, 46.0, berlin);
        QVERIFY(placement.visible);
        // 46 for the space left of the columns, two columns of 100 and an inset of 2 make 248. The
        // same inset on both sides leaves a width of 96.
        QCOMPARE(placement.x, 248.0);
        QCOMPARE(placement.y, 540.0);
        QCOMPARE(placement.width, 96.0);
        QCOMPARE(placement.height, 45.0);
        const CalendarEvent late = makeEvent("2025-03-05 23:45:00", "2025-03-06 00:15:00");
        placement = TimelineGeometry::weekPreviewPlacement(late, days, 100.0, 60.0, 46.0, berlin);
        QCOMPARE(placement.y, 1425.0);
        // Just 15 minutes fall on this day, so the clipped block would be 15 high; it is drawn at
        // the minimum of 20.
        QCOMPARE(placement.drawnHeight, 20.0);
        // This is also a Wednesday, but a week later. Columns are matched by date and not by
        // weekday, so nothing is shown.
        const CalendarEvent elsewhere = makeEvent("2025-03-12 09:00:00", "2025-03-12 10:00:00");
        QVERIFY(!TimelineGeometry::weekPreviewPlacement(elsewhere, days, 100.0, 60.0, 46.0, berlin).visible);
    }

    void weekAllDayRows()
    {
        QList<Date> days;
        for (int i = 0; i < 7; ++i)
            days.append(at(QStringLiteral("2025-03-03 00:00:00")).addingTimeInterval(i * 86400.0));
        const CalendarEvent m1 = makeEvent("2025-03-03 00:00:00", "2025-03-04 00:00:00", true);
        const CalendarEvent m2 = makeEvent("2025-03-03 00:00:00", "2025-03-06 00:00:00", true);
        const CalendarEvent m3 = makeEvent("2025-03-03 00:00:00", "2025-03-04 00:00:00", true);
        const CalendarEvent tuesday = makeEvent("2025-03-04 00:00:00", "2025-03-05 00:00:00", true);
        QList<QList<CalendarEvent>> perDay(7);
        perDay[0] = {m1, m2, m3};
        // The event running over several days is listed under each of these two days, and second
        // on Tuesday.
        perDay[1] = {tuesday, m2};
        const auto rows = AllDayLayout::weekRows(days, perDay, berlin);
        QCOMPARE(rows.size(), 3);
        // Tuesday's event can share the first row because the one before it ends at Tuesday 00:00.
        // The longer event holds the second row across both days and appears there once, although
        // it was listed twice.
        QCOMPARE(rows[0], (QList<CalendarEvent>{m1, tuesday}));
        QCOMPARE(rows[1], QList<CalendarEvent>{m2});
        QCOMPARE(rows[2], QList<CalendarEvent>{m3});
        // Both heights fit 24 per row plus 4: 3 * 24 + 4 = 76. Zero rows count as one, so an empty
        // strip keeps a height of 28.
        QCOMPARE(AllDayLayout::weekStripHeight(rows.size(), 22.0), 76.0);
        QCOMPARE(AllDayLayout::weekStripHeight(0, 22.0), 28.0);
    }

    void dayAllDayBar()
    {
        const Date day = at(QStringLiteral("2025-03-04 00:00:00"));
        const CalendarEvent a = makeEvent("2025-03-04 00:00:00", "2025-03-05 00:00:00", true);
        const CalendarEvent b = makeEvent("2025-03-04 00:00:00", "2025-03-05 00:00:00", true);
        const CalendarEvent c = makeEvent("2025-03-04 00:00:00", "2025-03-06 00:00:00", true);
        const CalendarEvent before = makeEvent("2025-03-03 00:00:00", "2025-03-06 00:00:00", true);
        const CalendarEvent timed = makeEvent("2025-03-04 09:00:00", "2025-03-04 10:00:00");
        const QList<CalendarEvent> all{timed, a, before, b, c};
        // The event that began the day before is left out although it covers this day, and so is
        // the timed one. The rest keep their input order.
        QCOMPARE(AllDayLayout::eventsStartingOn(day, all, berlin), (QList<CalendarEvent>{a, b, c}));
        QCOMPARE(AllDayLayout::barRowCount({day}, all, berlin), 3);
        // With 2 as the second argument, the heights fit 22 per row plus 2: 68 for three rows and
        // 24 for one. With 0, two rows give just 20.
        QCOMPARE(AllDayLayout::barHeight(3, 2), 68.0);
        QCOMPARE(AllDayLayout::barHeight(2, 0), 20.0);
        // Without a single all-day event the count is still 1, so the bar does not collapse.
        QCOMPARE(AllDayLayout::barRowCount({day}, {timed}, berlin), 1);
        QCOMPARE(AllDayLayout::barHeight(1, 2), 24.0);
    }
};

TOVRELA_TEST_MAIN(tst_TimelineGeometry)
#include "tst_TimelineGeometry.moc"

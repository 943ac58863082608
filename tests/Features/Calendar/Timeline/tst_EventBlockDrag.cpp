/*
 * Checks the arithmetic that turns pointer offsets on a calendar block into new times and drawn
 * offsets. Qt Test runs a slot once for each row of its matching _data slot, and once where there
 * is none. The calculations are called without an object and take the vertical scale as an
 * argument, so no widget is needed and no state passes between rows. Times go in as Berlin
 * wall-clock text through at() and come back as text through shown(), which keeps the expected
 * values free of the machine's own zone.
 */
#include "Features/Calendar/Timeline/EventBlockDrag.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

namespace {

const UserCalendar berlin{Qt::Monday, QTimeZone("Europe/Berlin")};

Date at(const QString &text)
{
    return TestDates::at(text, berlin.timeZone);
}

// The weekday is part of the text so that a shift by whole days shows up even when the hour stays
// the same.
QString shown(Date date)
{
    return date.toDateTime().toTimeZone(berlin.timeZone).toString(QStringLiteral("ddd HH:mm"));
}

} // namespace

class tst_EventBlockDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tuesday 10:00-11:00, a block 100 wide in one column (or 50 wide in two), 60 per hour.
    void move_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("dayWidth");
        QTest::addColumn<bool>("multiDay");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("eventStart");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<QString>("reported");
        const QString ten = QStringLiteral("2025-03-04 10:00");
        // Vertical shifts are cut toward zero to whole quarters, not rounded: 14 points are 14
        // minutes and give 0, 20 give 15, and -16 give -15.
        QTest::newRow("14 down stays") << 0.0 << 14.0 << 100.0 << true << ten << ten << QPointF(0, 0) << "Tue 10:00";
        QTest::newRow("20 down is a quarter") << 0.0 << 20.0 << 100.0 << true << ten << ten << QPointF(0, 15) << "Tue 10:15";
        QTest::newRow("16 up is a quarter up") << 0.0 << -16.0 << 100.0 << true << ten << ten << QPointF(0, -15) << "Tue 09:45";
        QTest::newRow("40 sideways stays") << 40.0 << 0.0 << 100.0 << true << ten << ten << QPointF(0, 0) << "Tue 10:00";
        // Past half a column the block moves a little while the day stays: a fifth of the excess,
        // (60 - 50) / 5 = 2.
        QTest::newRow("60 sideways leans") << 60.0 << 0.0 << 100.0 << true << ten << ten << QPointF(2, 0) << "Tue 10:00";
        QTest::newRow("100 sideways is a day") << 100.0 << 0.0 << 100.0 << true << ten << ten << QPointF(100, 0) << "Wed 10:00";
        // One whole column plus 90 left over: the day advances by one and the rest adds (90 - 50)
        // / 5 = 8 to the 100. The 31 minutes are cut to 30.
        QTest::newRow("190, 31") << 190.0 << 31.0 << 100.0 << true << ten << ten << QPointF(108, 30) << "Wed 10:30";
        QTest::newRow("110 back") << -110.0 << 0.0 << 100.0 << true << ten << ten << QPointF(-100, 0) << "Mon 10:00";
        QTest::newRow("minutes past the quarter kept") << 0.0 << 15.0 << 100.0 << true << ten
            << "2025-03-04 10:07" << QPointF(0, 15) << "Tue 10:22";
        QTest::newRow("one-day timeline keeps the day") << 300.0 << 20.0 << 100.0 << false << ten << ten
            << QPointF(0, 15) << "Tue 10:15";
        // Berlin skips an hour in the night to 30 March 2025, so adding 24 hours would give Sunday
        // 11:00. The day has to be added on the calendar.
        QTest::newRow("across the clock change keeps the wall clock") << 100.0 << 0.0 << 100.0 << true
            << "2025-03-29 10:00" << "2025-03-29 10:00" << QPointF(100, 0) << "Sun 10:00";
    }

    void move()
    {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, dayWidth);
        QFETCH(bool, multiDay);
        QFETCH(QString, eventStart);
        QFETCH(QPointF, shift);
        QCOMPARE(EventBlockDrag::displacement(dx, dy, dayWidth, 60.0, multiDay), shift);
        QTEST(shown(EventBlockDrag::targetStart(at(eventStart), dx, dy, dayWidth, 60.0, multiDay,
                  berlin)), "reported");
    }

    void hostScale()
    {
        // The day timeline at 120 points per hour: 30 points are a quarter hour.
        QCOMPARE(EventBlockDrag::snappedMinutes(30.0, 120.0), 15);
        QCOMPARE(EventBlockDrag::snappedMinutes(29.0, 120.0), 0);
        QCOMPARE(EventBlockDrag::displacement(0, 30.0, 100.0, 120.0, false), QPointF(0, 30));
        // Truncation shows best on a negative shift: rounding to the nearest quarter would give
        // -30 here.
        QCOMPARE(EventBlockDrag::snappedMinutes(-29.0, 60.0), -15);
    }

    void resize_data()
    {
        QTest::addColumn<bool>("top");
        QTest::addColumn<double>("dy");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("newStart");
        QTest::addColumn<QString>("newEnd");
        const QString ten = QStringLiteral("2025-03-04 10:00");
        const QString eleven = QStringLiteral("2025-03-04 11:00");
        QTest::newRow("top down 25") << true << 25.0 << ten << eleven << "Tue 10:30" << "Tue 11:00";
        // 80 points would put the start at 11:20, behind the end, so it is held at 11:00 minus 15
        // minutes.
        QTest::newRow("top down 80 stops a quarter before the end") << true << 80.0 << ten << eleven << "Tue 10:45" << "Tue 11:00";
        QTest::newRow("top up 22 to the nearest quarter") << true << -22.0 << ten << eleven << "Tue 09:45" << "Tue 11:00";
        QTest::newRow("top down 5 reports unchanged") << true << 5.0 << ten << eleven << "Tue 10:00" << "Tue 11:00";
        QTest::newRow("bottom up 80 keeps 15 minutes") << false << -80.0 << ten << eleven << "Tue 10:00" << "Tue 10:15";
        QTest::newRow("bottom down 12") << false << 12.0 << ten << eleven << "Tue 10:00" << "Tue 11:15";
        QTest::newRow("bottom down 7") << false << 7.0 << ten << eleven << "Tue 10:00" << "Tue 11:00";
        // Unlike a move, a resize snaps the resulting time and not the shift: 10:07 plus 15 is
        // 10:22, which is nearer to 10:15 than to 10:30.
        QTest::newRow("top of 10:07 snaps the time") << true << 15.0 << "2025-03-04 10:07" << eleven << "Tue 10:15" << "Tue 11:00";
        // The minimum length applies even without any movement: the end at 10:05 is pushed out to
        // 10:15.
        QTest::newRow("short event is lengthened") << false << 0.0 << ten << "2025-03-04 10:05" << "Tue 10:00" << "Tue 10:15";
    }

    void resize()
    {
        QFETCH(bool, top);
        QFETCH(double, dy);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const Date s = at(start);
        const Date e = at(end);
        // The edge that is not dragged passes through unchanged. Both edges are handed over
        // because the dragged one is limited by the other.
        const Date newStart = top ? EventBlockDrag::resizedStart(s, e, dy, 60.0, berlin) : s;
        const Date newEnd = top ? e : EventBlockDrag::resizedEnd(s, e, dy, 60.0, berlin);
        QTEST(shown(newStart), "newStart");
        QTEST(shown(newEnd), "newEnd");
        QVERIFY(newEnd.timeIntervalSince(newStart) >= 15 * 60.0);
    }

    void resizePreview()
    {
        QCOMPARE(EventBlockDrag::resizePreviewHeight(60.0, 0.0, -30.0), 30.0);
        // The second argument moves the top edge and the third the bottom edge. 60 - 50 leaves 10,
        // which is lifted to a minimum of 20.
        QCOMPARE(EventBlockDrag::resizePreviewHeight(60.0, 0.0, -50.0), 20.0);
        QCOMPARE(EventBlockDrag::resizePreviewHeight(60.0, 10.0, 0.0), 50.0);
    }
};

TOVRELA_TEST_MAIN(tst_EventBlockDrag)
#include "tst_EventBlockDrag.moc"

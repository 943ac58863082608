#include "Utilities/DragCreationSpan.h"
#include "tests/support/TestDates.h"

#include <QTest>
#include <QTimeZone>

// The span of a drag-to-create: the press snaps down to the quarter hour, the end snaps up and
// never comes closer than 15 minutes to the start, whichever way the pointer goes.

namespace {

Date at(int hour, int minute)
{
    return TestDates::inZone(QTimeZone::systemTimeZone(), 2025, 3, 11, hour, minute);
}

} // namespace

class tst_DragCreationSpan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snapsAndKeepsTheShortestLength_data()
    {
        QTest::addColumn<int>("pointerHour");
        QTest::addColumn<int>("pointerMinute");
        QTest::addColumn<int>("endHour");
        QTest::addColumn<int>("endMinute");
        // Pressed at 09:07: the span starts at 09:00.
        QTest::newRow("down the day") << 10 << 1 << 10 << 15;
        QTest::newRow("on the grid") << 10 << 30 << 10 << 30;
        QTest::newRow("barely moved") << 9 << 8 << 9 << 15;
        QTest::newRow("above the start") << 7 << 40 << 9 << 15;
    }

    void snapsAndKeepsTheShortestLength()
    {
        QFETCH(int, pointerHour);
        QFETCH(int, pointerMinute);
        QFETCH(int, endHour);
        QFETCH(int, endMinute);
        DragCreationSpan span;
        span.extend(at(10, 0));
        QVERIFY(!span.isActive());
        span.begin(at(9, 7), 30 * 60.0);
        QCOMPARE(*span.start(), at(9, 0));
        QCOMPARE(*span.end(), at(9, 30));
        span.extend(at(pointerHour, pointerMinute));
        QCOMPARE(*span.start(), at(9, 0));
        QCOMPARE(*span.end(), at(endHour, endMinute));
        span.clear();
        QVERIFY(!span.isActive());
        QVERIFY(!span.end());
    }
};

QTEST_GUILESS_MAIN(tst_DragCreationSpan)
#include "tst_DragCreationSpan.moc"

/*
 * Fills a cache that has a lifetime of 300 seconds with events in a range of 168 hours, then asks
 * what it covers and what it answers. Times are plain hours from the reference date, and the
 * current moment is passed in, so expiry is tested without waiting.
 */
#include "Features/Calendar/Rooms/CalendarRangeCache.h"
#include "tests/support/RecordBuilders.h"

#include <QTest>

// The cache of the last complete load: it answers only inside the range it was filled for and
// only until it expires, and an event removed from it is not answered again.

namespace {

Date hour(double hours)
{
    return Date::fromTimeIntervalSinceReferenceDate(hours * 3600);
}

CalendarEvent makeEvent(const QString &title, double startHour, double hours = 1)
{
    CalendarEvent made;
    made.title = title;
    made.startTime = hour(startHour);
    made.endTime = hour(startHour + hours);
    return made;
}

using RecordBuilders::titles;

} // namespace

class tst_CalendarRangeCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coversOnlyItsRangeUntilItExpires_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("now");
        QTest::addColumn<bool>("covers");
        QTest::newRow("inside") << 24.0 << 48.0 << 1.0 << true;
        QTest::newRow("the whole range") << 0.0 << 168.0 << 1.0 << true;
        QTest::newRow("starts before") << -1.0 << 48.0 << 1.0 << false;
        QTest::newRow("ends after") << 24.0 << 169.0 << 1.0 << false;
        // The fill happens at hour 1, so this is 301 seconds later, one more than the lifetime.
        QTest::newRow("expired") << 24.0 << 48.0 << 1.0 + 301.0 / 3600 << false;
    }

    void coversOnlyItsRangeUntilItExpires()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, now);
        QFETCH(bool, covers);
        CalendarRangeCache cache(300);
        // An empty cache covers nothing, so this must hold even for the rows that are covered once
        // it is filled.
        QVERIFY(!cache.covers(hour(from), hour(to), hour(now)));
        cache.fill({makeEvent("One", 30)}, {hour(0), hour(168)}, hour(1));
        QCOMPARE(cache.covers(hour(from), hour(to), hour(now)), covers);
        cache.clear();
        QVERIFY(!cache.covers(hour(from), hour(to), hour(now)));
        QVERIFY(!cache.expirationDate());
    }

    void answersWhatTouchesTheRangeByStart()
    {
        CalendarRangeCache cache(300);
        CalendarEvent removed = makeEvent("Removed", 30);
        // Asked for hours 24 to 48, the event from 22 to 26 overlaps and counts, while the one
        // from 23 to 24 only meets the edge and is left out.
        cache.fill({makeEvent("Later", 40), makeEvent("Across the start", 22, 4), removed,
                       makeEvent("Before", 10), makeEvent("Ends at from", 23, 1)},
            {hour(0), hour(168)}, hour(1));
        cache.remove(removed.id);
        QCOMPARE(titles(cache.answer(hour(24), hour(48))),
            (QStringList {"Across the start", "Later"}));
        // Five went in and one was removed; answering filters the events but drops none of them.
        QCOMPARE(cache.events().size(), 4);
    }
};

QTEST_GUILESS_MAIN(tst_CalendarRangeCache)
#include "tst_CalendarRangeCache.moc"

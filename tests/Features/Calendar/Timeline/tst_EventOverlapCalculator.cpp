/*
 * Checks how overlapping events are spread over side-by-side columns, where each event gets a
 * column and the number of columns it shares. Small hand-made days fix the rules for ties,
 * touching events and zero length. A generated day of 400 events then compares the calculator with
 * a plain step-by-step version written out in the test. Results are looked up by event id, so the
 * expected values follow input order and not the order in which events are placed.
 */
#include "Features/Calendar/Timeline/EventOverlapCalculator.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <QTimeZone>

namespace {

// "09:00-10:00" on a fixed day, in UTC; the calculator only compares instants.
CalendarEvent timed(const QString &span, const QString &title)
{
    // The id is left as the constructor sets it. layout() relies on these ids being distinct,
    // since it expects as many entries as events.
    const QStringList parts = span.split(QLatin1Char('-'));
    const auto at = [](const QString &time) {
        return TestDates::at(QStringLiteral("2025-03-04 ") + time, QTimeZone::utc());
    };
    CalendarEvent event;
    event.title = title;
    event.startTime = at(parts.at(0));
    event.endTime = at(parts.at(1));
    return event;
}

} // namespace

class tst_EventOverlapCalculator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the events in input order ("A 09:00-10:00"), and per event "column/total".
    void layout_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one event") << QStringList{"A 09:00-10:00"} << QStringList{"0/1"};
        // An end is exclusive: B starts at the very moment A stops, so they share no time and each
        // has the full width.
        QTest::newRow("touching events are two clusters")
            << QStringList{"A 09:00-10:00", "B 10:00-11:00"} << QStringList{"0/1", "0/1"};
        QTest::newRow("same start keeps input order")
            << QStringList{"A 09:00-10:00", "B 09:00-11:00"} << QStringList{"0/2", "1/2"};
        QTest::newRow("same start reversed swaps columns")
            << QStringList{"B 09:00-11:00", "A 09:00-10:00"} << QStringList{"0/2", "1/2"};
        // At 10:15 A has ended, so C takes its column 0 while B still holds column 1. The count
        // stays at 2 because no more than two events run at once.
        QTest::newRow("chain reuses the freed column")
            << QStringList{"A 09:00-10:00", "B 09:30-10:30", "C 10:15-11:00"}
            << QStringList{"0/2", "1/2", "0/2"};
        // A ends before the third column is needed and keeps 2. When D arrives at 10:45, B and C
        // are still running, so those three are raised to 3.
        QTest::newRow("counts differ inside one cluster")
            << QStringList{"A 09:00-10:00", "B 09:30-11:00", "C 10:30-12:00", "D 10:45-11:30"}
            << QStringList{"0/2", "1/3", "0/3", "2/3"};
        QTest::newRow("three mutually overlapping")
            << QStringList{"A 09:00-12:00", "B 10:00-11:00", "C 10:30-11:30"}
            << QStringList{"0/3", "1/3", "2/3"};
        QTest::newRow("zero length alone") << QStringList{"A 09:00-09:00"} << QStringList{"0/1"};
        QTest::newRow("two zero length at one instant")
            << QStringList{"A 09:00-09:00", "B 09:00-09:00"} << QStringList{"0/1", "0/1"};
        // The cluster of A ends at 09:00, and B does not start before that, so B opens a new one.
        // In the reverse order below, the cluster lasts until 10:00 and A is placed inside it in
        // column 1.
        QTest::newRow("zero length before a same-start event")
            << QStringList{"A 09:00-09:00", "B 09:00-10:00"} << QStringList{"0/1", "0/1"};
        QTest::newRow("zero length after a same-start event")
            << QStringList{"B 09:00-10:00", "A 09:00-09:00"} << QStringList{"0/2", "1/2"};
        // Expected values follow the input, so C comes first here although it is placed last, in
        // the column freed by A.
        QTest::newRow("input order does not matter across starts")
            << QStringList{"C 10:15-11:00", "A 09:00-10:00", "B 09:30-10:30"}
            << QStringList{"0/2", "0/2", "1/2"};
        // B has ended by 09:30 and keeps 2, while the long event A is raised to 3 once C and D run
        // beside it.
        QTest::newRow("event grid example")
            << QStringList{"A 09:00-11:00", "B 09:00-09:30", "C 09:45-10:30", "D 09:50-10:00"}
            << QStringList{"0/3", "1/2", "1/3", "2/3"};
        QTest::newRow("a second cluster starts counting again")
            << QStringList{"A 09:00-10:00", "B 09:00-10:00", "C 13:00-14:00"}
            << QStringList{"0/2", "1/2", "0/1"};
    }

    void layout()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, expected);
        QList<CalendarEvent> input;
        // The first field is the title and the rest is the span: "A 09:00-10:00" gives "A" and
        // "09:00-10:00".
        for (const QString &line : events)
            input.append(timed(line.section(QLatin1Char(' '), 1), line.section(QLatin1Char(' '), 0, 0)));
        const auto result = EventOverlapCalculator::calculate(input);
        QCOMPARE(result.size(), input.size());
        for (qsizetype i = 0; i < input.size(); ++i) {
            QVERIFY2(result.contains(input[i].id), qPrintable(input[i].title));
            const auto info = result.value(input[i].id);
            QCOMPARE(QStringLiteral("%1/%2").arg(info.column).arg(info.totalColumns), expected[i]);
            // Columns count from 0, so an event's column must stay below its total, or it would be
            // drawn outside the shared width.
            QVERIFY(info.column < info.totalColumns);
        }
    }

    void emptyInputGivesEmptyResult()
    {
        QVERIFY(EventOverlapCalculator::calculate({}).isEmpty());
    }

    // Two records with one id: the entry is the one written last, by the later running event.
    void sharedIdKeepsTheLastWrittenEntry()
    {
        CalendarEvent a = timed(QStringLiteral("09:00-10:00"), QStringLiteral("A"));
        CalendarEvent b = timed(QStringLiteral("09:30-11:00"), QStringLiteral("B"));
        CalendarEvent copy = timed(QStringLiteral("09:45-10:15"), QStringLiteral("A again"));
        copy.id = a.id;
        const auto result = EventOverlapCalculator::calculate({a, b, copy});
        // Three events but two ids, so two entries: the records with the same id overwrite each
        // other.
        QCOMPARE(result.size(), 2);
        // The copy takes column 2 of 3 and outlasts A, so its entry stands.
        QCOMPARE(result.value(a.id).column, 2);
        QCOMPARE(result.value(a.id).totalColumns, 3);
        // Two copies in different clusters: the later cluster's entry stands.
        CalendarEvent early = timed(QStringLiteral("08:00-08:30"), QStringLiteral("E"));
        CalendarEvent other = timed(QStringLiteral("08:00-08:30"), QStringLiteral("O"));
        CalendarEvent late = timed(QStringLiteral("12:00-13:00"), QStringLiteral("E late"));
        late.id = other.id;
        const auto split = EventOverlapCalculator::calculate({early, other, late});
        // "O" first gets column 1 of 2 beside "E". The late event with its id is alone in its
        // cluster and replaces that by column 0 of 1, while "E" keeps its 2.
        QCOMPARE(split.value(other.id).column, 0);
        QCOMPARE(split.value(other.id).totalColumns, 1);
        QCOMPARE(split.value(early.id).totalColumns, 2);
    }

    // Many events on one day: every column is below its count and no two running events of
    // one column overlap, checked against a direct walk of the definition.
    void largeDayAgreesWithTheDirectWalk()
    {
        QList<CalendarEvent> input;
        // A fixed seed makes the same 400 events on every run, so a failure can be repeated. The
        // unsigned arithmetic wraps by definition, and the shift drops the low bits, which vary
        // least in such a generator.
        quint32 seed = 7;
        const auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
        const Date day = Date::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(0, 0), QTimeZone::utc()));
        for (int i = 0; i < 400; ++i) {
            CalendarEvent event;
            // There are 96 possible starts, 00:00 to 23:45, for 400 events, so many share a start
            // and the order of ties is tested too. Lengths run from 0 to 179 minutes, so zero
            // length can occur and late events may pass midnight.
            const int start = int(next() % (24 * 4)) * 15;
            event.startTime = day.addingTimeInterval(start * 60.0);
            event.endTime = event.startTime.addingTimeInterval(double(next() % 180) * 60.0);
            input.append(event);
        }
        const auto fast = EventOverlapCalculator::calculate(input);

        // The definition, step by step.
        QList<qsizetype> order;
        for (qsizetype i = 0; i < input.size(); ++i)
            order.append(i);
        // The sort must be stable: events with equal starts keep their input order, and that order
        // decides their columns.
        std::stable_sort(order.begin(), order.end(),
            [&](qsizetype a, qsizetype b) { return input[a].startTime < input[b].startTime; });
        QHash<QUuid, EventOverlapCalculator::ColumnInfo> slow;
        QList<qsizetype> cluster;
        std::optional<Date> clusterEnd;
        QList<QList<qsizetype>> clusters;
        for (qsizetype index : order) {
            // The strict comparison puts an event that starts exactly at the cluster's end into a
            // new cluster. The end is the latest one so far, because an early long event can
            // outlast those after it: with 09:00-12:00 and 10:00-11:00, an event at 11:30 still
            // belongs.
            if (!clusterEnd || input[index].startTime < *clusterEnd) {
                cluster.append(index);
                clusterEnd = std::max(clusterEnd.value_or(input[index].endTime), input[index].endTime);
            } else {
                clusters.append(cluster);
                cluster = {index};
                clusterEnd = input[index].endTime;
            }
        }
        // The loop stores a cluster when the next one begins, so the last one has to be added
        // here.
        clusters.append(cluster);
        for (const auto &members : clusters) {
            // Pairs of input index and column for the events still running; the total is the
            // highest number running at once so far in this cluster and does not fall again.
            QList<std::pair<qsizetype, qint64>> active;
            qint64 total = 0;
            for (qsizetype index : members) {
                // Ended events leave before the new one is placed, and an end equal to the new
                // start counts as ended, so its column is free at once.
                active.removeIf([&](const auto &pair) {
                    return input[pair.first].endTime <= input[index].startTime;
                });
                QSet<qint64> held;
                for (const auto &pair : active)
                    held.insert(pair.second);
                qint64 column = 0;
                // Takes the lowest free column: with 0 and 2 held, the new event gets 1.
                while (held.contains(column))
                    ++column;
                active.append({index, column});
                total = std::max(total, qint64(active.size()));
                // Every running event is rewritten with the current total, while those already
                // ended keep the smaller one they had. With a shared id, the last write stands.
                for (const auto &pair : active)
                    slow.insert(input[pair.first].id, {pair.second, total});
            }
        }
        // Sizes are compared first because value() returns a default entry for a missing id
        // instead of failing.
        QCOMPARE(fast.size(), slow.size());
        for (auto it = slow.cbegin(); it != slow.cend(); ++it) {
            QCOMPARE(fast.value(it.key()).column, it.value().column);
            QCOMPARE(fast.value(it.key()).totalColumns, it.value().totalColumns);
        }
    }
};

TOVRELA_TEST_MAIN(tst_EventOverlapCalculator)
#include "tst_EventOverlapCalculator.moc"

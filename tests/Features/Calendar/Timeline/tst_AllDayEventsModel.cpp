/*
 * Checks that the model of all-day events updates in place when it is handed a whole new list.
 * Each case fills a model, changes at most one event, sets the list again and counts the signals
 * that the second call emits. The result is then compared row by row with a new model given the
 * same mode, days and events, so an update that signals correctly but leaves a stale layout fails
 * as well.
 */
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Calendar/Timeline/AllDayEventsModel.h"
#include "tests/support/TestDates.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// The end is the midnight after the last day: day 3 with days 3 runs from 3 March to 6 March and
// covers the 3rd, 4th and 5th.
CalendarEvent allDay(const QString &title, int day, int days = 1)
{
    CalendarEvent event;
    event.calendarId = QStringLiteral("local-offline-calendar");
    event.title = title;
    event.isAllDay = true;
    event.startTime = TestDates::local(2025, 3, day);
    event.endTime = TestDates::local(2025, 3, day + days);
    return event;
}

// Monday 3 to Sunday 9 March 2025.
QVariantList week()
{
    QVariantList days;
    for (int day = 3; day <= 9; ++day)
        days.append(QDateTime(QDate(2025, 3, day), QTime(0, 0)));
    return days;
}

} // namespace

class tst_AllDayEventsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One event renamed, added or deleted, or the same events again: that pill only, never a
    // reset, in both the week strip (packed) and the day bar.
    void oneChangeTouchesOnePill_data()
    {
        QTest::addColumn<bool>("packed");
        QTest::addColumn<QString>("change");
        // The three numbers count signals, not rows, expected from the second setEvents call.
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");

        for (const bool packed : {true, false}) {
            const char *mode = packed ? "strip" : "bar";
            QTest::addRow("%s: renamed", mode) << packed << "rename" << 1 << 0 << 0;
            QTest::addRow("%s: added", mode) << packed << "add" << 0 << 1 << 0;
            QTest::addRow("%s: deleted", mode) << packed << "delete" << 0 << 0 << 1;
            QTest::addRow("%s: the same again (a sync)", mode) << packed << "same" << 0 << 0 << 0;
        }
    }

    void oneChangeTouchesOnePill()
    {
        QFETCH(bool, packed);
        QFETCH(QString, change);
        QFETCH(int, changed);
        QFETCH(int, inserted);
        QFETCH(int, removed);

        AllDayEventsModel model;
        // Watches the model from before it is filled and reports broken row signals or indexes as
        // test failures.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPacked(packed);
        model.setDays(week());
        // Conference covers the 3rd to the 5th and so shares the 5th with Holiday, the event that
        // gets renamed or deleted. Birthday on the 7th stands apart and must not be touched.
        QList<CalendarEvent> events{allDay(QStringLiteral("Conference"), 3, 3),
            allDay(QStringLiteral("Holiday"), 5), allDay(QStringLiteral("Birthday"), 7)};
        model.setEvents(events);
        QCOMPARE(model.rowCount(), 3);

        if (change == QLatin1String("rename"))
            events[1].title = QStringLiteral("Day off");
        else if (change == QLatin1String("add"))
            events.append(allDay(QStringLiteral("Release"), 9));
        else if (change == QLatin1String("delete"))
            events.removeAt(1);

        // The spies start after the first fill, so its signals are not counted.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy rowsInserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy rowsRemoved(&model, &QAbstractItemModel::rowsRemoved);
        model.setEvents(events);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(dataChanged.count(), changed);
        QCOMPARE(rowsInserted.count(), inserted);
        QCOMPARE(rowsRemoved.count(), removed);

        // The same pills as a model made from scratch.
        AllDayEventsModel fresh;
        fresh.setPacked(packed);
        fresh.setDays(week());
        fresh.setEvents(events);
        QCOMPARE(model.rowCount(), fresh.rowCount());
        for (int row = 0; row < model.rowCount(); ++row) {
            // Besides the id and title, the day and row are compared, because a wrong place would
            // show only there.
            for (const int role : {int(AllDayEventsModel::EventIdRole), int(AllDayEventsModel::TitleRole),
                     int(AllDayEventsModel::DayIndexRole), int(AllDayEventsModel::RowRole)})
                QCOMPARE(model.data(model.index(row), role), fresh.data(fresh.index(row), role));
        }
    }
};

QTEST_GUILESS_MAIN(tst_AllDayEventsModel)
#include "tst_AllDayEventsModel.moc"

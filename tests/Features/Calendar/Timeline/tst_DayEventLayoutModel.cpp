#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Calendar/Timeline/DayEventLayoutModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Services/LocalStorage.h"
#include "tests/support/TestDates.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

Date at(int hour, int minute = 0, int day = 4)
{
    return TestDates::local(2025, 3, day, hour, minute);
}

CalendarEvent makeEvent(const QString &title, Date start, Date end)
{
    CalendarEvent result;
    result.calendarId = QStringLiteral("local-offline-calendar");
    result.title = title;
    result.startTime = start;
    result.endTime = end;
    return result;
}

// A day of separate hours (8:00 to 15:00, one event each) plus two overlapping ones at 17:00.
QList<CalendarEvent> busyDay()
{
    QList<CalendarEvent> events;
    for (int hour = 8; hour < 16; ++hour)
        events.append(makeEvent(QStringLiteral("Hour %1").arg(hour), at(hour), at(hour, 45)));
    events.append(makeEvent(QStringLiteral("Review"), at(17), at(18)));
    events.append(makeEvent(QStringLiteral("Call"), at(17, 30), at(18, 30)));
    return events;
}

qsizetype indexOf(const QList<CalendarEvent> &events, const QString &title)
{
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events.at(i).title == title)
            return i;
    }
    return -1;
}

// Every signal a view reacts to, recorded in order.
struct ModelSignals
{
    explicit ModelSignals(QAbstractItemModel *model)
        : reset(model, &QAbstractItemModel::modelReset)
        , inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , moved(model, &QAbstractItemModel::rowsMoved)
        , changed(model, &QAbstractItemModel::dataChanged)
    {
    }

    // The rows named by dataChanged, and whether each named every role or only the place.
    QList<int> changedRows() const
    {
        QList<int> rows;
        for (const QList<QVariant> &arguments : changed) {
            const auto first = arguments.at(0).value<QModelIndex>();
            const auto last = arguments.at(1).value<QModelIndex>();
            for (int row = first.row(); row <= last.row(); ++row)
                rows.append(row);
        }
        return rows;
    }

    QSignalSpy reset;
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy moved;
    QSignalSpy changed;
};

} // namespace

class tst_DayEventLayoutModel : public QObject
{
    Q_OBJECT

private:
    // The rows of a model built from scratch on `events`: what an updated model must equal.
    static QList<DayEventLayoutModel::Block> freshBlocks(const QList<CalendarEvent> &events)
    {
        DayEventLayoutModel fresh;
        fresh.setDate(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
        fresh.setAvailableWidth(140);
        fresh.setEvents(events);
        return fresh.blocks();
    }

    static void compareWithFresh(const DayEventLayoutModel &model, const QList<CalendarEvent> &events)
    {
        const auto expected = freshBlocks(events);
        const auto &actual = model.blocks();
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype row = 0; row < actual.size(); ++row) {
            QCOMPARE(actual[row].event, expected[row].event);
            QCOMPARE(actual[row].x, expected[row].x);
            QCOMPARE(actual[row].y, expected[row].y);
            QCOMPARE(actual[row].width, expected[row].width);
            QCOMPARE(actual[row].height, expected[row].height);
        }
    }

private Q_SLOTS:
    // Without lists of its own the model knows a block by the lists stored on disk.
    void aViewWithoutListsReadsTheStoredOnes()
    {
        const TaskList list = TaskList::create(QStringLiteral("Deep work"), std::nullopt,
            std::nullopt, QStringLiteral("#5FBF4E"), 0, std::nullopt, std::nullopt, true);
        LocalStorage().saveTaskLists({list});
        DayEventLayoutModel model;
        model.setDate(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
        model.setAvailableWidth(140);
        model.setEvents({makeEvent(QStringLiteral("Deep work"), at(9), at(11)),
            makeEvent(QStringLiteral("Lunch"), at(12), at(13))});
        QCOMPARE(model.blocks().size(), 2);
        QVERIFY(model.blocks()[0].isTaskBlock);
        QCOMPARE(model.blocks()[0].taskListId, std::optional<QUuid>(list.id));
        QVERIFY(!model.blocks()[1].isTaskBlock);
        LocalStorage().saveTaskLists({});
    }

    // One event changed, added, removed or moved away: the model reports exactly that row,
    // never a reset, and ends with the rows a fresh model would have.
    void oneChangeTouchesOneRow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<int>>("changedRows");

        // Row 2 is "Hour 10".
        QTest::newRow("moved a quarter hour later (a drag)") << "move" << 0 << 0 << QList<int>{2};
        QTest::newRow("bottom edge dragged (a resize)") << "resize" << 0 << 0 << QList<int>{2};
        QTest::newRow("renamed in an editor") << "rename" << 0 << 0 << QList<int>{2};
        QTest::newRow("a new event in a free hour") << "add" << 1 << 0 << QList<int>{};
        QTest::newRow("deleted") << "delete" << 0 << 1 << QList<int>{};
        QTest::newRow("moved to the next day") << "nextDay" << 0 << 1 << QList<int>{};
        QTest::newRow("the same events again (a sync)") << "same" << 0 << 0 << QList<int>{};
    }

    void oneChangeTouchesOneRow()
    {
        QFETCH(QString, change);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(QList<int>, changedRows);

        DayEventLayoutModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDate(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
        model.setAvailableWidth(140);
        QList<CalendarEvent> events = busyDay();
        model.setEvents(events);
        QCOMPARE(model.count(), 10);

        const qsizetype row = indexOf(events, QStringLiteral("Hour 10"));
        QCOMPARE(row, 2);
        if (change == QLatin1String("move")) {
            events[row].startTime = at(10, 15);
            events[row].endTime = at(11, 0);
        } else if (change == QLatin1String("resize")) {
            events[row].endTime = at(11, 0);
        } else if (change == QLatin1String("rename")) {
            events[row].title = QStringLiteral("Focus");
        } else if (change == QLatin1String("add")) {
            events.append(makeEvent(QStringLiteral("Lunch"), at(19), at(20)));
        } else if (change == QLatin1String("delete")) {
            events.removeAt(row);
        } else if (change == QLatin1String("nextDay")) {
            events[row].startTime = at(10, 0, 5);
            events[row].endTime = at(10, 45, 5);
        }

        ModelSignals spy(&model);
        QSignalSpy counted(&model, &DayEventLayoutModel::countChanged);
        model.setEvents(events);
        QCOMPARE(spy.reset.count(), 0);
        QCOMPARE(spy.inserted.count(), inserted);
        QCOMPARE(spy.removed.count(), removed);
        QCOMPARE(spy.moved.count(), 0);
        QCOMPARE(spy.changedRows(), changedRows);
        // A changed event is a changed row: every role.
        for (const QList<QVariant> &arguments : std::as_const(spy.changed))
            QVERIFY(arguments.at(2).value<QList<int>>().isEmpty());
        QCOMPARE(counted.count(), inserted + removed > 0 ? 1 : 0);
        if (removed > 0)
            QCOMPARE(spy.removed.first().at(1).toInt(), 2);
        // A fresh model of the day leaves the event moved to the next day out as well.
        compareWithFresh(model, events);
    }

    // A move that makes two events overlap changes the moved row and the place of the one it
    // now shares the hour with; the other rows stay untouched.
    // Another day's events (another week shown): the rows of the events that went are handed
    // to those that came, so the views keep their delegates; only a surplus is added or removed.
    void otherEventsTakeOverTheRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::newRow("as many") << 10 << 0 << 0;
        QTest::newRow("more") << 12 << 2 << 0;
        QTest::newRow("fewer") << 7 << 0 << 3;
    }

    void otherEventsTakeOverTheRows()
    {
        QFETCH(int, count);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        DayEventLayoutModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDate(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
        model.setAvailableWidth(140);
        model.setEvents(busyDay());
        QList<CalendarEvent> others;
        for (int i = 0; i < count; ++i)
            others.append(makeEvent(QStringLiteral("Other %1").arg(i), at(6 + i), at(6 + i, 45)));
        ModelSignals spy(&model);
        model.setEvents(others);
        QCOMPARE(spy.reset.count(), 0);
        QCOMPARE(spy.moved.count(), 0);
        QCOMPARE(spy.inserted.count(), inserted);
        QCOMPARE(spy.removed.count(), removed);
        compareWithFresh(model, others);
    }

    void overlapChangesThePlaceOfTheNeighbour()
    {
        DayEventLayoutModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDate(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
        model.setAvailableWidth(140);
        QList<CalendarEvent> events = busyDay();
        model.setEvents(events);

        // "Hour 10" onto "Hour 11".
        events[2].startTime = at(11, 15);
        events[2].endTime = at(11, 45);
        ModelSignals spy(&model);
        model.setEvents(events);
        QCOMPARE(spy.reset.count(), 0);
        QCOMPARE(spy.inserted.count() + spy.removed.count(), 0);
        QCOMPARE(spy.changedRows(), (QList<int>{2, 3}));
        QVERIFY(spy.changed.at(0).at(2).value<QList<int>>().isEmpty());
        QVERIFY(spy.changed.at(1).at(2).value<QList<int>>().contains(DayEventLayoutModel::WidthRole));
        QCOMPARE(model.blocks().at(3).width, 70.0);
        compareWithFresh(model, events);

        // And back: both rows take the whole width again.
        events[2].startTime = at(10);
        events[2].endTime = at(10, 45);
        ModelSignals back(&model);
        model.setEvents(events);
        QCOMPARE(back.reset.count(), 0);
        QCOMPARE(back.changedRows(), (QList<int>{2, 3}));
        compareWithFresh(model, events);
    }

    // A new width or hour height changes places only: every row once, no reset, no new rows.
    void resizingTheColumnKeepsTheRows()
    {
        DayEventLayoutModel model;
        model.setDate(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
        model.setAvailableWidth(140);
        model.setEvents(busyDay());
        ModelSignals spy(&model);
        model.setAvailableWidth(200);
        model.setHourHeight(90);
        QCOMPARE(spy.reset.count(), 0);
        QCOMPARE(spy.inserted.count() + spy.removed.count() + spy.moved.count(), 0);
        QCOMPARE(spy.changed.count(), 20);
        for (const QList<QVariant> &arguments : std::as_const(spy.changed))
            QVERIFY(!arguments.at(2).value<QList<int>>().isEmpty());
        QCOMPARE(model.blocks().at(0).y, 8 * 90.0);
        QCOMPARE(model.blocks().at(8).width, 100.0);
    }

    // The lines a block draws follow the height it is drawn at: a taller hour height gives a
    // short event its time, its place and its rows, and tells the view with the place roles.
    void theLinesShownFollowTheDrawnHeight_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<double>("hourHeight");
        QTest::addColumn<bool>("time");
        QTest::addColumn<bool>("place");
        QTest::addColumn<bool>("statusRow");
        QTest::addColumn<bool>("taskRows");
        QTest::newRow("30 minutes at 60 points") << 30 << 60.0 << false << false << false << false;
        QTest::newRow("45 minutes at 60 points") << 45 << 60.0 << true << false << true << false;
        QTest::newRow("48 minutes at 60 points") << 48 << 60.0 << true << false << true << true;
        QTest::newRow("an hour at 60 points") << 60 << 60.0 << true << true << true << true;
        QTest::newRow("30 minutes at 120 points") << 30 << 120.0 << true << true << true << true;
    }

    void theLinesShownFollowTheDrawnHeight()
    {
        QFETCH(int, minutes);
        QFETCH(double, hourHeight);
        CalendarEvent event
            = makeEvent(QStringLiteral("Review"), at(9), at(9).addingTimeInterval(minutes * 60.0));
        event.location = QStringLiteral("Room 4");
        DayEventLayoutModel model;
        model.setDate(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
        model.setAvailableWidth(140);
        model.setEvents({event});
        ModelSignals spy(&model);
        model.setHourHeight(hourHeight);
        const QModelIndex row = model.index(0);
        QTEST(row.data(DayEventLayoutModel::ShowsTimeRangeRole).toBool(), "time");
        QTEST(row.data(DayEventLayoutModel::ShowsLocationRole).toBool(), "place");
        QTEST(row.data(DayEventLayoutModel::ShowsStatusRowRole).toBool(), "statusRow");
        QTEST(row.data(DayEventLayoutModel::ShowsTaskRowsRole).toBool(), "taskRows");
        if (hourHeight != 60.0) {
            QCOMPARE(spy.changed.count(), 1);
            const auto roles = spy.changed.at(0).at(2).value<QList<int>>();
            for (int role : {int(DayEventLayoutModel::ShowsTimeRangeRole),
                     int(DayEventLayoutModel::ShowsLocationRole),
                     int(DayEventLayoutModel::ShowsStatusRowRole),
                     int(DayEventLayoutModel::ShowsTaskRowsRole)})
                QVERIFY(roles.contains(role));
        }
    }

    // Reordered input and occurrences sharing one id (a recurring event's instances): rows
    // move instead of being made again, and end in the fresh model's order.
    void reorderedAndRepeatedIdsPairUp()
    {
        DayEventLayoutModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDate(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
        model.setAvailableWidth(140);
        QList<CalendarEvent> events = busyDay();
        CalendarEvent second = events[0];
        second.startTime = at(20);
        second.endTime = at(21);
        events.append(second);
        model.setEvents(events);
        QCOMPARE(model.count(), 11);

        std::reverse(events.begin(), events.end());
        events.removeAt(5);
        ModelSignals spy(&model);
        model.setEvents(events);
        QCOMPARE(spy.reset.count(), 0);
        QCOMPARE(spy.inserted.count(), 0);
        QCOMPARE(spy.removed.count(), 1);
        QVERIFY(spy.moved.count() > 0);
        compareWithFresh(model, events);
    }
};

QTEST_GUILESS_MAIN(tst_DayEventLayoutModel)
#include "tst_DayEventLayoutModel.moc"

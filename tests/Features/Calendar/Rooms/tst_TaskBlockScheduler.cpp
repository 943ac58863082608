/*
 * Builds a task block in an offline calendar and compares the rows the scheduler gives for it with
 * the live task store, the stored list and the completion tracker. For each test, init stores one
 * list with two tasks, loads it into a live store, hands that store to a calendar view model and
 * creates a two-hour block through the view model's scheduler. The row helpers read the shared
 * block variant, so a test that moves the block or replaces the view model must assign block again
 * before it compares rows. Time comes from a manual clock, so the completion delay passes by
 * advancing it, not by waiting.
 */
#include "Features/Calendar/Model/CalendarEventGadget.h"
#include "Features/Calendar/Rooms/TaskBlockScheduler.h"
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskStore.h"
#include "Models/JSONCoding.h"
#include "Services/AppUndoManager.h"
#include "Services/TaskCompletionTracker.h"
#include "Utilities/Clock.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/OfflineCalendarFixture.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QtTest>

using namespace TaskStoreFixture;

// Time blocking end to end: a block made in the calendar is filled from its list's one live
// model, and a task changed inside the block is changed in that model, in its file, in the
// completion log (once) and on the undo history.
class tst_TaskBlockScheduler : public QObject
{
    Q_OBJECT

    TaskList work;
    TaskItem report;
    TaskItem review;
    std::unique_ptr<TaskListsViewModel> lists;
    // Created on top of lists in init. The cleanup only clears this pointer after lists is gone
    // and does not delete it.
    TaskStore *store = nullptr;
    std::unique_ptr<OfflineCalendarFixture> calendar;
    std::unique_ptr<CalendarViewModel> viewModel;
    // Taken from viewModel, so it must be fetched again whenever viewModel is replaced, as the
    // restart test does.
    TaskBlockScheduler *scheduler = nullptr;
    // The block as its views hold it, a CalendarEventGadget.
    QVariant block;

    // Asks the scheduler afresh on each call, so the result follows the current block, list and
    // clock. The order of the rows is kept, which makes the comparisons check the packing order
    // too.
    QStringList rowTitles() const
    {
        QStringList titles;
        for (const QVariant &row : scheduler->tasksForBlock(block))
            titles.append(row.toMap().value(u"title"_qs).toString());
        return titles;
    }

    // Finds the first row with exactly this title. Without a match the map is empty, so a later
    // value() yields an empty string or false and the comparison fails instead of crashing.
    QVariantMap row(const QString &title) const
    {
        for (const QVariant &row : scheduler->tasksForBlock(block)) {
            if (row.toMap().value(u"title"_qs).toString() == title)
                return row.toMap();
        }
        return {};
    }

    // Reads the task back from storage instead of the live store, to prove that a change was
    // saved. It matches by id, so a renamed task is still found; a missing one comes back as a
    // default TaskItem.
    TaskItem stored(const TaskItem &task) const
    {
        for (const TaskItem &each : storedTasks(work.id)) {
            if (each.id == task.id)
                return each;
        }
        return {};
    }

    // Waits for the undo to finish, so the checks that follow see its result.
    void undo() { awaitTask(AppUndoManager::shared().undo()); }

private Q_SLOTS:
    void initTestCase() { startManualClock(); }

    void init()
    {
        resetStore();
        // The tracker is shared by the whole process and keeps its log in the settings. The key
        // has to go before the reload, or completions of an earlier test would count in the totals
        // below.
        QSettings().remove(TaskCompletionTracker::storageKey());
        TaskCompletionTracker::shared().reloadForTesting();
        work = list(u"Work"_qs, u"#5FBF4E"_qs);
        report = task(work, u"Write report"_qs, 0);
        // Puts the report ahead of the review in the block, so it is the task that remains when
        // there is room for only one.
        report.priority = TaskPriority::high;
        review = task(work, u"Review notes"_qs, 1);
        storeLists({work});
        storeTasks(work, {report, review});
        lists = std::make_unique<TaskListsViewModel>();
        store = new TaskStore(lists.get(), lists.get());
        // The lists and tasks were stored above because this load is what brings them into the
        // live model; the block can be filled only after it.
        QCoro::waitFor(lists->loadTaskLists());

        calendar = std::make_unique<OfflineCalendarFixture>();
        viewModel = calendar->makeViewModel({Qt::Monday, QTimeZone::utc()});
        viewModel->setTaskStore(store);
        scheduler = viewModel->taskBlocks();

        // A two-hour block today, made the way the timeline's drag makes it.
        CalendarEvent event;
        event.title = u"Work"_qs;
        // Each task takes an hour, so a block of two hours holds exactly the two tasks.
        event.startTime = Clock::now().addingTimeInterval(9 * 3600.0);
        event.endTime = event.startTime.addingTimeInterval(2 * 3600.0);
        QVERIFY(awaitTask(viewModel->taskBlocks()->createTaskBlockEvent(event, work.id)));
        // The block is taken from what the view model now shows, not from the local event, which
        // this function never marks as a task block.
        const QList<CalendarEvent> events = viewModel->eventsFor(event.startTime);
        QCOMPARE(events.size(), 1);
        block = CalendarEventGadget::toVariant(events.constFirst());
    }

    void cleanup()
    {
        // Taken down in the reverse order of init: the view model goes before the calendar fixture
        // that made it and before the lists behind the store it was given.
        scheduler = nullptr;
        viewModel.reset();
        calendar.reset();
        lists.reset();
        store = nullptr;
    }

    void blockIsFilledFromTheLiveList()
    {
        QCOMPARE(scheduler->blockListId(block), uuidText(work.id));
        // Most urgent first, each for its hour.
        QCOMPARE(rowTitles(), QStringList({u"Write report"_qs, u"Review notes"_qs}));
        // A change made on the Task Lists screen shows in the block at once.
        TaskItem renamed = *store->task(work.id, review.id);
        renamed.title = u"Review the notes"_qs;
        // No reschedule is asked for between this update and the next comparison; the rows must
        // follow the live list by themselves.
        QVERIFY(store->updateTask(renamed));
        QCOMPARE(rowTitles(), QStringList({u"Write report"_qs, u"Review the notes"_qs}));
    }

    void completingInTheBlockCompletesInTheList()
    {
        const QString listId = uuidText(work.id);
        const QString taskId = uuidText(review.id);
        // One call moves the status one step: pending to in progress, in progress to completed,
        // and completed back to pending. Two calls therefore complete this task.
        QVERIFY(scheduler->cycleTaskStatus(listId, taskId));
        QCOMPARE(row(u"Review notes"_qs).value(u"status"_qs).toString(), u"In Progress"_qs);
        QVERIFY(scheduler->cycleTaskStatus(listId, taskId));

        // The live list, its file and the completion log agree; the log has it once.
        QCOMPARE(store->task(work.id, review.id)->status, TaskStatus::completed);
        QCOMPARE(stored(review).status, TaskStatus::completed);
        // The status is stored twice, as the enum and as the text of a property, and both must
        // change together.
        QCOMPARE(stored(review).properties.value(u"Status"_qs).displayValue(), u"Completed"_qs);
        QCOMPARE(TaskCompletionTracker::shared().totalCompletedToday(), 1);
        QVERIFY(row(u"Review notes"_qs).value(u"justCompleted"_qs).toBool());

        // Shown as done for three seconds, then it leaves the block.
        Clock::advance(TaskBlockScheduler::completionDelaySeconds);
        // Advancing by exactly the delay is enough for the row to go; no extra second is needed.
        QCOMPARE(rowTitles(), QStringList({u"Write report"_qs}));

        // Undo brings it back as it was before the click, in the list, the file and the block.
        undo();
        // Each click is its own undo step, so one undo leads back to in progress and not to
        // pending.
        QCOMPARE(store->task(work.id, review.id)->status, TaskStatus::inProgress);
        QCOMPARE(stored(review).status, TaskStatus::inProgress);
        scheduler->rescheduleAll();
        QCOMPARE(rowTitles(), QStringList({u"Write report"_qs, u"Review notes"_qs}));
        // The completion stays in today's total after the undo, so undoing does not take it out of
        // the log.
        QCOMPARE(TaskCompletionTracker::shared().totalCompletedToday(), 1);
    }

    void reopenedWithinTheDelayStays()
    {
        const QString listId = uuidText(work.id);
        const QString taskId = uuidText(report.id);
        QVERIFY(scheduler->cycleTaskStatus(listId, taskId));
        QVERIFY(scheduler->cycleTaskStatus(listId, taskId)); // completed
        QVERIFY(scheduler->cycleTaskStatus(listId, taskId)); // pending again
        Clock::advance(TaskBlockScheduler::completionDelaySeconds);
        // The second call started the delay and the third reopened the task. When the delay runs
        // out, the row must stay because the task is no longer completed.
        QCOMPARE(rowTitles(), QStringList({u"Write report"_qs, u"Review notes"_qs}));
        QCOMPARE(row(u"Write report"_qs).value(u"status"_qs).toString(), u"Pending"_qs);
    }

    void deleteAddAndRenameGoThroughTheList()
    {
        const QString listId = uuidText(work.id);
        QVERIFY(scheduler->deleteTask(listId, uuidText(report.id)));
        // A deleted task is no longer found by its id, and after the undo below it is found under
        // that same id.
        QVERIFY(!store->task(work.id, report.id));
        QCOMPARE(rowTitles(), QStringList({u"Review notes"_qs}));
        undo();
        QVERIFY(store->task(work.id, report.id));
        QCOMPARE(stored(report).title, u"Write report"_qs);

        // A title of spaces alone is refused, for a new task here and for a rename below.
        QVERIFY(!scheduler->addTask(listId, u"   "_qs));
        QVERIFY(scheduler->addTask(listId, u"Plan the sprint"_qs));
        // Three are the restored report, the review and the new task; the refused blank title
        // added nothing.
        QCOMPARE(storedTasks(work.id).size(), 3);

        QVERIFY(!scheduler->renameTask(listId, uuidText(review.id), u"  "_qs));
        QVERIFY(scheduler->renameTask(listId, uuidText(review.id), u" Read notes "_qs));
        // The spaces around the new title were trimmed before it was stored.
        QCOMPARE(stored(review).title, u"Read notes"_qs);
    }

    void aMovedOrResizedBlockShowsTheTasksOfItsNewTimes_data()
    {
        QTest::addColumn<bool>("resize");
        // The block's new start, in hours after its old one, and its new length.
        QTest::addColumn<double>("startHours");
        QTest::addColumn<double>("lengthHours");
        QTest::addColumn<QStringList>("expected");
        const QStringList both {u"Write report"_qs, u"Review notes"_qs};
        // Moves keep the block's length, so both tasks still fit and only their times change. The
        // length of 2.0 serves here to work out the end.
        QTest::newRow("moved an hour later") << false << 1.0 << 2.0 << both;
        QTest::newRow("moved to the next day") << false << 24.0 << 2.0 << both;
        QTest::newRow("shortened to its first hour")
            << true << 0.0 << 1.0 << QStringList {u"Write report"_qs};
        // The block then runs from 30 to 90 minutes after the old start, which leaves room for one
        // task of an hour.
        QTest::newRow("half an hour later and an hour long")
            << true << 0.5 << 1.0 << QStringList {u"Write report"_qs};
    }

    void aMovedOrResizedBlockShowsTheTasksOfItsNewTimes()
    {
        QFETCH(bool, resize);
        QFETCH(double, startHours);
        QFETCH(double, lengthHours);
        QFETCH(QStringList, expected);
        // Kept with the old times, to ask later whether anything is still scheduled there.
        const QVariant originalBlock = block;
        const CalendarEvent original
            = *viewModel->findEvent(CalendarEventGadget::fromVariant(block)->id);
        // On the quarter-hour grid the moves and resizes keep to.
        QDateTime onGrid = original.startTime.toDateTime().toUTC();
        // Integer division rounds the minutes down to a quarter and the seconds are dropped:
        // 9:50:20 gives 50 / 15 * 15 = 45, so 9:45:00. The expected start can then be compared
        // exactly.
        onGrid.setTime(QTime(onGrid.time().hour(), onGrid.time().minute() / 15 * 15));
        const Date start = Date::fromDateTime(onGrid).addingTimeInterval(startHours * 3600);
        const Date end = start.addingTimeInterval(lengthHours * 3600);
        // The block as the view shows it at a start.
        const auto shownAt = [this](Date begin) {
            // Only an event that begins at exactly this time counts. If there is none, the result
            // is an invalid QVariant, which the isValid checks catch.
            for (const CalendarEvent &each : viewModel->eventsFor(begin)) {
                if (each.startTime == begin)
                    return CalendarEventGadget::toVariant(each);
            }
            return QVariant();
        };
        const auto firstRowStart = [this] {
            // value(0) on an empty list gives an invalid QVariant, so a block without rows fails
            // the comparison instead of reading out of bounds.
            return Date::fromDateTime(scheduler->tasksForBlock(block)
                                          .value(0)
                                          .toMap()
                                          .value(u"startTime"_qs)
                                          .toDateTime());
        };

        if (resize)
            QVERIFY(awaitTask(viewModel->resizeEvent(original, start, end)));
        else
            QVERIFY(awaitTask(viewModel->moveEvent(original, start)));
        block = shownAt(start);
        QVERIFY(block.isValid());
        QCOMPARE(rowTitles(), expected);
        QCOMPARE(firstRowStart(), start);
        // Nothing of it stays where it was.
        if (startHours >= 24)
            QVERIFY(scheduler->tasksForBlock(originalBlock).isEmpty());

        undo();
        // The undo must restore the exact old start, which may lie off the quarter-hour grid, so
        // the block is looked up by the original time and not by the rounded one.
        block = shownAt(original.startTime);
        QVERIFY(block.isValid());
        QCOMPARE(rowTitles(), QStringList({u"Write report"_qs, u"Review notes"_qs}));
        QCOMPARE(firstRowStart(), original.startTime);

        awaitTask(AppUndoManager::shared().redo());
        block = shownAt(start);
        QCOMPARE(rowTitles(), expected);
        QCOMPARE(firstRowStart(), start);
    }

    void blocksOfEveryShownWeekAreFilledAfterARestart()
    {
        // A block next week, stored before this start of the program.
        CalendarEvent later;
        later.title = u"Work"_qs;
        // The same time of day as the block from init, seven days on. At one hour long it has room
        // for the report only, which tells its rows from those of this week's block.
        later.startTime = Clock::now().addingTimeInterval(7 * 86400.0 + 9 * 3600.0);
        later.endTime = later.startTime.addingTimeInterval(3600.0);
        // The link to the list is set by hand because the event goes straight into the offline
        // calendar, without the scheduler.
        later.markAsTaskBlock(work.id);
        awaitTask(calendar->offline.createLocalEvent(later));

        // A new view model over the same calendar stands for the restart. The task store lives on,
        // but it has to be handed over again and the scheduler fetched anew.
        viewModel = calendar->makeViewModel({Qt::Monday, QTimeZone::utc()});
        viewModel->setTaskStore(store);
        scheduler = viewModel->taskBlocks();
        scheduler->loadScheduledTasks();
        viewModel->nextWeek();
        // The week's events may arrive after nextWeek returns, so this polls until the block is
        // there.
        QTRY_COMPARE(viewModel->eventsFor(later.startTime).size(), 1);
        block = CalendarEventGadget::toVariant(viewModel->eventsFor(later.startTime).constFirst());
        QCOMPARE(rowTitles(), QStringList({u"Write report"_qs}));

        // Back to this week: its block is packed as well.
        viewModel->previousWeek();
        const Date today = Clock::now().addingTimeInterval(9 * 3600.0);
        QTRY_VERIFY(!viewModel->eventsFor(today).isEmpty());
        block = CalendarEventGadget::toVariant(viewModel->eventsFor(today).constFirst());
        QCOMPARE(rowTitles(), QStringList({u"Write report"_qs, u"Review notes"_qs}));
    }

    void onlyTheUsersOwnEventsAreBlocks()
    {
        // A copy that differs from the real block only in its calendar, so the calendar alone
        // decides that it has no list and no rows.
        CalendarEvent invitation = *CalendarEventGadget::fromVariant(block);
        invitation.calendarId = u"team@group.calendar.google.com"_qs;
        QVERIFY(!viewModel->isOwnEvent(invitation));
        QCOMPARE(scheduler->blockListId(CalendarEventGadget::toVariant(invitation)), QString());
        QVERIFY(scheduler->tasksForBlock(CalendarEventGadget::toVariant(invitation)).isEmpty());
    }

    void rowLooks_data()
    {
        QTest::addColumn<QString>("priority");
        QTest::addColumn<bool>("important");
        QTest::addColumn<QString>("level");
        // Importance raises the level shown: low becomes high and high becomes urgent. Medium
        // without importance gives an empty level, which means no dot.
        QTest::newRow("important low shows high") << u"Low"_qs << true << u"High"_qs;
        QTest::newRow("important high shows urgent") << u"High"_qs << true << u"Urgent"_qs;
        QTest::newRow("medium shows no dot") << u"Medium"_qs << false << QString();
        QTest::newRow("urgent") << u"Urgent"_qs << false << u"Urgent"_qs;
    }

    void rowLooks()
    {
        QFETCH(QString, priority);
        QFETCH(bool, important);
        QFETCH(QString, level);
        QCOMPARE(TaskBlockScheduler::rowPriorityLevel(priority, important), level);
    }
};

TOVRELA_TEST_MAIN(tst_TaskBlockScheduler)
#include "tst_TaskBlockScheduler.moc"

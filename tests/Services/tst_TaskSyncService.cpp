/*
 * Checks what follows when a changed task is sent through the shared TaskSyncService: the task is
 * saved, a completion may be logged, and an event goes out. Each test sends with updateTask and
 * then looks at some of these results in the store, the completion count, the signal or a
 * subscriber. The service and the completion tracker are shared by all tests in the process, so
 * init() resets the store and the tracker before each one.
 */
#include "Services/LocalStorage.h"
#include "Services/TaskCompletionTracker.h"
#include "Services/TaskSyncService.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>
#include <QSignalSpy>

using namespace TaskStoreFixture;
using Source = TaskSyncService::UpdateSource;
using Action = TaskSyncService::UpdateAction;

namespace {

TaskSyncService &bus()
{
    return TaskSyncService::shared();
}

int completionsToday()
{
    return TaskCompletionTracker::shared().totalCompletedToday();
}

} // namespace

class tst_TaskSyncService : public QObject
{
    Q_OBJECT

    TaskList home;
    QStringList console;

private Q_SLOTS:
    void initTestCase()
    {
        // Time moves only when a test advances it, so time stamps can be compared for equality.
        startManualClock();
        Console::setSink([this](const QString &line) { console << line; });
    }

    void init()
    {
        resetStore();
        // The saved counts are removed before the reload. The other way round, the tracker would
        // read the old ones back in.
        QSettings().remove(TaskCompletionTracker::storageKey());
        TaskCompletionTracker::shared().reloadForTesting();
        home = list("Home");
        storeLists({home});
        // Done last, so lines written during the set-up do not reach a test that compares the
        // whole console.
        console.clear();
    }

    void untitledTasksAreRefused()
    {
        // Completed and sent as a status change, this task would count if it had a title. A count
        // of zero thus shows that the refusal comes before logging.
        TaskItem item = task(home, "", 0);
        item.status = TaskStatus::completed;
        QSignalSpy sent(&bus(), &TaskSyncService::taskUpdated);
        bus().updateTask(item, Source::calendar, Action::statusChanged);
        QCOMPARE(
            console, QStringList {"⚠️ TaskSyncService: Cannot update task with empty title"});
        QCOMPARE(sent.count(), 0);
        QVERIFY(!taskFileExists(home.id));
        QCOMPARE(completionsToday(), 0);
    }

    void theEventCarriesTheSavedCopy()
    {
        TaskItem item = task(home, "Water plants", 0);
        item.status = TaskStatus::inProgress;
        item.dueDate = Clock::now().addingTimeInterval(3600);
        // Without this step, a time stamp kept from the item could equal the current time and pass
        // for a new one.
        Clock::advance(120);
        QSignalSpy sent(&bus(), &TaskSyncService::taskUpdated);
        bus().updateTask(item, Source::calendar, Action::updated);
        // The signal has already been emitted when updateTask returns, unlike delivery to
        // subscribers.
        QCOMPARE(sent.count(), 1);
        const auto event = sent[0][0].value<TaskSyncService::TaskUpdateEvent>();
        QCOMPARE(event.source, Source::calendar);
        QCOMPARE(event.action, Action::updated);
        QCOMPARE(event.task.updatedAt, Clock::now());
        // The task's plain fields are also written into its properties under their display names,
        // here "In Progress" for inProgress.
        QCOMPARE(event.task.properties.value("Status"), PropertyValue::select("In Progress"));
        QCOMPARE(event.task.properties.value("Priority"), PropertyValue::select("Medium"));
        QCOMPARE(event.task.properties.value("Due Date"), PropertyValue::date(*item.dueDate));
        // Event and store must hold the same task, including the new time stamp and properties.
        QCOMPARE(storedTasks(home.id), QList<TaskItem> {event.task});
    }

    // One completion per change to "Completed", however often a completed task is sent.
    void completionsAreLoggedOncePerChange_data()
    {
        QTest::addColumn<QStringList>("sends"); // "<status>/<action>"
        QTest::addColumn<int>("logged");
        QTest::newRow("completed once") << QStringList {"Completed/statusChanged"} << 1;
        QTest::newRow("completed twice")
            << QStringList {"Completed/statusChanged", "Completed/statusChanged"} << 1;
        // The step back to Pending makes the second completion a new change, so it counts again.
        QTest::newRow("completed, reopened, completed") << QStringList {"Completed/statusChanged",
            "Pending/statusChanged", "Completed/statusChanged"}
                                                        << 2;
        // The action matters as well as the status: a completed task sent as a plain update is
        // saved but not counted.
        QTest::newRow("completed sent as an update") << QStringList {"Completed/updated"} << 0;
        QTest::newRow("other status") << QStringList {"Blocked/statusChanged"} << 0;
    }

    void completionsAreLoggedOncePerChange()
    {
        QFETCH(QStringList, sends);
        QFETCH(int, logged);
        TaskItem item = task(home, "Report", 0);
        // Stored beforehand, so the first send already changes a task that the store knows.
        storeTasks(home, {item});
        for (const QString &send : sends) {
            const QStringList parts = send.split(u'/');
            // The result is used without a check, so a row must name an existing raw value such as
            // "Completed".
            item.status = *fromRawValue<TaskStatus>(QStringView(parts[0]));
            // An action text other than "updated" is taken as statusChanged.
            bus().updateTask(item, Source::calendar,
                parts[1] == u"updated" ? Action::updated : Action::statusChanged);
        }
        QCOMPARE(completionsToday(), logged);
        QCOMPARE(storedTasks(home.id).first().status, item.status);
    }

    void taskOfAnUnknownListIsSavedButNotLogged()
    {
        // This list is never passed to storeLists. The task is still saved under the list's id and
        // announced, but its completion is not counted.
        const TaskList stray = list("Stray");
        TaskItem item = task(stray, "Lost", 0);
        item.status = TaskStatus::completed;
        QSignalSpy sent(&bus(), &TaskSyncService::taskUpdated);
        bus().updateTask(item, Source::calendar, Action::statusChanged);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(titles(storedTasks(stray.id)), QStringList {"Lost"});
        QCOMPARE(completionsToday(), 0);
    }

    void subscribersGetEventsOnALaterTurn()
    {
        QObject context;
        QList<TaskSyncService::TaskUpdateEvent> received;
        bus().subscribe(
            &context, [&](const TaskSyncService::TaskUpdateEvent &event) { received << event; });
        bus().updateTask(task(home, "First", 0), Source::external, Action::created);
        bus().updateTask(task(home, "Second", 1), Source::external, Action::created);
        // Nothing may arrive while the sender is still running. QTRY_COMPARE then runs the event
        // loop until both events are there, and they must keep the order of sending.
        QVERIFY(received.isEmpty());
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received[0].task.title, QString("First"));
        QCOMPARE(received[1].task.title, QString("Second"));
    }
};

TOVRELA_TEST_MAIN(tst_TaskSyncService)
#include "tst_TaskSyncService.moc"

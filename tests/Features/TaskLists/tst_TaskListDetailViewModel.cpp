/*
 * Takes the view model of one list through loading, creating, editing, moving and deleting tasks,
 * and through bus events, schema changes, ordering, filters and sub-lists. A test stores lists and
 * tasks, builds a view model that loads them, acts on it and compares the held rows, the stored
 * file and the names in the undo history, which have to agree. Store, history, bus and clock are
 * shared by the whole program, so init puts the store back to a single empty list. Bus events
 * arrive through the event loop, so tests that depend on them have to let it run before checking.
 */
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskUndoActions.h"
#include "Models/JSONCoding.h"
#include "Services/AppUndoManager.h"
#include "Services/DeletedTasksArchive.h"
#include "Services/TaskSyncService.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/Console.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>

using namespace TaskStoreFixture;

namespace {

// In seconds, because that is the unit addingTimeInterval takes.
constexpr double day = 86400;

// Undoing is a coroutine, so this blocks until it has finished and the caller can check rows and
// file on the next line.
void undo()
{
    QCoro::waitFor(AppUndoManager::shared().undo());
}

void redo()
{
    QCoro::waitFor(AppUndoManager::shared().redo());
}

// The oldest entry comes first, so last() is the step that the next undo takes back.
QStringList undoNames()
{
    return AppUndoManager::shared().undoStackNames();
}

// Counts archived tasks by reading the archive file itself. A file that cannot be opened counts as
// 0. Tests take the count before they act and compare the difference, so they do not depend on
// what is already there.
qsizetype archiveSize()
{
    QFile file(AppPaths::applicationSupportDirectory() + QStringLiteral("/")
        + DeletedTasksArchive::archiveFileName());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    JSONDecoder decoder;
    // The strategy has to be the one the archive is written with, so it is set before decoding.
    decoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
    return decoder.decode<DeletedTasksArchive::Archive>(file.readAll()).tasks.size();
}

QList<qint64> positions(const QList<TaskItem> &tasks)
{
    QList<qint64> result;
    for (const TaskItem &task : tasks)
        result << task.position;
    return result;
}

// With one-letter titles a whole order reads as one word, such as BCDA.
QString joined(const QList<TaskItem> &tasks)
{
    return titles(tasks).join(QString());
}

// The parsed id is taken without a check, so the text must be a valid id. The empty text that
// createTaskItem returns for a blank title must not be passed in.
QUuid idOf(const QString &text)
{
    return *uuidFromText(QStringView(text));
}

// "title|status|priority|important|due in days|created in days"; "-" for no due date.
TaskItem taskFromSpec(const TaskList &list, const QString &spec, qint64 position)
{
    const QStringList parts = spec.split(u'|');
    TaskItem item = task(list, parts[0], position);
    // Status and priority have to be exact raw values, such as In Progress, because the results
    // are dereferenced without a check.
    item.status = *fromRawValue<TaskStatus>(QStringView(parts[1]));
    item.priority = *fromRawValue<TaskPriority>(QStringView(parts[2]));
    item.isImportant = parts[3] == u"yes";
    // Both day counts are offsets from the clock's present time: 7 is due in a week, and a
    // creation value of -5 means five days ago.
    if (parts[4] != u"-")
        item.dueDate = Clock::now().addingTimeInterval(parts[4].toDouble() * day);
    item.createdAt = Clock::now().addingTimeInterval(parts[5].toDouble() * day);
    // The fields are not copied into the properties here. The view model does that when it loads
    // the task.
    return item;
}

using RecordBuilders::definition;

// "n:3", "b:true", "t:abc", "s:High", "d:2" (days from now), "-" for no value.
std::optional<PropertyValue> valueFromSpec(const QString &spec)
{
    if (spec == u"-")
        return std::nullopt;
    // Cuts off the kind letter and the colon, so n:3 leaves 3.
    const QString payload = spec.mid(2);
    switch (spec.at(0).unicode()) {
    case 'n': return PropertyValue::number(payload.toDouble());
    case 'b': return PropertyValue::boolean(payload == u"true");
    case 't': return PropertyValue::text(payload);
    case 's': return PropertyValue::select(payload);
    case 'd': return PropertyValue::date(Clock::now().addingTimeInterval(payload.toDouble() * day));
    }
    // An unknown letter gives no value, the same as a dash, so a mistyped spec behaves like a
    // missing property.
    return std::nullopt;
}

} // namespace

class tst_TaskListDetailViewModel : public QObject
{
    Q_OBJECT

    TaskList home;

    // A stored list with tasks titled A, B, C, ... at positions 0, 1, 2, ...
    TaskListDetailViewModel *withTasks(const QString &letters, QObject *owner)
    {
        QList<TaskItem> tasks;
        // The count before each append is the next position, so ABC gets 0, 1 and 2.
        for (const QChar letter : letters)
            tasks << task(home, letter, tasks.size());
        storeTasks(home, tasks);
        // With a null owner the caller has to free the result, which the tests do with a
        // QScopedPointer or a delete.
        return new TaskListDetailViewModel(home, owner);
    }

private Q_SLOTS:
    // Runs before the first init, so the list made there already gets its times from the manual
    // clock.
    void initTestCase() { startManualClock(); }

    // The store is reset before home is made and stored, so each test begins with one list that
    // has no tasks.
    void init()
    {
        resetStore();
        home = list("Home");
        storeLists({home});
    }

    // --- loading ------------------------------------------------------------------------------

    void loadOrdersByPositionAndSyncsProperties()
    {
        TaskItem late = task(home, "Late", 7);
        late.status = TaskStatus::blocked;
        TaskItem early = task(home, "Early", 2);
        // Stored with the later task first, so the order Early, Late can come only from the
        // positions 2 and 7.
        storeTasks(home, {late, early});
        TaskListDetailViewModel viewModel(home);
        QCOMPARE(titles(viewModel.taskItems()), (QStringList {"Early", "Late"}));
        QCOMPARE(viewModel.taskItems().last().properties.value("Status"),
            PropertyValue::select("Blocked"));
        // Loading adds the Status property to the held tasks but does not write it back, so the
        // file is still without it.
        QCOMPARE(storedTasks(home.id).first().properties.contains("Status"), false);
        QCOMPARE(viewModel.isLoading(), false);
    }

    // --- creation -----------------------------------------------------------------------------

    void createGoesAfterTheHighestPosition_data()
    {
        // A new task gets the highest held position plus one, or 0 in an empty list. Neither the
        // number of tasks nor the last stored position counts: 3 and 9 give 10, and 5 followed by
        // 1 gives 6.
        QTest::addColumn<QList<qint64>>("held");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("empty list") << QList<qint64> {} << qint64(0);
        QTest::newRow("3 and 9") << QList<qint64> {3, 9} << qint64(10);
        QTest::newRow("unordered") << QList<qint64> {5, 1} << qint64(6);
    }

    void createGoesAfterTheHighestPosition()
    {
        QFETCH(QList<qint64>, held);
        QFETCH(qint64, expected);
        QList<TaskItem> tasks;
        for (qint64 position : held)
            tasks << task(home, QString::number(position), position);
        storeTasks(home, tasks);
        TaskListDetailViewModel viewModel(home);
        // Spaces around a title are kept as typed. They go into the undo name too, which is why
        // that has three spaces after the colon.
        const QString id = viewModel.createTaskItem("  Buy milk ");
        const TaskItem created = *viewModel.taskItem(idOf(id));
        QCOMPARE(created.position, expected);
        QCOMPARE(created.title, QString("  Buy milk "));
        QCOMPARE(created.priority, TaskPriority::medium);
        QCOMPARE(created.status, TaskStatus::pending);
        QCOMPARE(created.properties.value("Status"), PropertyValue::select("Pending"));
        QCOMPARE(created.properties.value("Priority"), PropertyValue::select("Medium"));
        // A task without a due date has no such property at all, instead of one with an empty
        // value.
        QCOMPARE(created.properties.contains("Due Date"), false);
        QCOMPARE(viewModel.taskItems().last().id, created.id);
        QCOMPARE(storedTasks(home.id).last(), created);
        QCOMPARE(undoNames(), QStringList {"Create Task:   Buy milk "});
    }

    // Creating a task prints no tracing and no title unless the detail category is enabled.
    void creatingATaskIsQuiet()
    {
        QStringList lines;
        // The lambda refers to the local list of lines, so the sink is taken off again before the
        // list goes away.
        Console::setSink([&lines](const QString &line) { lines.append(line); });
        TaskListDetailViewModel viewModel(home);
        QVERIFY(!viewModel.createTaskItem("Call the lawyer").isEmpty());
        Console::setSink({});
        QVERIFY2(lines.filter("DEBUG").isEmpty() && lines.filter("lawyer").isEmpty(),
            qPrintable(lines.join(u'\n')));
    }

    // An untitled task could never be saved by later edits, so none is made.
    void blankTitlesMakeNoTask_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "  ";
        QTest::newRow("newline and tab") << "\n\t";
    }

    void blankTitlesMakeNoTask()
    {
        QFETCH(QString, title);
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("AB", nullptr));
        QCOMPARE(viewModel->createTaskItem(title), QString());
        // A task made at position 0 would push A and B to 1 and 2. The unchanged positions below
        // show that the title is refused before anything is shifted.
        QCOMPARE(viewModel->createTaskItemAtPosition(title, 0), QString());
        QCOMPARE(joined(viewModel->taskItems()), QString("AB"));
        QCOMPARE(joined(storedTasks(home.id)), QString("AB"));
        QCOMPARE(positions(storedTasks(home.id)), (QList<qint64> {0, 1}));
        QVERIFY(undoNames().isEmpty());
    }

    void createAtPositionShiftsLaterTasks_data()
    {
        // Tasks at or behind the wanted position move up by one: X at 2 pushes C to 3 and D to 4.
        // Position 9 pushes nothing and is kept as it is, not cut down to 4, so a gap remains.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<qint64>>("positions");
        QTest::newRow("middle") << 2 << "ABXCD" << QList<qint64> {0, 1, 2, 3, 4};
        QTest::newRow("front") << 0 << "XABCD" << QList<qint64> {0, 1, 2, 3, 4};
        QTest::newRow("beyond the end keeps its value")
            << 9 << "ABCDX" << QList<qint64> {0, 1, 2, 3, 9};
    }

    void createAtPositionShiftsLaterTasks()
    {
        QFETCH(int, position);
        QFETCH(QString, order);
        QFETCH(QList<qint64>, positions);
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("ABCD", nullptr));
        // Fails the test if the signals sent for the insertion do not fit the row count.
        QAbstractItemModelTester tester(viewModel->taskItemsModel());
        viewModel->createTaskItemAtPosition("X", position);
        QCOMPARE(joined(viewModel->taskItems()), order);
        // The fetched column hides the helper of the same name, so the helper needs the leading
        // colons.
        QCOMPARE(::positions(viewModel->taskItems()), positions);
        QList<TaskItem> stored = storedTasks(home.id);
        // The stored array need not be in position order. The positions differ from each other
        // here, so a plain sort gives one definite result.
        std::sort(stored.begin(), stored.end(),
            [](const TaskItem &a, const TaskItem &b) { return a.position < b.position; });
        QCOMPARE(joined(stored), order);
        QCOMPARE(undoNames(), QStringList {"Create Task: X"});
    }

    void creationUndoDeletesTheOrdinaryWay()
    {
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("AB", nullptr));
        const qsizetype archived = archiveSize();
        viewModel->createTaskItemAtPosition("X", 1);
        const TaskItem x = viewModel->taskItems().at(1);
        undo();
        QCOMPARE(joined(viewModel->taskItems()), QString("AB"));
        QCOMPARE(joined(storedTasks(home.id)), QString("AB"));
        // Undoing a creation archives the task like a deletion by hand, so the archive grows by
        // one.
        QCOMPARE(archiveSize(), archived + 1);
        redo();
        // Back where it was made, in the rows and in the file.
        QCOMPARE(joined(viewModel->taskItems()), QString("AXB"));
        // Equality with the copy taken before the undo means that redo brings back the same
        // record, id included, and does not make a new task with the same title.
        QCOMPARE(storedTasks(home.id).at(1), x);
        QCOMPARE(undoNames(), QStringList {"Create Task: X"});
        QVERIFY(!AppUndoManager::shared().canRedo());
    }

    // --- updates and the history --------------------------------------------------------------

    void repeatedUndoWalksBackThroughEditsOfOneTask()
    {
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("A", nullptr));
        TaskItem task = viewModel->taskItems().first();
        for (const char *title : {"Version 2", "Version 3", "Version 4"}) {
            task.title = title;
            // Each call becomes a step of its own. Edits of the same task are not merged, so three
            // edits need three undos.
            viewModel->updateTaskItem(task);
            // Gives the edits different times, as the manual clock does not move by itself.
            Clock::advance(1);
        }
        QCOMPARE(undoNames(),
            (QStringList {
                "Update Task: Version 2", "Update Task: Version 3", "Update Task: Version 4"}));

        const QStringList expectedBack {"Version 3", "Version 2", "A"};
        for (const QString &title : expectedBack) {
            undo();
            QCOMPARE(viewModel->taskItems().first().title, title);
            QCOMPARE(storedTasks(home.id).first().title, title);
        }
        QVERIFY(undoNames().isEmpty());
        // A new view model reads the file, so this shows that the first title was saved again and
        // not just put back in the rows.
        QCOMPARE(TaskListDetailViewModel(home).taskItems().first().title, QString("A"));

        for (const QString title : {"Version 2", "Version 3", "Version 4"}) {
            redo();
            QCOMPARE(viewModel->taskItems().first().title, title);
            QCOMPARE(storedTasks(home.id).first().title, title);
        }
        QCOMPARE(AppUndoManager::shared().canRedo(), false);
        // Redo puts each entry back on the undo stack, so the three edits can be undone once more.
        QCOMPARE(undoNames().size(), 3);
    }

    void updateSendsTheTaskThroughTheBus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("statusChanged");
        QTest::newRow("same status") << "Pending" << false;
        QTest::newRow("new status") << "Completed" << true;
    }

    void updateSendsTheTaskThroughTheBus()
    {
        QFETCH(QString, status);
        QFETCH(bool, statusChanged);
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("A", nullptr));
        QSignalSpy sent(&TaskSyncService::shared(), &TaskSyncService::taskUpdated);
        QVERIFY(viewModel->updateTaskFields(
            uuidText(viewModel->taskItems().first().id), {{"status", status}}));
        QCOMPARE(sent.count(), 1);
        const auto event = sent.first().first().value<TaskSyncService::TaskUpdateEvent>();
        // The source marks an edit made in a list. Lists ignore events with this source, as the
        // test of events from elsewhere shows.
        QCOMPARE(event.source, TaskSyncService::UpdateSource::taskList);
        // Other listeners can tell a new status from a plain edit. Setting Pending on a pending
        // task counts as a plain edit, but it is still sent and still gets an undo entry.
        QCOMPARE(event.action,
            statusChanged ? TaskSyncService::UpdateAction::statusChanged
                          : TaskSyncService::UpdateAction::updated);
        QCOMPARE(rawValue(storedTasks(home.id).first().status), status);
        QCOMPARE(
            storedTasks(home.id).first().properties.value("Status"), PropertyValue::select(status));
        QCOMPARE(undoNames(), QStringList {"Update Task: A"});
    }

    void emptiedTitleOnRenameKeepsThePreviousOne()
    {
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("A", nullptr));
        const QString id = uuidText(viewModel->taskItems().first().id);
        // A blank title is left out and the rest of the map is applied. That differs from a value
        // of the wrong kind, which makes the whole map fail.
        QVERIFY(viewModel->updateTaskFields(id, {{"title", "   "}, {"isImportant", true}}));
        QCOMPARE(viewModel->taskItems().first().title, QString("A"));
        const TaskItem stored = storedTasks(home.id).first();
        QCOMPARE(stored.title, QString("A"));
        QCOMPARE(stored.isImportant, true);
    }

    // Untitled tasks from older files cannot go through the bus, yet their edits are kept.
    void editsOfAnUntitledTaskReachTheFile()
    {
        storeTasks(home, {task(home, "", 0)});
        TaskListDetailViewModel viewModel(home);
        QVERIFY(viewModel.updateTaskFields(
            uuidText(viewModel.taskItems().first().id), {{"status", "Blocked"}}));
        // A second view model reads the file, so the status seen here was saved and is not just
        // the first one's held copy.
        QCOMPARE(TaskListDetailViewModel(home).taskItems().first().status, TaskStatus::blocked);
        QCOMPARE(undoNames(), QStringList {"Update Task: "});
    }

    void actionNamesAreTheTextAndTheTitle_data()
    {
        // The kind picks the register call in the switch of the test: 0 to 3 are actions on tasks,
        // 4 to 6 actions on lists.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("creation") << 0 << "Milk"
                                  << "Create Task: Milk";
        QTest::newRow("creation, no title") << 0 << ""
                                            << "Create Task: ";
        QTest::newRow("update names the new title") << 1 << "New"
                                                    << "Update Task: New";
        QTest::newRow("deletion") << 2 << "Old"
                                  << "Delete Task: Old";
        QTest::newRow("move") << 3 << "Up"
                              << "Move Task: Up";
        QTest::newRow("list creation") << 4 << "Work"
                                       << "Create List: Work";
        QTest::newRow("list update") << 5 << "Job"
                                     << "Update List: Job";
        QTest::newRow("list deletion") << 6 << "Gone"
                                       << "Delete List: Gone";
    }

    void actionNamesAreTheTextAndTheTitle()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, name);
        // The actions are registered directly and never run, so neither view model needs the item
        // or the list to be stored.
        TaskListDetailViewModel tasks(home);
        TaskListsViewModel lists;
        const TaskItem item = task(home, title, 0);
        const TaskList named = list(title);
        switch (kind) {
        case 0: TaskUndoActions::registerTaskCreation(item, &tasks); break;
        // The old task has another title, which must not appear, since an update is named after
        // the new version.
        case 1: TaskUndoActions::registerTaskUpdate(task(home, "Before", 0), item, &tasks); break;
        case 2: TaskUndoActions::registerTaskDeletion(item, &tasks); break;
        case 3: TaskUndoActions::registerTaskMove(item, 2, 5, &tasks); break;
        case 4: TaskUndoActions::registerTaskListCreation(named, &lists); break;
        case 5: TaskUndoActions::registerTaskListUpdate(list("Before"), named, &lists); break;
        case 6: TaskUndoActions::registerTaskListDeletion(named, {}, &lists); break;
        }
        // The comparison with a list of one name also shows that each register call adds exactly
        // one entry.
        QCOMPARE(undoNames(), QStringList {name});
    }

    void updateOfATaskNotHeldChangesNothing()
    {
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("A", nullptr));
        // The task belongs to this list but was never stored, so no row has its id. An update does
        // not add it.
        viewModel->updateTaskItem(task(home, "Stranger", 4));
        QCOMPARE(joined(storedTasks(home.id)), QString("A"));
        QVERIFY(undoNames().isEmpty());
        // Without an id the map cannot be matched to a task, so the call returns false.
        QVERIFY(!viewModel->updateTaskItem(QVariantMap {{"title", "no id"}}));
    }

    // --- deletion -----------------------------------------------------------------------------

    void deletionArchivesAndUndoPutsTheTaskBack()
    {
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("ABC", nullptr));
        const TaskItem a = viewModel->taskItems().first();
        // Selected first, to show that a deletion also takes the id out of the selection.
        viewModel->setSelectedItems({a.id});
        const qsizetype archived = archiveSize();
        viewModel->deleteTaskItem(a);
        QCOMPARE(joined(viewModel->taskItems()), QString("BC"));
        QCOMPARE(joined(storedTasks(home.id)), QString("BC"));
        QVERIFY(viewModel->selectedItems().isEmpty());
        QCOMPARE(archiveSize(), archived + 1);
        QCOMPARE(undoNames(), QStringList {"Delete Task: A"});

        undo();
        QCOMPARE(joined(viewModel->taskItems()), QString("ABC"));
        // The whole record is back in its old row, not just a task with the same title.
        QCOMPARE(viewModel->taskItems().first(), a);
        QCOMPARE(joined(storedTasks(home.id)), QString("ABC"));
        redo();
        QCOMPARE(joined(storedTasks(home.id)), QString("BC"));
        // Redo deletes and archives again, and undo did not take the first archive entry out, so
        // two have been added by now.
        QCOMPARE(archiveSize(), archived + 2);
    }

    void deletingWhatIsNowhereIsNotUndoable()
    {
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("A", nullptr));
        // This task is neither held nor stored, so there would be nothing to bring back and no
        // undo entry is made.
        viewModel->deleteTaskItem(task(home, "Ghost", 3));
        QVERIFY(undoNames().isEmpty());
        QCOMPARE(joined(storedTasks(home.id)), QString("A"));
    }

    void deleteSelectedItemsDeletesTheHeldOnes()
    {
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("AB", nullptr));
        const qsizetype archived = archiveSize();
        // The second id names no task. It is passed over without an undo entry, and the selection
        // is still empty at the end.
        viewModel->setSelectedItems({viewModel->taskItems().first().id, QUuid::createUuid()});
        viewModel->deleteSelectedItems();
        QCOMPARE(joined(storedTasks(home.id)), QString("B"));
        QCOMPARE(archiveSize(), archived + 1);
        QCOMPARE(undoNames(), QStringList {"Delete Task: A"});
        QVERIFY(viewModel->selectedItems().isEmpty());
    }

    void duplicateStoresAPendingCopyAfterItsSource()
    {
        // The source stands at 4, so the copy is expected at 5.
        TaskItem source = task(home, "Report", 4);
        source.status = TaskStatus::completed;
        source.isImportant = true;
        source.tags = {QUuid::createUuid()};
        // The property says Completed as well as the field, so the copy has to reset both to
        // Pending.
        source.properties.insert("Status", PropertyValue::select("Completed"));
        source.properties.insert("Pages", PropertyValue::number(3));
        storeTasks(home, {source});
        TaskListDetailViewModel viewModel(home);
        viewModel.duplicateTaskItem(uuidText(source.id));
        const TaskItem copy = viewModel.taskItems().last();
        QCOMPARE(copy.title, QString("Report (Copy)"));
        QCOMPARE(copy.status, TaskStatus::pending);
        QCOMPARE(copy.isImportant, false);
        // Tags and the list's own properties are carried over, while status and importance start
        // afresh.
        QCOMPARE(copy.tags, source.tags);
        QCOMPARE(copy.properties.value("Pages"), PropertyValue::number(3));
        QCOMPARE(copy.properties.value("Status"), PropertyValue::select("Pending"));
        QCOMPARE(copy.position, 5);
        QCOMPARE(storedTasks(home.id).last(), copy);
        QCOMPARE(undoNames(), QStringList {"Create Task: Report (Copy)"});
    }

    // --- moves --------------------------------------------------------------------------------

    void moveTaskItemLandsBeforeTheDestination_data()
    {
        // The destination is an insertion index counted before the task is taken out. A to 2 lands
        // between B and C and gives BACD, and 4 is the end of four rows. A task's own index and
        // the one right after it both leave the order as it is, so neither counts as a move.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("moved");
        QTest::newRow("A to 2") << 0 << 2 << "BACD" << true;
        QTest::newRow("D to 1") << 3 << 1 << "ADBC" << true;
        QTest::newRow("A to the end") << 0 << 4 << "BCDA" << true;
        QTest::newRow("A to its own index") << 0 << 0 << "ABCD" << false;
        QTest::newRow("A before B") << 0 << 1 << "ABCD" << false;
    }

    void moveTaskItemLandsBeforeTheDestination()
    {
        QFETCH(int, from);
        QFETCH(int, destination);
        QFETCH(QString, order);
        QFETCH(bool, moved);
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("ABCD", nullptr));
        QAbstractItemModelTester tester(viewModel->taskItemsModel());
        // The rows have to be reported as moved. A reset would give the right order too, but views
        // would lose their rows.
        QSignalSpy resets(viewModel->taskItemsModel(), &QAbstractItemModel::modelReset);
        const TaskItem task = viewModel->taskItems().at(from);
        QCOMPARE(viewModel->moveTaskItem(task, destination), moved);
        QCOMPARE(joined(viewModel->taskItems()), order);
        // Positions are renumbered along the new order, so the row values read 0 to 3 whether or
        // not something moved.
        QCOMPARE(positions(viewModel->taskItems()), (QList<qint64> {0, 1, 2, 3}));
        QList<TaskItem> stored = storedTasks(home.id);
        std::sort(stored.begin(), stored.end(),
            [](const TaskItem &a, const TaskItem &b) { return a.position < b.position; });
        QCOMPARE(joined(stored), order);
        QCOMPARE(resets.count(), 0);
        // A drop is undoable like every other change; a drop that moved nothing is not.
        QCOMPARE(undoNames(), moved ? QStringList {"Move Task: " + task.title} : QStringList {});
        // Without a move the history is empty, so there is nothing to undo below.
        if (!moved)
            return;
        undo();
        QCOMPARE(joined(viewModel->taskItems()), QString("ABCD"));
    }

    // The row's copy may be older than the held task; the held one is what moves.
    void moveTaskItemKeepsTheLatestVersion()
    {
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("AB", nullptr));
        const TaskItem stale = viewModel->taskItems().first();
        viewModel->updateTaskFields(uuidText(stale.id), {{"title", "A2"}});
        // The copy still has the title A, and moving that copy would take back the rename.
        viewModel->moveTaskItem(stale, 2);
        QCOMPARE(titles(viewModel->taskItems()), (QStringList {"B", "A2"}));
    }

    void moveTaskFromIndexNoOps_data()
    {
        // Here the second number is the row where the task ends up, not an insertion index. With
        // four rows 0 to 3 are valid, so 4 is out of range although moveTaskItem accepts it as the
        // end.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("same index") << 1 << 1;
        QTest::newRow("to past the end") << 0 << 4;
        QTest::newRow("from past the end") << 4 << 0;
        QTest::newRow("negative from") << -1 << 2;
        QTest::newRow("negative to") << 2 << -1;
    }

    void moveTaskFromIndexNoOps()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("ABCD", nullptr));
        QSignalSpy moves(viewModel->taskItemsModel(), &QAbstractItemModel::rowsMoved);
        viewModel->moveTaskFromIndex(from, to);
        QCOMPARE(joined(viewModel->taskItems()), QString("ABCD"));
        QCOMPARE(moves.count(), 0);
        QVERIFY(undoNames().isEmpty());
    }

    void moveTaskFromIndexIsUndoable()
    {
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("ABCD", nullptr));
        QAbstractItemModelTester tester(viewModel->taskItemsModel());
        QSignalSpy moves(viewModel->taskItemsModel(), &QAbstractItemModel::rowsMoved);
        // Row 3 is where A ends up. The same move through moveTaskItem needs the destination 4.
        viewModel->moveTaskFromIndex(0, 3);
        QCOMPARE(joined(viewModel->taskItems()), QString("BCDA"));
        QCOMPARE(undoNames(), QStringList {"Move Task: A"});
        undo();
        QCOMPARE(joined(viewModel->taskItems()), QString("ABCD"));
        // Read without sorting, so after the undo the stored array itself is in position order.
        QCOMPARE(positions(storedTasks(home.id)), (QList<qint64> {0, 1, 2, 3}));
        QVERIFY(undoNames().isEmpty());
        redo();
        QCOMPARE(joined(viewModel->taskItems()), QString("BCDA"));
        // The move, its undo and its redo each report one row move.
        QCOMPARE(moves.count(), 3);
    }

    // --- the bus ------------------------------------------------------------------------------

    void busEventsFromElsewhereReachTheList()
    {
        QScopedPointer<TaskListDetailViewModel> viewModel(withTasks("AC", nullptr));
        TaskSyncService &bus = TaskSyncService::shared();
        using Source = TaskSyncService::UpdateSource;
        using Action = TaskSyncService::UpdateAction;

        TaskItem a = viewModel->taskItems().first();
        a.status = TaskStatus::completed;
        // The bus delivers through the event loop. Right after this call the row still says
        // pending, and the QTRY_COMPARE below runs the loop until the change has arrived.
        bus.updateTask(a, Source::calendar, Action::statusChanged);
        QCOMPARE(viewModel->taskItems().first().status, TaskStatus::pending); // queued
        QTRY_COMPARE(viewModel->taskItems().first().status, TaskStatus::completed);

        TaskItem b = task(home, "B", 1);
        bus.updateTask(b, Source::calendar, Action::updated); // not held: not added
        TaskItem elsewhere = task(list("Other"), "Elsewhere", 0);
        // A creation is taken in only by the list the task belongs to, and this one has another
        // list's id.
        bus.updateTask(elsewhere, Source::calendar, Action::created);
        TaskItem own = viewModel->taskItems().last();
        own.title = "C from a list";
        // This task is held, but the source says that the edit came from a list, so the row keeps
        // its old title.
        bus.updateTask(own, Source::taskList, Action::updated);
        // Lets the three queued events arrive. Without it the next check would pass before they
        // had a chance to change the rows.
        QTest::qWait(0);
        QCOMPARE(joined(viewModel->taskItems()), QString("AC"));

        b.position = 0; // sorts in after A, which holds the same position
        bus.updateTask(b, Source::external, Action::created);
        // Sent twice on purpose: the second creation of an id already held must not add another
        // row. The later qWait gives that second event time to arrive before the rows are compared
        // again.
        bus.updateTask(b, Source::external, Action::created);
        QTRY_COMPARE(joined(viewModel->taskItems()), QString("ABC"));
        QTest::qWait(0);
        QCOMPARE(joined(viewModel->taskItems()), QString("ABC"));
        bus.updateTask(b, Source::external, Action::deleted);
        QTRY_COMPARE(joined(viewModel->taskItems()), QString("AC"));
    }

    // --- schema -------------------------------------------------------------------------------

    void removePropertyDropsTheValues_data()
    {
        QTest::addColumn<QString>("name"); // "" for an id that names no definition
        QTest::addColumn<bool>("definitionStays");
        QTest::newRow("user-defined") << "Pages" << false;
        QTest::newRow("system") << "Status" << true;
        QTest::newRow("unknown id") << "" << false;
    }

    void removePropertyDropsTheValues()
    {
        QFETCH(QString, name);
        QFETCH(bool, definitionStays);
        // Home has to be changed and stored before the view model is built from it, or the
        // property would be unknown to it.
        home.propertyDefinitions << definition("Pages", PropertyType::number);
        storeLists({home});
        TaskItem item = task(home, "A", 0);
        item.properties.insert("Pages", PropertyValue::number(4));
        storeTasks(home, {item});
        TaskListDetailViewModel viewModel(home);
        // Moves on from the time of storing, so the updatedAt compared below can come only from
        // the removal.
        Clock::advance(60);

        // The random id remains when no definition has the given name, which is the case for the
        // empty one.
        QUuid id = QUuid::createUuid();
        for (const PropertyDefinition &each : home.propertyDefinitions) {
            if (each.name == name)
                id = each.id;
        }
        viewModel.removeProperty(id);
        const TaskList stored = storedLists().first();
        // The list is stamped in each of the cases, even when the id matches no definition.
        QCOMPARE(stored.updatedAt, Clock::now());
        const bool listed
            = std::any_of(stored.propertyDefinitions.cbegin(), stored.propertyDefinitions.cend(),
                [&](const PropertyDefinition &each) { return each.name == name; });
        QCOMPARE(listed, name.isEmpty() ? false : definitionStays);
        const TaskItem storedTask = storedTasks(home.id).first();
        // A system property keeps its definition but loses its values, and a user-defined one
        // loses both. An unknown id leaves the values of Pages alone.
        if (name.isEmpty()) {
            QCOMPARE(storedTask.properties.contains("Pages"), true);
        } else {
            QCOMPARE(storedTask.properties.contains(name), false);
            QCOMPARE(viewModel.taskItems().first().properties.contains(name), false);
        }
    }

    void addPropertyAppendsToTheSchema()
    {
        TaskListDetailViewModel viewModel(home);
        QVERIFY(viewModel.addProperty(
            QVariantMap {{"id", uuidText(QUuid::createUuid())}, {"name", "Pages"},
                {"type", "Number"}, {"isRequired", false}, {"isSystem", false}, {"width", 120}}));
        QCOMPARE(storedLists().first().propertyDefinitions.last().name, QString("Pages"));
        // A name alone does not make a definition, so this map is refused.
        QVERIFY(!viewModel.addProperty(QVariantMap {{"name", "Broken"}}));
    }

    // --- filtering and ordering ---------------------------------------------------------------

    void smartOrder_data()
    {
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<QString>("order");
        // A is urgent. B is low but important, which puts it before C, a plain medium task. D is
        // urgent and important, yet it goes last because it is completed.
        QTest::newRow("rank, completion last") << QStringList {"D|Completed|Urgent|yes|-|0",
            "C|Pending|Medium|no|-|0", "B|Pending|Low|yes|-|0", "A|Pending|Urgent|no|-|0"}
                                               << "ABCD";
        // B is a day newer. If urgent ranked above an important high task B would lead, but with
        // equal ranks the older A comes first.
        QTest::newRow("important high equals urgent")
            << QStringList {"A|Pending|High|yes|-|0", "B|Pending|Urgent|no|-|1"} << "AB";
        // B is five days older, but having a due date counts before age, so A leads.
        QTest::newRow("due date before none")
            << QStringList {"B|Pending|Medium|no|-|-5", "A|Pending|Medium|no|7|0"} << "AB";
        QTest::newRow("earlier due date first")
            << QStringList {"B|Pending|Medium|no|9|-5", "A|Pending|Medium|no|2|0"} << "AB";
        QTest::newRow("same due date: older first")
            << QStringList {"B|Pending|Medium|no|3|0", "A|Pending|Medium|no|3|-1"} << "AB";
        QTest::newRow("no due dates: older first")
            << QStringList {"B|Pending|Medium|no|-|0", "A|Pending|Medium|no|-|-1"} << "AB";
        // Completion sends even an urgent task behind a low one, while cancelling does not.
        QTest::newRow("cancelled counts as open")
            << QStringList {"B|Completed|Urgent|no|-|0", "A|Cancelled|Low|no|-|0"} << "AB";
        // Priority and creation time are equal, and blocked against pending makes no difference,
        // so the positions decide.
        QTest::newRow("ties keep list order")
            << QStringList {"A|Pending|Medium|no|-|0", "B|Blocked|Medium|no|-|0"} << "AB";
    }

    void smartOrder()
    {
        QFETCH(QStringList, tasks);
        QFETCH(QString, order);
        QList<TaskItem> items;
        for (const QString &spec : tasks)
            items << taskFromSpec(home, spec, items.size());
        storeTasks(home, items);
        TaskListDetailViewModel viewModel(home);
        QCOMPARE(joined(viewModel.filteredTaskItems()), order);
    }

    void propertyOrder_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("values"); // for tasks A, B, C, ...
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QString>("order");
        const int number = int(PropertyType::number);
        const int checkbox = int(PropertyType::checkbox);
        const int text = int(PropertyType::text);
        const int select = int(PropertyType::select);
        const int date = int(PropertyType::date);
        // A missing value sorts as if it were larger than any number. With 3, none and 1 the
        // ascending order is C, A, B, and the descending one in the next row is B, A, C.
        QTest::newRow("numbers ascending, missing last")
            << number << QStringList {"n:3", "-", "n:1"} << true << "CAB";
        QTest::newRow("numbers descending, missing first")
            << number << QStringList {"n:3", "-", "n:1"} << false << "BAC";
        // False comes before true, and the missing value still goes behind both.
        QTest::newRow("booleans ascending")
            << checkbox << QStringList {"b:true", "-", "b:false"} << true << "CAB";
        QTest::newRow("booleans descending")
            << checkbox << QStringList {"b:false", "b:true"} << false << "BA";
        // Case counts in the comparison, so Apple and Banana both come before apple.
        QTest::newRow("text: capitals first")
            << text << QStringList {"t:apple", "t:Banana", "t:Apple"} << true << "CBA";
        QTest::newRow("dates descending")
            << date << QStringList {"d:1", "d:5", "d:3"} << false << "BCA";
        // Two select values are not compared with each other. Low and High tie and keep their list
        // order A, C, and just the missing B moves behind them.
        QTest::newRow("selects only split present from missing")
            << select << QStringList {"s:Low", "-", "s:High"} << true << "ACB";
        QTest::newRow("selects descending")
            << select << QStringList {"s:Low", "-", "s:High"} << false << "BAC";
        QTest::newRow("different kinds are equal")
            << text << QStringList {"n:2", "t:b", "n:1"} << true << "ABC";
    }

    void propertyOrder()
    {
        QFETCH(int, type);
        QFETCH(QStringList, values);
        QFETCH(bool, ascending);
        QFETCH(QString, order);
        const PropertyDefinition sortBy = definition("Field", PropertyType(type));
        home.propertyDefinitions << sortBy;
        home.sortConfiguration = SortConfiguration {sortBy.id, ascending};
        QList<TaskItem> items;
        for (const QString &spec : values) {
            // The letter comes from the number of tasks made so far, so A, B and C match the
            // places in the row's values.
            TaskItem item = task(home, QString(QChar(char16_t(u'A' + items.size()))), items.size());
            // A dash leaves the property out altogether, which is the missing case the orders
            // above refer to.
            if (const std::optional<PropertyValue> value = valueFromSpec(spec))
                item.properties.insert("Field", *value);
            items << item;
        }
        storeTasks(home, items);
        TaskListDetailViewModel viewModel(home);
        QCOMPARE(joined(viewModel.filteredTaskItems()), order);
    }

    void sortByARemovedDefinitionKeepsListOrder()
    {
        // No definition has this id. The smart order would put the open, urgent B before the
        // completed A, so AB shows that the tasks stay in list order instead.
        home.sortConfiguration = SortConfiguration {QUuid::createUuid(), true};
        storeTasks(home,
            {taskFromSpec(home, "A|Completed|Low|no|-|0", 0),
                taskFromSpec(home, "B|Pending|Urgent|no|-|0", 1)});
        TaskListDetailViewModel viewModel(home);
        QCOMPARE(joined(viewModel.filteredTaskItems()), QString("AB"));
    }

    void searchAndStatusFilters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("activeOnly");
        QTest::addColumn<bool>("completedOnly");
        QTest::addColumn<QString>("found");
        QTest::newRow("no filter") << "" << false << false << "ABCD";
        QTest::newRow("title, any case") << "BUY" << false << false << "A";
        QTest::newRow("description only") << "garage" << false << false << "B";
        // The space is not trimmed away. It occurs in A's title and in B's description, while C
        // and D have neither.
        QTest::newRow("a space is a search") << " " << false << false << "AB";
        // The cancelled D is neither active nor completed, so both status filters leave it out.
        QTest::newRow("active only") << "" << true << false << "AB";
        QTest::newRow("completed only") << "" << false << true << "C";
        QTest::newRow("both: active wins") << "" << true << true << "AB";
    }

    void searchAndStatusFilters()
    {
        QFETCH(QString, search);
        QFETCH(bool, activeOnly);
        QFETCH(bool, completedOnly);
        QFETCH(QString, found);
        TaskItem a = taskFromSpec(home, "A|Pending|Urgent|no|-|0", 0);
        a.title = "Buy milk";
        TaskItem b = taskFromSpec(home, "B|In Progress|High|no|-|0", 1);
        b.description = "Clean the garage";
        TaskItem c = taskFromSpec(home, "C|Completed|Urgent|no|-|0", 2);
        TaskItem d = taskFromSpec(home, "D|Cancelled|Urgent|no|-|0", 3);
        storeTasks(home, {a, b, c, d});
        TaskListDetailViewModel viewModel(home);
        viewModel.setSearchText(search);
        viewModel.setActiveFilterOnly(activeOnly);
        viewModel.setCompletedFilterOnly(completedOnly);
        // A was given a longer title for the search, so it is turned back into its letter to
        // compare with the table.
        QString letters;
        for (const TaskItem &item : viewModel.filteredTaskItems())
            letters += item.title == "Buy milk" ? QString("A") : item.title;
        // Smart order puts the cancelled urgent D before the completed C.
        QString expected = found;
        if (expected == "ABCD")
            expected = "ADBC";
        QCOMPARE(letters, expected);
        // Setting no filter switches both status filters off in one call.
        viewModel.setFilter(std::nullopt);
        QCOMPARE(viewModel.activeFilterOnly(), false);
        QCOMPARE(viewModel.completedFilterOnly(), false);
    }

    // --- sub-lists ----------------------------------------------------------------------------

    void subListConversionThereAndBack()
    {
        TaskListsViewModel lists;
        // The conversion adds a child list through this view model, so it has to hold the lists
        // first.
        QCoro::waitFor(lists.loadTaskLists());
        TaskListDetailViewModel viewModel(home);
        const QUuid containerId = idOf(viewModel.createTaskItem("Trip"));
        viewModel.toggleSubList(containerId, true, &lists);

        const TaskItem container = *viewModel.taskItem(containerId);
        QVERIFY(container.childListId);
        // The link is kept on both sides: the task names its child list, and the list names its
        // parent list and the task that contains it.
        const TaskList child = *lists.taskList(*container.childListId);
        QCOMPARE(child.name, QString("Trip"));
        QCOMPARE(child.icon, QString("folder"));
        // There are no siblings yet, so the first colour of the palette is taken. The task keeps a
        // copy of it.
        QCOMPARE(child.color, ColorTheme::categoryColorHexes().first());
        QCOMPARE(child.parentListId, home.id);
        QCOMPARE(child.parentContainerTaskId, containerId);
        QCOMPARE(container.childListColorHex, child.color);
        QCOMPARE(storedTasks(home.id).first().childListId, child.id);
        QCOMPARE(undoNames().last(), QString("Create List: Trip"));
        // Lets queued events arrive before the history is compared.
        QTest::qWait(0);

        const QStringList before = undoNames();
        viewModel.toggleSubList(containerId, true, &lists); // already a container
        QCOMPARE(undoNames(), before);

        TaskListDetailViewModel childTasks(child);
        childTasks.createTaskItem("Pack");
        childTasks.createTaskItem("Book hotel");
        TaskItem pack = childTasks.taskItems().first();
        pack.tags = {QUuid::createUuid()};
        pack.properties.insert("Estimated Time", PropertyValue::number(2));
        pack.isImportant = true;
        // A creation time a day back, together with the clock moved on below, tells a kept time
        // from a newly stamped one.
        pack.createdAt = Clock::now().addingTimeInterval(-day);
        childTasks.updateTaskItem(pack);
        Clock::advance(10);

        // Folding back brings the child list's tasks in behind their container and removes the
        // child list with its file.
        viewModel.toggleSubList(containerId, false, &lists);
        QCOMPARE(titles(viewModel.taskItems()), (QStringList {"Trip", "Pack", "Book hotel"}));
        const TaskItem folded = viewModel.taskItems().at(1);
        // The folded task has a new id, so it is compared field by field instead of as a whole
        // record.
        QVERIFY(folded.id != pack.id);
        QCOMPARE(folded.listId, home.id);
        QCOMPARE(folded.tags, pack.tags);
        QCOMPARE(folded.properties.value("Estimated Time"), PropertyValue::number(2));
        QCOMPARE(folded.createdAt, pack.createdAt);
        QCOMPARE(folded.isImportant, true);
        // The container stands at 0, so the first folded task follows at 1.
        QCOMPARE(folded.position, 1);
        QCOMPARE(viewModel.taskItem(containerId)->childListId, std::nullopt);
        QCOMPARE(viewModel.taskItem(containerId)->childListColorHex, std::nullopt);
        QCOMPARE(lists.taskList(child.id), std::nullopt);
        QVERIFY(!taskFileExists(child.id));
        QCOMPARE(titles(storedTasks(home.id)), (QStringList {"Trip", "Pack", "Book hotel"}));
        QCOMPARE(undoNames().last(), QString("Convert back to Task: Trip"));

        // Waits for the lists to finish loading and for queued events, then looks again. A late
        // event or reload must not bring back the old container with its link to the removed list.
        QTRY_COMPARE(lists.isLoading(), false);
        QTest::qWait(0);
        QCOMPARE(titles(viewModel.taskItems()), (QStringList {"Trip", "Pack", "Book hotel"}));
        QCOMPARE(storedTasks(home.id).first().childListId, std::nullopt);
    }

    void childColoursCountOnlySiblings_data()
    {
        // The first of the least used colours among the siblings is taken. With the indices 0 to
        // 10 used once each they tie and 0 wins. A second use of 0 leaves 1 as the first of the
        // least used. The rows depend on the palette having eleven colours.
        QTest::addColumn<QList<int>>("siblings"); // palette indices
        QTest::addColumn<int>("expected");
        QTest::newRow("none") << QList<int> {} << 0;
        QTest::newRow("first taken") << QList<int> {0} << 1;
        QTest::newRow("all once") << QList<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 0;
        QTest::newRow("all, first twice") << QList<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0} << 1;
    }

    void childColoursCountOnlySiblings()
    {
        QFETCH(QList<int>, siblings);
        QFETCH(int, expected);
        const QStringList &palette = ColorTheme::categoryColorHexes();
        home.color = palette[expected]; // the parent's own colour does not count
        // The parent and an unrelated list both have the expected colour. If either were counted,
        // that colour would look used and another would be chosen.
        QList<TaskList> lists {home, list("Elsewhere", palette[expected], 50)};
        for (int index : siblings)
            lists << list("Sibling", palette[index], lists.size(), home.id);
        storeLists(lists);
        TaskListsViewModel listsViewModel;
        QCoro::waitFor(listsViewModel.loadTaskLists());
        TaskListDetailViewModel viewModel(home);
        const QUuid id = idOf(viewModel.createTaskItem("Container"));
        viewModel.toggleSubList(id, true, &listsViewModel);
        QCOMPARE(*viewModel.taskItem(id)->childListColorHex, palette[expected]);
    }

    // --- several owners -----------------------------------------------------------------------

    // Every view of a list writes from the file as it is now, so none drops another's task.
    void viewsOfOneListKeepEachOthersChanges()
    {
        QScopedPointer<TaskListDetailViewModel> first(withTasks("AB", nullptr));
        TaskListDetailViewModel second(home);
        second.createTaskItem("C");
        // This view model was loaded before C was made. Its move has to be applied to the tasks
        // now in the file, because writing back its own two would drop C.
        first->moveTaskFromIndex(0, 1);
        first->updateTaskFields(uuidText(first->taskItems().first().id), {{"title", "B2"}});
        QList<TaskItem> stored = storedTasks(home.id);
        std::sort(stored.begin(), stored.end(),
            [](const TaskItem &a, const TaskItem &b) { return a.position < b.position; });
        QCOMPARE(titles(stored), (QStringList {"B2", "A", "C"}));

        TaskListsViewModel lists;
        TaskListsViewModel otherLists;
        QCoro::waitFor(lists.loadTaskLists());
        QCoro::waitFor(otherLists.loadTaskLists());
        lists.createQuickTaskList(std::nullopt);
        TaskList renamed = home;
        renamed.name = "House";
        // The same holds for lists: this view model was loaded before New List was made, and
        // renaming home must not lose it.
        otherLists.updateTaskList(renamed);
        QCOMPARE(names(storedLists()), (QStringList {"House", "New List"}));
    }

    // --- lifetime -----------------------------------------------------------------------------

    void undoAfterTheViewModelIsGoneChangesNothing()
    {
        auto *viewModel = withTasks("A", nullptr);
        viewModel->createTaskItem("B");
        // The undo history outlives the view model, so its entry for B now has no view model left
        // to act on.
        delete viewModel;
        undo();
        QCOMPARE(joined(storedTasks(home.id)), QString("AB"));
        // The entry still moves to the redo stack, although undoing it changed nothing in the
        // file.
        QCOMPARE(AppUndoManager::shared().redoStackNames(), QStringList {"Create Task: B"});
    }

    void settingTheListIdFromQmlLoadsIt()
    {
        storeTasks(home, {task(home, "A", 0)});
        TaskListDetailViewModel viewModel;
        QSignalSpy changed(&viewModel, &TaskListDetailViewModel::taskListChanged);
        // Sets the property by name, as QML does. The list and its tasks have to be there when the
        // call returns, as the checks below do not wait.
        viewModel.setProperty("taskListId", uuidText(home.id));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(viewModel.property("taskList").value<TaskListGadget>().name(), QString("Home"));
        QCOMPARE(viewModel.taskItemsModel()->rowCount(), 1);
        const QModelIndex first = viewModel.taskItemsModel()->index(0);
        QCOMPARE(first.data(TaskItemListModel::TitleRole).toString(), QString("A"));
        // The role gives the status as its raw text, not as a number.
        QCOMPARE(first.data(TaskItemListModel::StatusRole).toString(), QString("Pending"));
    }
};

// The class has Q_OBJECT in a source file, so the code moc generates for it is included below, and
// that include has to follow the class.
TOVRELA_TEST_MAIN(tst_TaskListDetailViewModel)
#include "tst_TaskListDetailViewModel.moc"

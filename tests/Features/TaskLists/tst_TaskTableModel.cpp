#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskStore.h"
#include "Features/TaskLists/TaskTableModel.h"
#include "Services/AppUndoManager.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

using namespace TaskStoreFixture;

namespace {

QStringList rowTitles(const TaskTableModel &model)
{
    QStringList result;
    for (int i = 0; i < model.rowCount(); ++i)
        result.append(model.data(model.index(i), TaskTableModel::TitleRole).toString());
    return result;
}

void undo()
{
    QCoro::waitFor(AppUndoManager::shared().undo());
}

} // namespace

// The table on a real list: its tasks in the task files, its one live model from the store.
class tst_TaskTableModel : public QObject
{
    Q_OBJECT

    TaskList stored;
    QList<TaskItem> storedTasks;
    std::unique_ptr<TaskListsViewModel> lists;
    TaskStore *store = nullptr;

    TaskListDetailViewModel *open(
        const QStringList &names, const std::function<void(TaskList &)> &shape = {})
    {
        stored = list("Launch");
        if (shape)
            shape(stored);
        storedTasks.clear();
        for (int i = 0; i < names.size(); ++i)
            storedTasks.append(task(stored, names[i], i));
        storeLists({stored});
        storeTasks(stored, storedTasks);
        lists = std::make_unique<TaskListsViewModel>();
        store = new TaskStore(lists.get(), lists.get());
        QCoro::waitFor(lists->loadTaskLists());
        return store->detailViewModel(stored.id);
    }

    QString idOf(int n) const { return uuidText(storedTasks.at(n).id); }
    // The file's tasks in their stored order (by position, as the next start reads them).
    QList<TaskItem> fileTasks() const
    {
        QList<TaskItem> tasks = TaskStoreFixture::storedTasks(stored.id);
        std::stable_sort(tasks.begin(), tasks.end(),
            [](const TaskItem &a, const TaskItem &b) { return a.position < b.position; });
        return tasks;
    }
    QStringList fileTitles() const { return titles(fileTasks()); }
    int rowOf(const TaskTableModel &table, int n) const
    {
        for (int row = 0; row < table.rowCount(); ++row) {
            if (table.data(table.index(row), TaskTableModel::TaskIdRole).toString() == idOf(n))
                return row;
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase() { startManualClock(); }
    void init() { resetStore(); }
    void cleanup()
    {
        lists.reset();
        store = nullptr;
    }

    void selectAll_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("nothing at all") << "nothing" << QList<int> {} << "square" << 0;
        QTest::newRow("none selected") << "shown" << QList<int> {} << "square" << 3;
        QTest::newRow("all") << "shown" << QList<int> {0, 1, 2} << "checkmark.square.fill" << 0;
        QTest::newRow("some") << "shown" << QList<int> {1} << "minus.square" << 3;
        // Counts decide, not which tasks: three hidden tasks selected look like all.
        QTest::newRow("hidden, same count")
            << "shown" << QList<int> {3, 4, 5} << "checkmark.square.fill" << 0;
        QTest::newRow("hidden, fewer") << "shown" << QList<int> {3, 4} << "minus.square" << 3;
    }

    void selectAll()
    {
        QFETCH(QString, search);
        QFETCH(QList<int>, selected);
        QFETCH(QString, icon);
        QFETCH(int, selectedAfter);
        TaskListDetailViewModel *model
            = open({"shown a", "shown b", "shown c", "hidden d", "hidden e", "hidden f"});
        model->setSearchText(search);
        QSet<QUuid> selection;
        for (int n : selected)
            selection.insert(storedTasks[n].id);
        model->setSelectedItems(selection);
        TaskTableModel table;
        table.setViewModel(model);
        QCOMPARE(table.selectAllIcon(), icon);
        QSignalSpy changes(&table, &QAbstractItemModel::dataChanged);
        table.toggleSelectAll();
        QCOMPARE(int(model->selectedItems().size()), selectedAfter);
        // Each row says what the selection now holds, also while the change is announced.
        for (const QList<QVariant> &change : changes) {
            const QModelIndex changed = change.at(0).toModelIndex();
            const QUuid id
                = uuidFromText(QStringView(changed.data(TaskTableModel::TaskIdRole).toString()))
                      .value();
            QCOMPARE(changed.data(TaskTableModel::IsSelectedRole).toBool(),
                model->selectedItems().contains(id));
        }
        for (int row = 0; row < table.rowCount(); ++row)
            QCOMPARE(table.data(table.index(row), TaskTableModel::IsSelectedRole).toBool(),
                selectedAfter > 0);
        for (const QUuid &id : model->selectedItems())
            QVERIFY(storedTasks[0].id == id || storedTasks[1].id == id || storedTasks[2].id == id);
    }

    void columnWidths()
    {
        TaskListDetailViewModel *model
            = open({"a"}, [](TaskList &list) { list.propertyDefinitions.clear(); });
        TaskTableModel table;
        table.setViewModel(model);
        QCOMPARE(table.minTableWidth(), 320.0);

        PropertyDefinition a = RecordBuilders::definition("A", PropertyType::text);
        a.width = 120;
        model->addProperty(a);
        table.initializeColumnWidths();
        QCOMPARE(table.minTableWidth(), 441.0);
        QCOMPARE(table.columnWidthsMap().value(uuidText(a.id)).toDouble(), 120.0);
        // A later change of the definition's width keeps the seeded one; a new definition is
        // drawn at its own width.
        TaskList changed = model->taskList();
        changed.propertyDefinitions[0].width = 300;
        model->updateTaskList(changed);
        PropertyDefinition b = RecordBuilders::definition("B", PropertyType::text);
        b.width = 50;
        model->addProperty(b);
        QCOMPARE(table.minTableWidth(), 320.0 + 121 + 51);
        QCOMPARE(table.columns().at(0).toMap().value("width").toDouble(), 120.0);
    }

    // The table shows the tasks sorted by a property, the stored order is another one: a drag
    // still moves exactly the dragged task next to the entered one, in both directions and
    // onto the last place, in the file too.
    void dragReordersByIdentity_data()
    {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("entered");
        QTest::addColumn<QStringList>("stored");
        // stored: 0 "delta", 1 "alpha", 2 "charlie", 3 "bravo"
        QTest::newRow("down lands after")
            << 1 << 2 << QStringList {"delta", "charlie", "alpha", "bravo"};
        QTest::newRow("up lands before")
            << 3 << 1 << QStringList {"delta", "bravo", "alpha", "charlie"};
        QTest::newRow("to the last place")
            << 0 << 3 << QStringList {"alpha", "charlie", "bravo", "delta"};
        QTest::newRow("to the first place")
            << 3 << 0 << QStringList {"bravo", "delta", "alpha", "charlie"};
    }

    void dragReordersByIdentity()
    {
        QFETCH(int, dragged);
        QFETCH(int, entered);
        QFETCH(QStringList, stored);
        const PropertyDefinition key = RecordBuilders::definition("Key", PropertyType::text);
        TaskListDetailViewModel *model
            = open({"delta", "alpha", "charlie", "bravo"}, [&](TaskList &list) {
                  list.propertyDefinitions = {key};
                  list.sortConfiguration = SortConfiguration {key.id, true};
              });
        for (const TaskItem &each : model->taskItems()) {
            TaskItem keyed = each;
            keyed.properties.insert("Key", PropertyValue::text(each.title));
            model->updateTaskItem(keyed);
        }
        TaskTableModel table;
        QAbstractItemModelTester tester(&table);
        table.setViewModel(model);
        QCOMPARE(rowTitles(table), (QStringList {"alpha", "bravo", "charlie", "delta"}));
        table.beginDrag(idOf(dragged));
        QCOMPARE(table.draggedTaskId(), idOf(dragged));
        QVERIFY(table.dragEnter(idOf(entered)));
        QCOMPARE(titles(model->taskItems()), stored);
        QCOMPARE(fileTitles(), stored);
        QVERIFY(table.drop());
        QCOMPARE(table.draggedTaskId(), QString());
    }

    void dropsSucceedOnlyWhenSomethingMoved()
    {
        TaskTableModel table;
        table.setViewModel(open({"a", "b"}));
        // A drop without a drag of ours.
        QVERIFY(!table.drop());
        table.beginDrag(idOf(0));
        QVERIFY(!table.dragEnter(idOf(0)));
        QVERIFY(!table.dragEnter("not an id"));
        QVERIFY(!table.drop());
        QCOMPARE(fileTitles(), (QStringList {"a", "b"}));
        // A cancelled drag leaves nothing behind.
        table.beginDrag(idOf(1));
        table.endDrag();
        QCOMPARE(table.draggedTaskId(), QString());
        QVERIFY(!table.dragEnter(idOf(0)));
        QCOMPARE(fileTitles(), (QStringList {"a", "b"}));
    }

    // Changes made by any view of the list reach the rows as moves, insertions, removals and
    // changed roles, never as a reset that would rebuild every row.
    void rowsFollowTheLiveModel()
    {
        TaskListDetailViewModel *model = open({"a", "b", "c"});
        TaskTableModel table;
        QAbstractItemModelTester tester(&table);
        table.setViewModel(model);
        QSignalSpy resets(&table, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&table, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(&table, &QAbstractItemModel::dataChanged);
        model->moveTaskFromIndex(0, 2);
        QCOMPARE(rowTitles(table), (QStringList {"b", "c", "a"}));
        model->moveTaskFromIndex(2, 0);
        QCOMPARE(rowTitles(table), (QStringList {"a", "b", "c"}));
        TaskItem edited = *model->taskItem(storedTasks[1].id);
        edited.title = "B";
        edited.status = TaskStatus::blocked;
        store->updateTask(edited);
        QCOMPARE(rowTitles(table), (QStringList {"a", "B", "c"}));
        QCOMPARE(table.data(table.index(1), TaskTableModel::StatusSymbolRole).toString(),
            QStringLiteral("exclamationmark.triangle"));
        QCOMPARE(table.data(table.index(1), TaskTableModel::StatusColorRole).toString(),
            QStringLiteral("warning"));
        model->createTaskItemAtPosition("inserted", 1);
        QCOMPARE(table.rowCount(), 4);
        model->deleteTaskItem(*model->taskItem(storedTasks[0].id));
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(moves.count(), 2);
        QVERIFY(changes.count() >= 1);
    }

    // A definition could be called "title"; its cell is keyed by its id, so editing the
    // title never puts that cell into editing mode.
    void editingCellIsKeyedByDefinitionId()
    {
        TaskTableModel table;
        table.setViewModel(open({"a"}));
        const QString definitionId = uuidText(QUuid::createUuid());
        table.startEditing(idOf(0), "title");
        QVERIFY(table.isEditing(idOf(0), "title"));
        QVERIFY(!table.isEditing(idOf(0), definitionId));
        QCOMPARE(table.focusedTaskId(), idOf(0));
        table.startEditing(idOf(0), definitionId);
        QVERIFY(table.isEditing(idOf(0), definitionId));
        table.endEditing();
        QVERIFY(!table.isEditing(idOf(0), definitionId));
        QCOMPARE(table.focusedTaskId(), idOf(0));
    }

    void addTaskRow()
    {
        TaskListDetailViewModel *model = open({});
        TaskTableModel table;
        table.setViewModel(model);
        table.beginNewTask();
        QVERIFY(!table.createNewTask(QString()));
        QVERIFY(table.isCreatingNewTask());
        // Only blanks make no untitled task; the field stays open with them.
        QVERIFY(!table.createNewTask("  "));
        QVERIFY(table.isCreatingNewTask());
        QCOMPARE(model->taskItems().size(), 0);
        QVERIFY(table.createNewTask("First"));
        QVERIFY(!table.isCreatingNewTask());
        QCOMPARE(fileTitles(), (QStringList {"First"}));

        table.setRapidEntryMode(true);
        table.beginNewTask();
        QVERIFY(table.createNewTask("Next"));
        QVERIFY(table.isCreatingNewTask());
        QVERIFY(!table.createNewTask(QString()));
        QVERIFY(!table.isCreatingNewTask());
        QVERIFY(!table.rapidEntryMode());
        QCOMPARE(fileTitles(), (QStringList {"First", "Next"}));
    }

    // Return in a row's title opens the field for the next task; each task typed there goes
    // right after the previous one, and nothing untitled is ever stored ahead of the typing.
    void rapidEntryInsertsAfterTheRow()
    {
        TaskListDetailViewModel *model = open({"a", "b"});
        TaskTableModel table;
        table.setViewModel(model);
        QSignalSpy focus(&table, &TaskTableModel::focusRequested);
        table.handleRapidEntry(idOf(0));
        QVERIFY(table.isCreatingNewTask());
        QVERIFY(table.rapidEntryMode());
        QCOMPARE(table.rapidEntryAfterTaskId(), idOf(0));
        QCOMPARE(fileTitles(), (QStringList {"a", "b"}));
        QVERIFY(table.createNewTask("a1"));
        QVERIFY(table.createNewTask("a2"));
        QCOMPARE(titles(model->taskItems()), (QStringList {"a", "a1", "a2", "b"}));
        QCOMPARE(fileTitles(), (QStringList {"a", "a1", "a2", "b"}));
        // Where the rows show them is the list's sort order's business.
        QCOMPARE(table.rowCount(), 4);
        QVERIFY(focus.count() >= 3);
        // An empty title ends rapid entry.
        QVERIFY(!table.createNewTask(QString()));
        QVERIFY(!table.isCreatingNewTask());
        QCOMPARE(table.rapidEntryAfterTaskId(), QString());
        // A task no longer shown starts nothing.
        model->setSearchText("b");
        table.handleRapidEntry(idOf(0));
        QVERIFY(!table.isCreatingNewTask());
    }

    // The title and the star are stored once per action, built from the current task, and
    // undone like every other change of the list.
    void titleAndStarAreStoredAndUndone()
    {
        TaskListDetailViewModel *model = open({"Call", "Write"});
        TaskTableModel table;
        table.setViewModel(model);
        QVERIFY(!table.setTitle(idOf(0), "   "));
        QCOMPARE(fileTitles(), (QStringList {"Call", "Write"}));
        QVERIFY(table.setTitle(idOf(0), "  Call Ana  "));
        QCOMPARE(fileTitles(), (QStringList {"  Call Ana  ", "Write"}));
        table.toggleImportant(idOf(1));
        QVERIFY(fileTasks().at(1).isImportant);
        QVERIFY(table.data(table.index(rowOf(table, 1)), TaskTableModel::IsImportantRole).toBool());
        undo();
        QVERIFY(!fileTasks().at(1).isImportant);
        QVERIFY(
            !table.data(table.index(rowOf(table, 1)), TaskTableModel::IsImportantRole).toBool());
        undo();
        QCOMPARE(fileTitles(), (QStringList {"Call", "Write"}));
        QCOMPARE(rowTitles(table), (QStringList {"Call", "Write"}));
    }

    // The editor's "Done" reaches the file through the table; a task of another list is
    // never taken.
    void editedTasksAreStored()
    {
        TaskListDetailViewModel *model = open({"a"});
        TaskTableModel table;
        table.setViewModel(model);
        TaskItem edited = *model->taskItem(storedTasks[0].id);
        edited.description = QStringLiteral("notes");
        table.updateTask(TaskItemGadget::toVariant(edited));
        QCOMPARE(fileTasks().at(0).description, std::optional<QString>("notes"));
        TaskItem stranger = edited;
        stranger.id = QUuid::createUuid();
        table.updateTask(TaskItemGadget::toVariant(stranger));
        QCOMPARE(TaskStoreFixture::storedTasks(stored.id).size(), 1);
    }
};

TOVRELA_TEST_MAIN(tst_TaskTableModel)
#include "tst_TaskTableModel.moc"

#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskTableModel.h"
#include "tests/fakes/FakeTaskTableSource.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

using TaskStoreFixture::titles;

QStringList rowTitles(const TaskTableModel &model)
{
    QStringList result;
    for (int i = 0; i < model.rowCount(); ++i)
        result.append(
            model.data(model.index(i), TaskTableModel::TaskRole).value<TaskItemGadget>().title());
    return result;
}

QString idOf(int n)
{
    return uuidText(FakeTaskTableSource::fixedId(n));
}

void fill(FakeTaskTableSource &source, const QStringList &names)
{
    QList<TaskItem> tasks;
    for (int i = 0; i < names.size(); ++i)
        tasks.append(FakeTaskTableSource::makeTask(i, names[i], source.list.id));
    source.setTasks(tasks);
}

} // namespace

class tst_TaskTableModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectAll_data()
    {
        QTest::addColumn<int>("displayed");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("nothing at all") << 0 << QList<int> {} << "square" << 0;
        QTest::newRow("none selected") << 3 << QList<int> {} << "square" << 3;
        QTest::newRow("all") << 3 << QList<int> {0, 1, 2} << "checkmark.square.fill" << 0;
        QTest::newRow("some") << 3 << QList<int> {1} << "minus.square" << 3;
        // Counts decide, not which tasks: three hidden tasks selected look like all.
        QTest::newRow("hidden, same count")
            << 3 << QList<int> {3, 4, 5} << "checkmark.square.fill" << 0;
        QTest::newRow("hidden, fewer") << 3 << QList<int> {3, 4} << "minus.square" << 3;
    }

    void selectAll()
    {
        QFETCH(int, displayed);
        QFETCH(QList<int>, selected);
        QFETCH(QString, icon);
        QFETCH(int, selectedAfter);
        FakeTaskTableSource source;
        fill(source, {"a", "b", "c", "d", "e", "f"});
        source.display = [displayed](const QList<TaskItem> &tasks) {
            return tasks.first(displayed);
        };
        for (int n : selected)
            source.selection.insert(FakeTaskTableSource::fixedId(n));
        TaskTableModel model;
        model.setSource(&source);
        QCOMPARE(model.selectAllIcon(), icon);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.toggleSelectAll();
        QCOMPARE(int(source.selection.size()), selectedAfter);
        // Each row says what the selection now holds, also while the change is announced.
        for (const QList<QVariant> &change : changes) {
            const QModelIndex changed = change.at(0).toModelIndex();
            const QUuid id
                = uuidFromText(QStringView(changed.data(TaskTableModel::TaskIdRole).toString()))
                      .value();
            QCOMPARE(changed.data(TaskTableModel::IsSelectedRole).toBool(),
                source.selection.contains(id));
        }
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.data(model.index(row), TaskTableModel::IsSelectedRole).toBool(),
                selectedAfter > 0);
        for (const QUuid &id : source.selection)
            QVERIFY(FakeTaskTableSource::fixedId(0) == id || FakeTaskTableSource::fixedId(1) == id
                || FakeTaskTableSource::fixedId(2) == id);
    }

    void columnWidths()
    {
        FakeTaskTableSource source;
        TaskTableModel model;
        model.setSource(&source);
        QCOMPARE(model.minTableWidth(), 320.0);

        PropertyDefinition a;
        a.id = QUuid::createUuid();
        a.name = "A";
        a.width = 120;
        source.list.propertyDefinitions = {a};
        source.notify();
        model.initializeColumnWidths();
        QCOMPARE(model.minTableWidth(), 441.0);
        // A later change of the definition's width keeps the seeded one; a new definition is
        // drawn at its own width.
        source.list.propertyDefinitions[0].width = 300;
        PropertyDefinition b = a;
        b.id = QUuid::createUuid();
        b.width = 50;
        source.list.propertyDefinitions.append(b);
        source.notify();
        QCOMPARE(model.minTableWidth(), 320.0 + 121 + 51);
        QCOMPARE(model.columns().at(0).toMap().value("width").toDouble(), 120.0);
    }

    // The table shows the tasks sorted by title, the stored order is another one: a drag
    // still moves exactly the dragged task next to the entered one, in both directions and
    // onto the last place.
    void dragReordersByIdentity_data()
    {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("entered");
        QTest::addColumn<QStringList>("stored");
        // stored: d0 "delta", 1 "alpha", 2 "charlie", 3 "bravo"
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
        FakeTaskTableSource source;
        fill(source, {"delta", "alpha", "charlie", "bravo"});
        source.display = [](QList<TaskItem> tasks) {
            std::sort(tasks.begin(), tasks.end(),
                [](const TaskItem &a, const TaskItem &b) { return a.title < b.title; });
            return tasks;
        };
        TaskTableModel model;
        QAbstractItemModelTester tester(&model);
        model.setSource(&source);
        QCOMPARE(rowTitles(model), (QStringList {"alpha", "bravo", "charlie", "delta"}));
        model.beginDrag(idOf(dragged));
        QCOMPARE(model.draggedTaskId(), idOf(dragged));
        QVERIFY(model.dragEnter(idOf(entered)));
        QCOMPARE(titles(source.stored), stored);
        QVERIFY(model.drop());
        QCOMPARE(model.draggedTaskId(), QString());
    }

    void dropsSucceedOnlyWhenSomethingMoved()
    {
        FakeTaskTableSource source;
        fill(source, {"a", "b"});
        TaskTableModel model;
        model.setSource(&source);
        // A drop without a drag of ours.
        QVERIFY(!model.drop());
        model.beginDrag(idOf(0));
        QVERIFY(!model.dragEnter(idOf(0)));
        QVERIFY(!model.dragEnter("not an id"));
        QVERIFY(!model.drop());
        QCOMPARE(titles(source.stored), (QStringList {"a", "b"}));
        // A cancelled drag leaves nothing behind.
        model.beginDrag(idOf(1));
        model.endDrag();
        QCOMPARE(model.draggedTaskId(), QString());
        QVERIFY(!model.dragEnter(idOf(0)));
        QCOMPARE(titles(source.stored), (QStringList {"a", "b"}));
    }

    void rowsSurviveMovesAndEdits()
    {
        FakeTaskTableSource source;
        fill(source, {"a", "b", "c"});
        TaskTableModel model;
        QAbstractItemModelTester tester(&model);
        model.setSource(&source);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        source.moveTaskFromIndex(0, 2);
        QCOMPARE(rowTitles(model), (QStringList {"b", "c", "a"}));
        source.moveTaskFromIndex(2, 0);
        QCOMPARE(rowTitles(model), (QStringList {"a", "b", "c"}));
        TaskItem edited = source.stored[1];
        edited.title = "B";
        source.updateTaskItem(edited);
        QCOMPARE(rowTitles(model), (QStringList {"a", "B", "c"}));
        source.createTaskItemAtPosition(QString(), 1);
        QCOMPARE(model.rowCount(), 4);
        source.deleteTaskItem(source.stored[0]);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(moves.count(), 2);
        QVERIFY(changes.count() >= 1);
    }

    // A definition could be called "title"; its cell is keyed by its id, so editing the
    // title never puts that cell into editing mode.
    void editingCellIsKeyedByDefinitionId()
    {
        FakeTaskTableSource source;
        fill(source, {"a"});
        TaskTableModel model;
        model.setSource(&source);
        const QString definitionId = uuidText(QUuid::createUuid());
        model.startEditing(idOf(0), "title");
        QVERIFY(model.isEditing(idOf(0), "title"));
        QVERIFY(!model.isEditing(idOf(0), definitionId));
        QCOMPARE(model.focusedTaskId(), idOf(0));
        model.startEditing(idOf(0), definitionId);
        QVERIFY(model.isEditing(idOf(0), definitionId));
        model.endEditing();
        QVERIFY(!model.isEditing(idOf(0), definitionId));
        QCOMPARE(model.focusedTaskId(), idOf(0));
    }

    void addTaskRow()
    {
        FakeTaskTableSource source;
        TaskTableModel model;
        model.setSource(&source);
        model.beginNewTask();
        QVERIFY(!model.createNewTask(QString()));
        QVERIFY(model.isCreatingNewTask());
        QVERIFY(model.createNewTask("  "));
        QCOMPARE(source.calls.last(), QStringLiteral("createTaskItem:  "));
        QVERIFY(!model.isCreatingNewTask());

        model.setRapidEntryMode(true);
        model.beginNewTask();
        QVERIFY(model.createNewTask("Next"));
        QVERIFY(model.isCreatingNewTask());
        QVERIFY(!model.createNewTask(QString()));
        QVERIFY(!model.isCreatingNewTask());
        QVERIFY(!model.rapidEntryMode());
    }

    void rapidEntryInsertsAfterTheRowAndEditsIt()
    {
        FakeTaskTableSource source;
        fill(source, {"a", "b"});
        TaskTableModel model;
        model.setSource(&source);
        QSignalSpy focus(&model, &TaskTableModel::focusRequested);
        TaskItem blank = source.stored[0];
        blank.title = "  ";
        model.handleRapidEntry(TaskItemGadget::toVariant(blank));
        QCOMPARE(source.stored.size(), 2);

        model.handleRapidEntry(TaskItemGadget::toVariant(source.stored[0]));
        QCOMPARE(source.calls.last(), QStringLiteral("createTaskItemAtPosition:1"));
        QCOMPARE(rowTitles(model), (QStringList {"a", "", "b"}));
        QVERIFY(focus.wait(1000));
        const QString created = focus.last().at(0).toString();
        QCOMPARE(created, uuidText(source.stored[1].id));
        QVERIFY(model.isEditing(created, "title"));
    }
};

TOVRELA_TEST_MAIN(tst_TaskTableModel)
#include "tst_TaskTableModel.moc"

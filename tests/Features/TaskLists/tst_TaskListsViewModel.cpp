/*
 * Exercises TaskListsViewModel against a real task store: loading, quick creation, duplication,
 * moving, updating, deletion and the undo history behind them. Most tests write lists to the
 * store, load a view model from it, make one change, then compare the lists held in memory with
 * those read back from the store. The store and the shared AppUndoManager outlive each view model,
 * so init() resets the store before a test and expectations on the undo stack count from there.
 * Loading and undo are coroutines and must be waited for before anything is compared.
 */
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Models/JSONCoding.h"
#include "Services/AppUndoManager.h"
#include "Services/DeletedTasksArchive.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/ColorTheme.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>

using namespace TaskStoreFixture;

namespace {

// Keeps the lists in the order given, so a comparison checks position as well as value. {5, 0, 2}
// is a different result from {0, 2, 5}.
QList<qint64> sortOrders(const QList<TaskList> &lists)
{
    QList<qint64> orders;
    for (const TaskList &list : lists)
        orders << list.sortOrder;
    return orders;
}

// Reads the archive from disk again on each call, so it shows what a deletion really wrote. A file
// that cannot be opened counts as an empty archive, which lets a test take its starting count
// before anything was archived.
QList<ArchivedTask> archivedTasks()
{
    QFile file(AppPaths::applicationSupportDirectory() + QStringLiteral("/")
        + DeletedTasksArchive::archiveFileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    JSONDecoder decoder;
    // The strategy has to be set before decoding, because the dates in the archive are read as ISO
    // 8601 text.
    decoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
    return decoder.decode<DeletedTasksArchive::Archive>(file.readAll()).tasks;
}

// Blocks until the undo coroutine has finished. Without the wait, the comparisons that follow
// could run while the store is still being restored.
void undo()
{
    QCoro::waitFor(AppUndoManager::shared().undo());
}

void redo()
{
    QCoro::waitFor(AppUndoManager::shared().redo());
}

} // namespace

class tst_TaskListsViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startManualClock(); }
    // Qt Test calls this before each data row as well as before each plain test, so the lists
    // stored by one row do not reach the next.
    void init() { resetStore(); }

    // Loading an empty store creates one default list, selects it and saves it. The creation goes
    // through the undo history like a list the user made, hence the undo message.
    void emptyStoreGetsTheDefaultList()
    {
        TaskListsViewModel viewModel;
        QCoro::waitFor(viewModel.loadTaskLists());
        QCOMPARE(viewModel.taskLists().size(), 1);
        const TaskList &list = viewModel.taskLists().first();
        QCOMPARE(list.name, QString("My Tasks"));
        QCOMPARE(list.description, QString("Personal task management"));
        QCOMPARE(list.icon, QString("checklist"));
        QCOMPARE(list.color, QString("#007bff"));
        QCOMPARE(list.sortOrder, 0);
        QCOMPARE(viewModel.selectedList()->id, list.id);
        QCOMPARE(names(storedLists()), QStringList {"My Tasks"});
        QCOMPARE(AppUndoManager::shared().undoMessage(), QString("Create List: My Tasks"));
        QCOMPARE(viewModel.isLoading(), false);
    }

    // The first zero is a valid sort order and stays; a zero that follows another zero is replaced
    // by its own index. So {5, 0, 0} becomes {5, 0, 2}: index 1 holds the first zero and index 2
    // the repeated one. Other values are left alone even when they are equal, as in {2, 2, 0}, and
    // the lists are not sorted by the result.
    void loadRepairsSortOrders_data()
    {
        QTest::addColumn<QList<qint64>>("stored");
        QTest::addColumn<QList<qint64>>("repaired");
        QTest::newRow("all zero") << QList<qint64> {0, 0, 0} << QList<qint64> {0, 1, 2};
        QTest::newRow("zeros after a value") << QList<qint64> {5, 0, 0} << QList<qint64> {5, 0, 2};
        QTest::newRow("zero between") << QList<qint64> {0, 3, 0} << QList<qint64> {0, 3, 2};
        QTest::newRow("already ordered") << QList<qint64> {1, 2, 3} << QList<qint64> {1, 2, 3};
        QTest::newRow("duplicates other than zero")
            << QList<qint64> {2, 2, 0} << QList<qint64> {2, 2, 0};
    }

    void loadRepairsSortOrders()
    {
        QFETCH(QList<qint64>, stored);
        QFETCH(QList<qint64>, repaired);
        QList<TaskList> lists;
        for (qsizetype i = 0; i < stored.size(); ++i)
            lists << list(QString("L%1").arg(i), ColorTheme::categoryColorHexes()[i], stored[i]);
        storeLists(lists);

        TaskListsViewModel viewModel;
        QCoro::waitFor(viewModel.loadTaskLists());
        QCOMPARE(sortOrders(viewModel.taskLists()), repaired);
        // The repaired values must reach the store too, not just the loaded copy.
        QCOMPARE(sortOrders(storedLists()), repaired);
        // Loading existing lists selects none of them, unlike the empty store, where the default
        // list ends up selected. The repair also leaves no undo entry, as the user did not ask for
        // it.
        QCOMPARE(viewModel.selectedList(), std::nullopt);
        QCOMPARE(AppUndoManager::shared().canUndo(), false);
    }

    // The plain name is tried first, then numbers from 1 upwards until one is free. With "New
    // List" and "New List 2" taken the result is "New List 1". The comparison respects letter
    // case, so "new list" does not block "New List".
    void quickCreationTakesTheNextFreeName_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no lists") << QStringList {} << "New List";
        QTest::newRow("base name taken") << QStringList {"New List"} << "New List 1";
        QTest::newRow("base and 1 taken") << QStringList {"New List", "New List 1"} << "New List 2";
        QTest::newRow("only a numbered one") << QStringList {"New List 1"} << "New List";
        QTest::newRow("other letter case") << QStringList {"new list"} << "New List";
        QTest::newRow("gap is filled") << QStringList {"New List", "New List 2"} << "New List 1";
    }

    void quickCreationTakesTheNextFreeName()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QList<TaskList> lists;
        for (const QString &name : existing)
            lists << list(name, "#123456", lists.size() + 1);
        storeLists(lists);
        TaskListsViewModel viewModel;
        // Loading an empty store would add "My Tasks", so the row without lists skips the load and
        // starts from an empty view model.
        if (!lists.isEmpty())
            QCoro::waitFor(viewModel.loadTaskLists());

        viewModel.createQuickTaskList(std::nullopt);
        const TaskList &created = viewModel.taskLists().last();
        QCOMPARE(created.name, expected);
        QCOMPARE(created.icon, QString("checklist"));
        // The existing lists are numbered from 1, so the new one comes after the highest: two
        // lists hold 1 and 2 and the new one gets 3. Without lists it starts at 0.
        QCOMPARE(created.sortOrder, lists.isEmpty() ? 0 : lists.size() + 1);
        QCOMPARE(viewModel.selectedList()->id, created.id);
        QCOMPARE(AppUndoManager::shared().undoMessage(), "Create List: " + expected);
    }

    // Colours are given as palette indices; -1 is a colour outside the palette.
    void coloursComeFromThePalette_data()
    {
        // The available and quick columns differ once the palette is used up: the lookup then
        // reports no colour, while quick creation still has to pick one.
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("editing"); // index into used, -1 for a new list
        QTest::addColumn<int>("available"); // palette index, -1 for none
        QTest::addColumn<int>("quick"); // palette index quick creation takes
        QTest::newRow("nothing used") << QList<int> {} << -1 << 0 << 0;
        QTest::newRow("first two used") << QList<int> {0, 1} << -1 << 2 << 2;
        QTest::newRow("hole in the middle") << QList<int> {0, 2} << -1 << 1 << 1;
        QTest::newRow("outside colour ignored") << QList<int> {-1} << -1 << 0 << 0;
        // When list 0 is being edited, its own colour 0 is offered again. Quick creation edits no
        // list, so it sees 0 and 1 as taken and picks 2.
        QTest::newRow("own colour counts as free") << QList<int> {0, 1} << 0 << 0 << 2;
        // Colours 0 and 1 are used twice and the others once. The least used ones are therefore 2
        // to 10, and the earliest of them, 2, wins.
        QTest::newRow("all used: least used, earliest on tie")
            << QList<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1} << -1 << -1 << 2;
        // With one use each, all the colours tie and the first of the palette is taken.
        QTest::newRow("all used once: first")
            << QList<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << -1 << -1 << 0;
    }

    void coloursComeFromThePalette()
    {
        QFETCH(QList<int>, used);
        QFETCH(int, editing);
        QFETCH(int, available);
        QFETCH(int, quick);
        const QStringList &palette = ColorTheme::categoryColorHexes();
        QList<TaskList> lists;
        for (int index : used)
            lists << list(QString("L%1").arg(lists.size()), index < 0 ? "#010203" : palette[index],
                lists.size() + 1);
        storeLists(lists);
        TaskListsViewModel viewModel;
        if (!lists.isEmpty())
            QCoro::waitFor(viewModel.loadTaskLists());

        // The id comes from the list that was stored, so it matches the loaded one. A row with -1
        // passes nullopt, meaning that no list's colour is exempt.
        const std::optional<QUuid> editingId
            = editing < 0 ? std::nullopt : std::optional(lists[editing].id);
        QCOMPARE(viewModel.getAvailableColorForTaskList(editingId),
            available < 0 ? std::nullopt : std::optional(palette[available]));
        // Works out the unused colours independently, in palette order. The edited list's colour
        // is not exempt here: with 0 and 1 used, the cache starts at colour 2 even in the row that
        // edits list 0.
        QStringList free;
        for (qsizetype i = 0; i < palette.size(); ++i) {
            if (!used.contains(int(i)))
                free << palette[i];
        }
        // The cache is empty until lists have been loaded, so the row that skips the load expects
        // an empty list although the whole palette is unused.
        QCOMPARE(viewModel.cachedAvailableColors(), lists.isEmpty() ? QStringList() : free);

        // Runs after the other checks because the list it adds takes a colour itself and would
        // change what counts as free.
        viewModel.createQuickTaskList(std::nullopt);
        QCOMPARE(viewModel.taskLists().last().color, palette[quick]);
    }

    void duplicationKeepsTheSourceColourWhenThePaletteIsFull()
    {
        // One list per palette entry leaves no free colour, which is the situation where the copy
        // falls back to the colour of its source.
        const QStringList &palette = ColorTheme::categoryColorHexes();
        QList<TaskList> lists;
        for (const QString &color : palette)
            lists << list(color, color, lists.size() + 1);
        // The sort order 20 leaves a gap after the lists above. The copy's 21 then shows that it
        // follows the highest order in use and not the number of lists.
        TaskList nested = list("Nested", palette[3], 20, lists.first().id);
        TagDefinition tag {QUuid::createUuid(), "Tag", "#FFFFFF", std::nullopt};
        nested.tagDefinitions << tag;
        lists << nested;
        storeLists(lists);
        TaskListsViewModel viewModel;
        QCoro::waitFor(viewModel.loadTaskLists());

        viewModel.duplicateTaskList(nested);
        const TaskList copy = viewModel.taskLists().last();
        QCOMPARE(copy.name, QString("Nested (Copy)"));
        QCOMPARE(copy.color, palette[3]);
        // The source is nested, but its copy becomes a top-level list at the end.
        QCOMPARE(copy.parentListId, std::nullopt);
        QCOMPARE(copy.sortOrder, 21);
        QCOMPARE(copy.propertyDefinitions.size(), nested.propertyDefinitions.size());
        for (qsizetype i = 0; i < copy.propertyDefinitions.size(); ++i) {
            QCOMPARE(copy.propertyDefinitions[i].name, nested.propertyDefinitions[i].name);
            // Definitions keep their names and positions but get new ids, so the copy's
            // definitions can be told apart from those of the source. The same holds for tags
            // below.
            QVERIFY(copy.propertyDefinitions[i].id != nested.propertyDefinitions[i].id);
        }
        QCOMPARE(copy.tagDefinitions.size(), 1);
        QCOMPARE(copy.tagDefinitions[0].name, QString("Tag"));
        QVERIFY(copy.tagDefinitions[0].id != tag.id);
        QVERIFY(viewModel.getTopLevelLists().last().id == copy.id);
        QCOMPARE(AppUndoManager::shared().undoMessage(), QString("Create List: Nested (Copy)"));
    }

    // The expected suffixes fit 255 times (1 - 0.1 * depth), cut to a whole number and held at 0.3
    // from depth 7 on. Depth 1 gives 229.5, so 229 or E5. Depth 6 expects 65 (101) and not 66
    // (102), because in floating point the factor lands just below 0.4 before the cut. Rounding in
    // place of cutting would break several rows.
    void depthShades_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("0") << 0 << "FF";
        QTest::newRow("1") << 1 << "E5";
        QTest::newRow("2") << 2 << "CC";
        QTest::newRow("3") << 3 << "B2";
        QTest::newRow("4") << 4 << "99";
        QTest::newRow("5") << 5 << "7F";
        QTest::newRow("6") << 6 << "65";
        QTest::newRow("7") << 7 << "4C";
        QTest::newRow("20") << 20 << "4C";
    }

    void depthShades()
    {
        QFETCH(int, depth);
        QFETCH(QString, suffix);
        QCOMPARE(TaskListsViewModel::getDepthShade("#78B9E6", depth), "#78B9E6" + suffix);
    }

    // The destination is an insertion point counted before the move, so moving A from 0 to 2 puts
    // it in front of C and gives BACD. A list's own index and the one after it both mean its
    // present place. With four lists, 4 is the end, while 5 and -1 are ignored. An empty order
    // marks the rows where nothing may change.
    void moveTaskListByDestinationIndex_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("order");
        QTest::newRow("down before C") << 0 << 2 << "BACD";
        QTest::newRow("to the end") << 0 << 4 << "BCDA";
        QTest::newRow("up to the front") << 3 << 0 << "DABC";
        QTest::newRow("up one") << 2 << 1 << "ACBD";
        QTest::newRow("own index") << 1 << 1 << "";
        QTest::newRow("next index") << 1 << 2 << "";
        QTest::newRow("past the end") << 1 << 5 << "";
        QTest::newRow("negative") << 1 << -1 << "";
    }

    void moveTaskListByDestinationIndex()
    {
        QFETCH(int, source);
        QFETCH(int, destination);
        QFETCH(QString, order);
        QList<TaskList> lists;
        // Orders from 10 to 13 are valid but differ from a fresh numbering, so a move that
        // renumbers can be told from one that was ignored.
        for (const char *name : {"A", "B", "C", "D"})
            lists << list(name, "#123456", 10 + lists.size());
        storeLists(lists);
        TaskListsViewModel viewModel;
        QCoro::waitFor(viewModel.loadTaskLists());
        // The tester watches the model's signals and fails the test when they do not agree with
        // its rows, so it has to be attached before the move.
        QAbstractItemModelTester tester(viewModel.taskListsModel());
        QSignalSpy moves(viewModel.taskListsModel(), &QAbstractItemModel::rowsMoved);
        QSignalSpy resets(viewModel.taskListsModel(), &QAbstractItemModel::modelReset);

        viewModel.moveTaskList(lists[source].id, destination);
        if (order.isEmpty()) {
            QCOMPARE(names(viewModel.taskLists()).join(""), QString("ABCD"));
            QCOMPARE(sortOrders(storedLists()), (QList<qint64> {10, 11, 12, 13}));
            QCOMPARE(moves.count(), 0);
            return;
        }
        QCOMPARE(names(viewModel.taskLists()).join(""), order);
        // A real move renumbers all the lists from 0, whatever their orders were before.
        QCOMPARE(sortOrders(viewModel.taskLists()), (QList<qint64> {0, 1, 2, 3}));
        // The store keeps its records in their old sequence; the new arrangement is held in the
        // sort orders alone. That is why the stored lists are sorted below before their names are
        // compared.
        QCOMPARE(names(storedLists()).join(""), QString("ABCD"));
        QCOMPARE(sortOrders(storedLists()).size(), 4);
        QList<TaskList> byOrder = storedLists();
        std::sort(byOrder.begin(), byOrder.end(),
            [](const TaskList &a, const TaskList &b) { return a.sortOrder < b.sortOrder; });
        QCOMPARE(names(byOrder).join(""), order);
        // The move has to arrive as a single row move. A model reset would show the same names but
        // make attached views rebuild.
        QCOMPARE(moves.count(), 1);
        QCOMPARE(resets.count(), 0);
        // Reorders are undoable like every other change.
        QCOMPARE(AppUndoManager::shared().undoStackNames().size(), 1);
        // Compares just the 11 characters of the fixed prefix and leaves the rest of the label
        // open.
        QCOMPARE(AppUndoManager::shared().undoStackNames().first().left(11), QString("Move List: "));
        QCoro::waitFor(AppUndoManager::shared().undo());
        QCOMPARE(names(viewModel.taskLists()).join(""), QString("ABCD"));
    }

    void filteredListsAreTopLevelMatchesBySortOrder()
    {
        TaskList work = list("Work", "#111111", 3);
        work.description = "Office things";
        TaskList home = list("Home", "#222222", 1);
        // The nested list has the lowest sort order, so it would come first if filtering forgot to
        // leave out lists with a parent.
        TaskList nested = list("Work stuff", "#333333", 0, work.id);
        storeLists({work, home, nested});
        TaskListsViewModel viewModel;
        QCoro::waitFor(viewModel.loadTaskLists());
        QCOMPARE(names(viewModel.filteredTaskLists()), (QStringList {"Home", "Work"}));
        // The search ignores letter case and covers the description too: "OFFICE" finds Work
        // through "Office things".
        viewModel.setSearchText("OFFICE");
        QCOMPARE(names(viewModel.filteredTaskLists()), QStringList {"Work"});
        viewModel.setSearchText("ho");
        // The search text narrows the top-level lists but not the children: "Work stuff" is still
        // returned although it does not contain "ho".
        QCOMPARE(names(viewModel.getTopLevelLists()), QStringList {"Home"});
        QCOMPARE(names(viewModel.getChildLists(work.id)), QStringList {"Work stuff"});
    }

    void updateReplacesSavesAndIsUndoable()
    {
        TaskList work = list("Work", "#111111", 1);
        storeLists({work});
        TaskListsViewModel viewModel;
        QCoro::waitFor(viewModel.loadTaskLists());
        // Moves the selection away from Work, so the test can show that updating a list that is
        // not selected leaves the selection alone.
        viewModel.createQuickTaskList(std::nullopt); // selects the new list

        TaskList renamed = work;
        renamed.name = "Job";
        viewModel.updateTaskList(renamed);
        QCOMPARE(names(storedLists()), (QStringList {"Job", "New List"}));
        QCOMPARE(AppUndoManager::shared().undoMessage(), QString("Update List: Job"));
        QCOMPARE(viewModel.selectedList()->name, QString("New List"));

        // Takes back the rename alone. The creation of New List is an older entry, so that list
        // stays in memory and in the store.
        undo();
        QCOMPARE(names(viewModel.taskLists()), (QStringList {"Work", "New List"}));
        QCOMPARE(names(storedLists()), (QStringList {"Work", "New List"}));
        redo();
        QCOMPARE(names(storedLists()), (QStringList {"Job", "New List"}));

        TaskList stranger = list("Stranger");
        // An update for an id that is not among the lists must be ignored completely: no undo
        // entry and no additional stored list.
        const QStringList history = AppUndoManager::shared().undoStackNames();
        viewModel.updateTaskList(stranger);
        QCOMPARE(AppUndoManager::shared().undoStackNames(), history);
        QCOMPARE(storedLists().size(), 2);
    }

    // The map from QML may be partial. Keys it holds replace the stored values, while missing
    // ones, such as the property definitions here, keep what was stored.
    void updateFromQmlMergesStoredKeys()
    {
        TaskList work = list("Work", "#111111", 1);
        storeLists({work});
        TaskListsViewModel viewModel;
        QCoro::waitFor(viewModel.loadTaskLists());
        QVERIFY(viewModel.updateTaskList(
            QVariantMap {{"id", uuidText(work.id)}, {"name", "Desk"}, {"color", "#5FBF4E"}}));
        QCOMPARE(storedLists().first().name, QString("Desk"));
        QCOMPARE(storedLists().first().color, QString("#5FBF4E"));
        QCOMPARE(storedLists().first().propertyDefinitions, work.propertyDefinitions);
        // A value of the wrong type refuses the update, and so does an id that matches no list in
        // the line below.
        QVERIFY(!viewModel.updateTaskList(QVariantMap {{"id", uuidText(work.id)}, {"name", 3}}));
        QVERIFY(!viewModel.updateTaskList(QVariantMap {{"id", uuidText(QUuid::createUuid())}}));
    }

    // Starts without a load so that no default list gets in the way. Redo must bring back the list
    // with its old id and must not leave a second entry on the undo stack.
    void createUndoRedoRoundTrip()
    {
        TaskListsViewModel viewModel;
        viewModel.createQuickTaskList(std::nullopt);
        // Taken as a copy, because the undo below empties the list it comes from.
        const TaskList created = viewModel.taskLists().first();
        undo();
        QVERIFY(viewModel.taskLists().isEmpty());
        QVERIFY(storedLists().isEmpty());
        QCOMPARE(viewModel.selectedList(), std::nullopt);
        redo();
        QCOMPARE(viewModel.taskLists().size(), 1);
        QCOMPARE(viewModel.taskLists().first().id, created.id);
        QCOMPARE(AppUndoManager::shared().undoStackNames(), QStringList {"Create List: New List"});
        QCOMPARE(AppUndoManager::shared().canRedo(), false);
    }

    void deletionArchivesRemovesAndUndoBringsTheTasksBack()
    {
        TaskList first = list("First", "#111111", 1);
        TaskList doomed = list("Doomed", "#222222", 2);
        storeLists({first, doomed});
        const QList<TaskItem> tasks
            = {task(doomed, "One", 0), task(doomed, "Two", 1), task(doomed, "Three", 2)};
        storeTasks(doomed, tasks);
        // Archive counts are compared with this starting value, so entries that are already there
        // do not matter.
        const qsizetype archivedBefore = archivedTasks().size();
        TaskListsViewModel viewModel;
        QCoro::waitFor(viewModel.loadTaskLists());
        // Adds a list behind Doomed and selects it. Undo then has to insert Doomed in the middle,
        // and the change of selection becomes visible.
        viewModel.createQuickTaskList(std::nullopt);
        viewModel.deleteTaskList(doomed);
        QCOMPARE(names(viewModel.taskLists()), (QStringList {"First", "New List"}));
        QCOMPARE(names(storedLists()), (QStringList {"First", "New List"}));
        QVERIFY(!taskFileExists(doomed.id));
        QCOMPARE(archivedTasks().size(), archivedBefore + 3);
        QCOMPARE(archivedTasks().first().deletedBy, ArchivedTask::DeletionSource::listDeletion);
        QCOMPARE(AppUndoManager::shared().undoMessage(), QString("Delete List: Doomed"));

        undo();
        // Back in its place, with its own sort order.
        QCOMPARE(names(viewModel.taskLists()), (QStringList {"First", "Doomed", "New List"}));
        QCOMPARE(viewModel.taskList(doomed.id)->sortOrder, 2);
        // Undo selects the restored list, even though New List was selected when Doomed was
        // deleted.
        QCOMPARE(viewModel.selectedList()->id, doomed.id);
        QCOMPARE(titles(storedTasks(doomed.id)), (QStringList {"One", "Two", "Three"}));
        // Undo restores the tasks but leaves their archive entries in place, so the count stays
        // three above the start.
        QCOMPARE(archivedTasks().size(), archivedBefore + 3);
    }

    // Deleting the selected list falls back to the first one left. Deleting the last list leaves
    // no selection, and no default list takes its place.
    void deletingTheSelectedListSelectsTheFirstRemaining()
    {
        TaskListsViewModel viewModel;
        viewModel.createQuickTaskList(std::nullopt);
        viewModel.createQuickTaskList(std::nullopt);
        const TaskList second = viewModel.taskLists().last();
        viewModel.deleteTaskList(second);
        QCOMPARE(viewModel.selectedList()->id, viewModel.taskLists().first().id);
        viewModel.deleteTaskList(viewModel.taskLists().first());
        QCOMPARE(viewModel.selectedList(), std::nullopt);
        QVERIFY(viewModel.taskLists().isEmpty());
    }

    // A list goes with everything nested below it, and its container task in the parent list
    // drops the link; one undo puts all of it back.
    void deletionTakesDescendantsAndUnlinksTheContainer()
    {
        // Builds three levels: Parent holds the task Project, whose sub-list holds the task Step,
        // whose sub-list holds Detail. Each sub-list is made by toggling a task into a container
        // and takes the task's title as its name.
        TaskList parent = list("Parent", "#111111", 1);
        storeLists({parent});
        TaskListsViewModel lists;
        QCoro::waitFor(lists.loadTaskLists());
        TaskListDetailViewModel parentTasks(parent);
        const QUuid containerId = *uuidFromText(QStringView(parentTasks.createTaskItem("Project")));
        parentTasks.toggleSubList(containerId, true, &lists);
        // Copies of the child and grandchild are kept, because their ids and colour are needed
        // after the deletion has removed them.
        const TaskList child = *lists.taskList(*parentTasks.taskItem(containerId)->childListId);
        TaskListDetailViewModel childTasks(child);
        childTasks.createTaskItem("Step");
        const QUuid stepId = childTasks.taskItems().first().id;
        childTasks.toggleSubList(stepId, true, &lists);
        const TaskList grandchild = *lists.taskList(*childTasks.taskItem(stepId)->childListId);
        TaskListDetailViewModel grandchildTasks(grandchild);
        grandchildTasks.createTaskItem("Detail");
        QTest::qWait(0); // the reloads the conversions started
        const qsizetype archivedBefore = archivedTasks().size();

        lists.deleteTaskList(child);
        QCOMPARE(names(lists.taskLists()), QStringList {"Parent"});
        QCOMPARE(names(storedLists()), QStringList {"Parent"});
        QVERIFY(!taskFileExists(child.id));
        QVERIFY(!taskFileExists(grandchild.id));
        // The two archived tasks are Step and Detail. Project belongs to the parent list and
        // survives as an ordinary task without a link.
        QCOMPARE(archivedTasks().size(), archivedBefore + 2);
        const TaskItem unlinked = storedTasks(parent.id).first();
        QCOMPARE(unlinked.childListId, std::nullopt);
        QCOMPARE(unlinked.childListColorHex, std::nullopt);
        // The open view model of the parent list catches up later than the store, so this
        // comparison retries until the link is gone.
        QTRY_COMPARE(parentTasks.taskItem(containerId)->childListId, std::nullopt);

        undo();
        QCOMPARE(names(lists.taskLists()), (QStringList {"Parent", "Project", "Step"}));
        QCOMPARE(titles(storedTasks(child.id)), QStringList {"Step"});
        QCOMPARE(titles(storedTasks(grandchild.id)), QStringList {"Detail"});
        QCOMPARE(lists.taskList(grandchild.id)->parentListId, child.id);
        // Undo has to restore both halves of the link: the child list id and the colour kept with
        // it on the container task.
        const TaskItem relinked = storedTasks(parent.id).first();
        QCOMPARE(relinked.childListId, child.id);
        QCOMPARE(relinked.childListColorHex, child.color);
        QTRY_COMPARE(parentTasks.taskItem(containerId)->childListId, child.id);

        redo();
        QCOMPARE(names(storedLists()), QStringList {"Parent"});
        QVERIFY(!taskFileExists(grandchild.id));
    }

    // The confirmation says what goes with the list: its own tasks and, counted with theirs,
    // every sub-list below it.
    void deletionMessageCountsTasksAndSubLists_data()
    {
        // A single kind of content is joined with "and its"; with both kinds the sub-lists come
        // first after a comma. Two direct sub-lists count as three because of the extra
        // grandchild. In the last row, 2 own tasks plus 3 sub-lists with 2 each make 8.
        QTest::addColumn<int>("tasks"); // in the list itself
        QTest::addColumn<int>("subLists"); // direct children, one grandchild under the first
        QTest::addColumn<int>("subListTasks"); // in each sub-list
        QTest::addColumn<QString>("message");
        const QString start = QStringLiteral("This will permanently delete the list");
        QTest::newRow("nothing") << 0 << 0 << 0 << start + ".";
        QTest::newRow("one task") << 1 << 0 << 0 << start + " and its 1 task.";
        QTest::newRow("tasks") << 3 << 0 << 0 << start + " and its 3 tasks.";
        QTest::newRow("an empty sub-list") << 0 << 1 << 0 << start + " and its 1 sub-list.";
        QTest::newRow("sub-lists, no tasks") << 0 << 2 << 0 << start + " and its 3 sub-lists.";
        QTest::newRow("a sub-list and a task") << 1 << 1 << 0
                                               << start + ", its 1 sub-list and 1 task.";
        QTest::newRow("tasks only below") << 0 << 1 << 1
                                          << start + ", its 1 sub-list and 1 task.";
        QTest::newRow("everything") << 2 << 2 << 2 << start + ", its 3 sub-lists and 8 tasks.";
    }

    void deletionMessageCountsTasksAndSubLists()
    {
        QFETCH(int, tasks);
        QFETCH(int, subLists);
        QFETCH(int, subListTasks);
        QFETCH(QString, message);
        const TaskList top = list("Top", "#78B9E6", 0);
        // Top takes index 0 and the unrelated list index 1, so sub-lists start at index 2. The
        // grandchild's parent and the fill loop below both depend on that layout.
        QList<TaskList> stored {top, list("Elsewhere", "#A8D5BA", 1)};
        for (int i = 0; i < subLists; ++i)
            stored << list(QStringLiteral("Sub %1").arg(i), "#E6B878", stored.size(), top.id);
        // A sub-list of the first sub-list counts too.
        if (subLists > 1)
            stored << list("Deeper", "#E6B878", stored.size(), stored.at(2).id);
        storeLists(stored);
        const auto fill = [](const TaskList &owner, int count) {
            QList<TaskItem> items;
            for (int i = 0; i < count; ++i)
                items << task(owner, QStringLiteral("T%1").arg(i), i);
            storeTasks(owner, items);
        };
        fill(top, tasks);
        fill(stored.at(1), 5); // another list's tasks are not counted
        for (qsizetype i = 2; i < stored.size(); ++i)
            fill(stored.at(i), subListTasks);
        TaskListsViewModel lists;
        QCoro::waitFor(lists.loadTaskLists());
        QCOMPARE(lists.deletionMessage(uuidText(top.id)), message);
        // An id that matches no list gives an empty message.
        QCOMPARE(lists.deletionMessage(uuidText(QUuid::createUuid())), QString());
    }

    // The undo entry stays in the shared manager after its view model is gone. Running it then
    // must not touch the store: the list remains, and the entry still moves over to the redo
    // stack.
    void undoActionsOutliveNothing()
    {
        auto *viewModel = new TaskListsViewModel;
        viewModel->createQuickTaskList(std::nullopt);
        delete viewModel;
        undo();
        QCOMPARE(names(storedLists()), QStringList {"New List"});
        QCOMPARE(AppUndoManager::shared().redoStackNames(), QStringList {"Create List: New List"});
    }
};

TOVRELA_TEST_MAIN(tst_TaskListsViewModel)
#include "tst_TaskListsViewModel.moc"

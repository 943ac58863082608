/*
 * Runs a task store on a real TaskListsViewModel and compares what its models show with what is in
 * storage and on the undo history. Before each test Home and Work are stored, a view model and its
 * store are built on them, and the lists are loaded. The tests then change lists and tasks through
 * the store, a list's own model or the lists view model, and step through the shared
 * AppUndoManager. Models are dropped and lists reloaded later, from the event loop, so checks that
 * depend on this first wait for it.
 */
#include "Features/TaskLists/TaskItemListModel.h"
#include "Features/TaskLists/TaskListDetailCache.h"
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskStore.h"
#include "Services/AppUndoManager.h"
#include "Utilities/Clock.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace TaskStoreFixture;

namespace {

// Blocks until the undo coroutine has finished, so the next line of a test can already check
// models and storage.
void undo()
{
    QCoro::waitFor(AppUndoManager::shared().undo());
}

void redo()
{
    QCoro::waitFor(AppUndoManager::shared().redo());
}

// Names of the steps that can still be undone, oldest first: the step the next undo takes back is
// the last entry.
QStringList undoNames()
{
    return AppUndoManager::shared().undoStackNames();
}

// The text must be a valid id, because the result is dereferenced unchecked. The empty string that
// addTask returns for a blank title must not be passed here.
QUuid idOf(const QString &text)
{
    return *uuidFromText(QStringView(text));
}

// Sorts its own copy, so the caller's list keeps its order. Tasks with equal positions stay in the
// order they were read.
QList<TaskItem> byPosition(QList<TaskItem> tasks)
{
    std::stable_sort(tasks.begin(), tasks.end(),
        [](const TaskItem &a, const TaskItem &b) { return a.position < b.position; });
    return tasks;
}

// One presentation of the lists: the cache a board, the nested columns or the outline keeps.
std::unique_ptr<TaskListDetailCache> presentation(TaskListsViewModel *lists)
{
    auto cache = std::make_unique<TaskListDetailCache>();
    cache->setViewModel(lists);
    return cache;
}

} // namespace

// Qt Test runs each private slot as a test of its own, with init before and cleanup after it, so
// no test can build on what another left behind.
class tst_TaskStore : public QObject
{
    Q_OBJECT

    TaskList home;
    TaskList work;
    // Owns the view model under test, and through it the store, which is created with the view
    // model as its parent.
    std::unique_ptr<TaskListsViewModel> lists;
    // Not owned here: it is valid from loadLists until lists is reset.
    TaskStore *store = nullptr;

    // The order matters: the lists are stored before the view model loads them, and the store is
    // attached before loading starts. Waiting for the load means that a test begins with Home and
    // Work present.
    void loadLists(const QList<TaskList> &stored)
    {
        storeLists(stored);
        lists = std::make_unique<TaskListsViewModel>();
        store = new TaskStore(lists.get(), lists.get());
        QCoro::waitFor(lists->loadTaskLists());
    }

private Q_SLOTS:
    void initTestCase() { startManualClock(); }

    // Home holds A, B and C at positions 0, 1 and 2, and Work stays empty. Several tests compare
    // the whole undo history, so they count on starting with an empty one.
    void init()
    {
        resetStore();
        home = list("Home", "#78B9E6", 0);
        work = list("Work", "#A8D5BA", 1);
        storeTasks(home, {task(home, "A", 0), task(home, "B", 1), task(home, "C", 2)});
        loadLists({home, work});
    }

    void cleanup()
    {
        // Destroying the view model takes the store with it, so the plain pointer is cleared right
        // after.
        lists.reset();
        store = nullptr;
    }

    // --- one model per list -------------------------------------------------------------------

    void presentationsShareTheOneModelOfAList()
    {
        QCOMPARE(lists->taskStore(), store);
        auto board = presentation(lists.get());
        auto outline = presentation(lists.get());
        TaskListDetailViewModel *fromBoard = board->viewModelFor(uuidText(home.id));
        TaskListDetailViewModel *fromOutline = outline->viewModelFor(uuidText(home.id));
        QVERIFY(fromBoard);
        QCOMPARE(fromBoard, fromOutline);
        QCOMPARE(fromBoard, store->detailViewModel(home.id));
        QCOMPARE(store->listModel(uuidText(home.id)), fromBoard->taskItemsModel());
        // Two presentations asked for Home and nobody asked for Work, so one model exists: models
        // are made on request and not per presentation.
        QCOMPARE(store->count(), 1);

        // A change through one presentation is the other's at once, not after a reload.
        store->addTask(uuidText(home.id), "D");
        QCOMPARE(titles(fromOutline->taskItems()), (QStringList {"A", "B", "C", "D"}));

        // Rebuilding one presentation leaves the model the other shows.
        QPointer<TaskListDetailViewModel> held(fromOutline);
        board->retainOnly({});
        board.reset();
        // Lets deferred deletions run. Without this turn of the event loop a model already
        // scheduled for deletion would still look alive.
        QTest::qWait(0);
        QVERIFY(held);
        QCOMPARE(outline->viewModelFor(uuidText(home.id)), held.data());
        // An id that no list has and a text that is no id both give null, not a new model.
        QCOMPARE(store->detailViewModel(QUuid::createUuid()), nullptr);
        QCOMPARE(store->detailViewModel(QString("not an id")), nullptr);
    }

    void undoFindsTheListByIdAfterEveryPresentationWasRebuilt()
    {
        auto board = presentation(lists.get());
        TaskListDetailViewModel *model = board->viewModelFor(uuidText(home.id));
        // An edit is made on a copy and handed back through updateTaskItem; changing the copy
        // alone does not touch the model.
        TaskItem starred = model->taskItems().first();
        starred.isImportant = true;
        model->updateTaskItem(starred);
        const TaskItem second = model->taskItems().at(1);
        model->deleteTaskItem(second);
        board.reset(); // a view-mode switch, a search with no match
        auto outline = presentation(lists.get());

        undo(); // the deletion
        undo(); // the star
        // The model is asked for again, since the pointer taken from the board need not have
        // survived the board.
        TaskListDetailViewModel *again = outline->viewModelFor(uuidText(home.id));
        QCOMPARE(titles(again->taskItems()), (QStringList {"A", "B", "C"}));
        QCOMPARE(again->taskItems().first().isImportant, false);
        QCOMPARE(titles(byPosition(storedTasks(home.id))), (QStringList {"A", "B", "C"}));
        QVERIFY(!storedTasks(home.id).first().isImportant);
        QVERIFY(AppUndoManager::shared().redoStackNames().size() == 2);
    }

    // New List, a task in it, undo twice, redo twice: the list is back with its task.
    void aNewListAndItsTaskComeBackThroughRedo()
    {
        lists->createQuickTaskList(std::nullopt);
        // Creating a quick list also selects it, which is how the test learns the new list's id.
        const TaskList created = *lists->selectedList();
        store->addTask(created.id, "First");
        QCOMPARE(undoNames(),
            (QStringList {"Create List: New List", "Create Task: First"}));

        undo();
        undo();
        QCOMPARE(lists->taskList(created.id), std::nullopt);
        QTest::qWait(0); // the dropped model goes
        // Redo runs in the order of creation: the first brings the list back, the second puts the
        // task into it.
        redo();
        redo();
        QVERIFY(lists->taskList(created.id));
        QCOMPARE(titles(store->detailViewModel(created.id)->taskItems()), QStringList {"First"});
        QCOMPARE(titles(storedTasks(created.id)), QStringList {"First"});
        QVERIFY(undoNames().size() == 2);
    }

    // Undoing a list's creation never takes tasks the user cannot get back.
    void undoingACreationKeepsTasksForItsRedo()
    {
        lists->createQuickTaskList(std::nullopt);
        const TaskList created = *lists->selectedList();
        // A task the history does not know (written by another window, say).
        storeTasks(created, {task(created, "Kept", 0)});
        undo();
        QCOMPARE(lists->taskList(created.id), std::nullopt);
        redo();
        QCOMPARE(titles(store->detailViewModel(created.id)->taskItems()), QStringList {"Kept"});
    }

    void undoneListDeletionShowsTheListWithItsTasksInItsPlace()
    {
        TaskList third = list("Errands", "#F4B183", 2);
        TaskListsViewModel *viewModel = lists.get();
        viewModel->createTaskList(third);
        third = *viewModel->taskList(third.id);
        AppUndoManager::shared().resetForTesting();
        auto board = presentation(viewModel);
        // Makes Home's model live before the deletion, so that there is one for the store to drop.
        QVERIFY(board->viewModelFor(uuidText(home.id)));

        viewModel->deleteTaskList(home);
        QTest::qWait(0);
        QCOMPARE(store->contains(home.id), false);
        undo();
        // Home returns to the front with its old sort order. Appended at the end, it would give
        // Work, Errands, Home.
        QCOMPARE(names(viewModel->taskLists()), (QStringList {"Home", "Work", "Errands"}));
        QCOMPARE(viewModel->taskList(home.id)->sortOrder, home.sortOrder);
        // The same board must hand out a usable model now, not the one dropped with the deletion.
        TaskListDetailViewModel *back = board->viewModelFor(uuidText(home.id));
        QCOMPARE(titles(back->taskItems()), (QStringList {"A", "B", "C"}));
    }

    void undoneTaskDeletionGoesBackWhereItWas()
    {
        TaskListDetailViewModel *model = store->detailViewModel(home.id);
        const TaskItem second = model->taskItems().at(1);
        model->deleteTaskItem(second);
        undo();
        // B was taken from index 1 and must return there; adding it at the end would give A, C, B.
        QCOMPARE(titles(model->taskItems()), (QStringList {"A", "B", "C"}));
        QCOMPARE(titles(storedTasks(home.id)), (QStringList {"A", "B", "C"}));
    }

    void reordersAreUndoable()
    {
        TaskListDetailViewModel *model = store->detailViewModel(home.id);
        // The target 3 is one past the last index of three tasks and puts A last: A, B, C becomes
        // B, C, A.
        QVERIFY(model->moveTaskItem(uuidText(model->taskItems().first().id), 3)); // a drop
        QCOMPARE(titles(model->taskItems()), (QStringList {"B", "C", "A"}));
        QCOMPARE(undoNames(), QStringList {"Move Task: A"});
        undo();
        QCOMPARE(titles(model->taskItems()), (QStringList {"A", "B", "C"}));
        QCOMPARE(titles(byPosition(storedTasks(home.id))), (QStringList {"A", "B", "C"}));

        lists->moveTaskList(work.id, 0);
        QCOMPARE(names(lists->taskLists()), (QStringList {"Work", "Home"}));
        QCOMPARE(undoNames().last(), QString("Move List: Work"));
        undo();
        QCOMPARE(names(lists->taskLists()), (QStringList {"Home", "Work"}));
        redo();
        QCOMPARE(names(lists->taskLists()), (QStringList {"Work", "Home"}));
    }

    // --- the list follows ---------------------------------------------------------------------

    void theListModelFollowsRenamesAndEditorSaves()
    {
        TaskListDetailViewModel *model = store->detailViewModel(home.id);
        QSignalSpy changed(model, &TaskListDetailViewModel::taskListChanged);
        TaskList renamed = *lists->taskList(home.id);
        renamed.name = "House";
        lists->updateTaskList(renamed);
        QCOMPARE(model->taskList().name, QString("House"));
        // The test requires that the change is announced, not how often.
        QVERIFY(changed.count() >= 1);

        // A save through the list's own model reaches the lists and stays there.
        QVERIFY(model->updateTaskList(QVariantMap {{"name", "Flat"}}));
        QCOMPARE(lists->taskList(home.id)->name, QString("Flat"));
        // Had the save reached only the model, the lists would still hold "House", and this
        // further change could bring that name back into the model.
        lists->createQuickTaskList(std::nullopt); // another change of the lists
        QCOMPARE(model->taskList().name, QString("Flat"));
    }

    // --- operations ---------------------------------------------------------------------------

    void operationsGoThroughTheListModel()
    {
        const QString listId = uuidText(home.id);
        // Fetched once and used to the end, so the row counts below also show that the operations
        // change this model and do not replace it.
        TaskItemListModel *rows = store->listModel(listId);
        // A title of blanks adds no task and returns an empty id. The count of 4 below, three
        // stored tasks plus "New", confirms it.
        QCOMPARE(store->addTask(listId, "   "), QString());
        const QString added = store->addTask(listId, "New");
        QCOMPARE(rows->count(), 4);

        QVERIFY(store->toggleTaskStatus(listId, added));
        const TaskItem done = *store->task(home.id, idOf(added));
        QCOMPARE(done.status, TaskStatus::completed);
        // The status is held twice, as a field and as the "Status" property, and a toggle has to
        // change both.
        QCOMPARE(done.properties.value("Status"), PropertyValue::select("Completed"));
        QVERIFY(store->toggleTaskStatus(listId, added));
        QCOMPARE(store->task(home.id, idOf(added))->status, TaskStatus::pending);

        QVERIFY(store->updateTaskFields(listId, added, {{"title", "Renamed"}}));
        QCOMPARE(rows->get(rows->indexOfId(added)).value<TaskItemGadget>().title(),
            QString("Renamed"));
        QVERIFY(store->deleteTask(listId, added));
        QCOMPARE(rows->count(), 3);
        // The task is gone by now, and the next line looks for it in a list that does not have it.
        // Both calls report false instead of acting on something else.
        QVERIFY(!store->deleteTask(listId, added));
        QVERIFY(!store->toggleTaskStatus(uuidText(work.id), added));

        // Five steps for five successful calls: the refused ones leave no entry. Both toggles
        // carry the title of their time, while the renaming is already listed under the new title.
        QCOMPARE(undoNames(),
            (QStringList {"Create Task: New", "Update Task: New", "Update Task: New",
                "Update Task: Renamed", "Delete Task: Renamed"}));
        undo();
        QCOMPARE(rows->count(), 4);
    }

    void aDuplicateIsPendingJustAfterItsSourceAndUndoable()
    {
        TaskListDetailViewModel *model = store->detailViewModel(home.id);
        TaskItem source = model->taskItems().first();
        source.status = TaskStatus::completed;
        // Brings the "Status" property in line with the field set above, so the source is
        // completed in both places before it is copied.
        source.syncTaskFieldsToProperties();
        model->updateTaskItem(source);
        // Drops the step made by completing the source, so the last check sees the duplication
        // alone.
        AppUndoManager::shared().resetForTesting();

        model->duplicateTaskItem(uuidText(source.id));
        QCOMPARE(titles(model->taskItems()), (QStringList {"A", "A (Copy)", "B", "C"}));
        const TaskItem copy = model->taskItems().at(1);
        QCOMPARE(copy.status, TaskStatus::pending);
        QCOMPARE(copy.properties.value("Status"), PropertyValue::select("Pending"));
        QCOMPARE(titles(byPosition(storedTasks(home.id))),
            (QStringList {"A", "A (Copy)", "B", "C"}));
        QCOMPARE(undoNames(), QStringList {"Create Task: A (Copy)"});
    }

    // --- sub-lists ----------------------------------------------------------------------------

    // Folding a sub-list back deletes nothing: its own sub-lists stay, under the moved task.
    void foldingBackKeepsDeeperLists()
    {
        TaskListDetailViewModel *model = store->detailViewModel(home.id);
        const QUuid containerId = model->taskItems().first().id;
        // Unfolding turns A into the container of a new sub-list, whose id it then keeps in
        // childListId. The test builds Home > A > child list > Inner > grandchild list > Deep.
        model->toggleSubList(containerId, true, lists.get());
        const QUuid childId = *model->taskItem(containerId)->childListId;
        TaskListDetailViewModel *child = store->detailViewModel(childId);
        QVERIFY(child);
        const QUuid innerId = idOf(child->createTaskItem("Inner"));
        child->toggleSubList(innerId, true, lists.get());
        const QUuid grandchildId = *child->taskItem(innerId)->childListId;
        store->addTask(grandchildId, "Deep");
        QTest::qWait(0);

        model->toggleSubList(containerId, false, lists.get());
        QTest::qWait(0);
        // Folding back can leave the lists loading, so this polls until they are done. Checked
        // earlier, the lists could still be in a state between.
        QTRY_COMPARE(lists->isLoading(), false);
        QCOMPARE(lists->taskList(childId), std::nullopt);
        const std::optional<TaskList> grandchild = lists->taskList(grandchildId);
        QVERIFY(grandchild);
        // The grandchild hung under the child list that has just gone, so it moves up one level to
        // Home.
        QCOMPARE(grandchild->parentListId, home.id);
        const TaskItem moved = store->detailViewModel(home.id)->taskItems().last();
        QCOMPARE(moved.title, QString("Inner"));
        QCOMPARE(moved.childListId, grandchildId);
        // Compared with the id of the task now in Home and not with innerId, because folding moves
        // tasks as copies that may have other ids.
        QCOMPARE(grandchild->parentContainerTaskId, moved.id);
        QCOMPARE(titles(storedTasks(grandchildId)), QStringList {"Deep"});
        // The storage is asked as well: a grandchild kept only in memory would be lost at the next
        // load.
        const QList<TaskList> stored = storedLists();
        QVERIFY(std::any_of(stored.cbegin(), stored.cend(),
            [&](const TaskList &each) { return each.id == grandchildId; }));
    }

    // Folding back is one step on the history, named for it; its undo brings the sub-list
    // back with its own tasks (their ids, its deeper list under them) in place of the moved
    // copies, and redo folds it again.
    void foldingBackUndoesAsOneStep()
    {
        TaskListDetailViewModel *model = store->detailViewModel(home.id);
        const QUuid containerId = model->taskItems().first().id;
        model->toggleSubList(containerId, true, lists.get());
        // A copy of the container as it was while unfolded; its list id and colour are what an
        // undo has to restore.
        const TaskItem linked = *model->taskItem(containerId);
        const QUuid childId = *linked.childListId;
        TaskListDetailViewModel *child = store->detailViewModel(childId);
        // Two kinds of task are folded: Pack is a plain one, Inner carries a deeper list that has
        // to follow it.
        const QUuid packId = idOf(child->createTaskItem("Pack"));
        const QUuid innerId = idOf(child->createTaskItem("Inner"));
        child->toggleSubList(innerId, true, lists.get());
        const QUuid grandchildId = *child->taskItem(innerId)->childListId;
        store->addTask(grandchildId, "Deep");
        QTest::qWait(0);
        QTRY_COMPARE(lists->isLoading(), false);
        // Whole tasks are kept, not just titles, so the later comparison also notices changed ids
        // or links.
        const QList<TaskItem> childBefore = byPosition(storedTasks(childId));
        // The setup has left steps of its own, so the checks compare with this list plus the one
        // step for folding.
        const QStringList namesBefore = undoNames();

        model->toggleSubList(containerId, false, lists.get());
        QTest::qWait(0);
        QTRY_COMPARE(lists->isLoading(), false);
        // Folding moves two tasks, gives the grandchild list a new parent and removes the child
        // list, yet adds a single entry.
        QCOMPARE(undoNames(), namesBefore + QStringList {"Convert back to Task: A"});
        QCOMPARE(AppUndoManager::shared().undoMessage(), QString("Convert back to Task: A"));
        QCOMPARE(titles(model->taskItems()), (QStringList {"A", "B", "C", "Pack", "Inner"}));

        // Used after both undos. It looks the models up anew, because folding drops the child's
        // model. A failed check leaves just this lambda: the test is marked as failed, but its
        // remaining lines still run.
        const auto checkUnfolded = [&] {
            TaskListDetailViewModel *homeModel = store->detailViewModel(home.id);
            QCOMPARE(titles(homeModel->taskItems()), (QStringList {"A", "B", "C"}));
            QCOMPARE(titles(byPosition(storedTasks(home.id))), (QStringList {"A", "B", "C"}));
            QCOMPARE(homeModel->taskItem(containerId)->childListId, childId);
            QCOMPARE(homeModel->taskItem(containerId)->childListColorHex, linked.childListColorHex);
            QCOMPARE(storedTasks(home.id).first().childListId, childId);
            const std::optional<TaskList> back = lists->taskList(childId);
            QVERIFY(back);
            QCOMPARE(back->parentContainerTaskId, containerId);
            // Equal in every compared field, so the original tasks are back and not copies of
            // them.
            QCOMPARE(byPosition(storedTasks(childId)), childBefore);
            TaskListDetailViewModel *restored = store->detailViewModel(childId);
            QVERIFY(restored);
            QCOMPARE(restored->taskItem(packId)->title, QString("Pack"));
            QCOMPARE(restored->taskItem(innerId)->childListId, grandchildId);
            const std::optional<TaskList> grandchild = lists->taskList(grandchildId);
            QCOMPARE(grandchild->parentListId, childId);
            QCOMPARE(grandchild->parentContainerTaskId, innerId);
            QCOMPARE(titles(storedTasks(grandchildId)), QStringList {"Deep"});
        };
        undo();
        QTest::qWait(0);
        checkUnfolded();
        QCOMPARE(undoNames(), namesBefore);
        QCOMPARE(AppUndoManager::shared().redoMessage(), QString("Convert back to Task: A"));

        redo();
        QTest::qWait(0);
        QTRY_COMPARE(lists->isLoading(), false);
        QCOMPARE(lists->taskList(childId), std::nullopt);
        QCOMPARE(titles(store->detailViewModel(home.id)->taskItems()),
            (QStringList {"A", "B", "C", "Pack", "Inner"}));
        QCOMPARE(lists->taskList(grandchildId)->parentListId, home.id);
        // The copies a redo made are the ones the next undo takes out.
        undo();
        QTest::qWait(0);
        // If the second undo looked for the copies of the first folding, the ones made by redo
        // would stay, and Home would show A, B, C, Pack, Inner instead of A, B, C.
        checkUnfolded();
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below;
// without it the meta-object code would be missing at link time.
TOVRELA_TEST_MAIN(tst_TaskStore)
#include "tst_TaskStore.moc"

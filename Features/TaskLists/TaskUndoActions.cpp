/*
 * Builds undoable actions for task and list changes and hands them to the shared AppUndoManager.
 * Each register method pairs an undo coroutine with a redo coroutine that replay the change
 * through the view model's own operations, working from copies taken at registration. Task actions
 * look up their list through a ListTarget at run time, while list actions hold the lists view
 * model weakly; when the model cannot be found, the step does nothing. Two actions also share a
 * heap record between undo and redo, because one direction produces data that the other needs.
 */
#include "Features/TaskLists/TaskUndoActions.h"

#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskStore.h"
#include "Services/AppUndoManager.h"
#include "Services/LocalStorage.h"

#include <QPointer>

#include <memory>

namespace {

// Where a task action finds its list when it runs: through the store by the list's id, or,
// for a view model made outside any store, that view model while it lives.
class ListTarget
{
public:
    // A null view model is accepted and leaves all three members empty, so the action is still
    // registered but resolves to nothing. The list's id is copied now because the view model may
    // be gone when the action runs.
    explicit ListTarget(TaskListDetailViewModel *viewModel)
        : m_store(viewModel ? viewModel->taskStore() : nullptr),
          m_listId(viewModel ? viewModel->taskList().id : QUuid()), m_viewModel(viewModel)
    { }

    // Called anew on each run instead of once at registration, so an action never keeps a raw
    // pointer between runs. Callers must test the result for null.
    TaskListDetailViewModel *resolve() const
    {
        // The store takes precedence even while the original view model is alive, since the store
        // may by then serve the list through a different one.
        if (m_store)
            return m_store->detailViewModel(m_listId);
        return m_viewModel;
    }

private:
    // The lambdas copy the whole target, and a weak pointer lets those copies sit in the undo
    // history without dangling once the store is destroyed.
    QPointer<TaskStore> m_store;
    QUuid m_listId;
    QPointer<TaskListDetailViewModel> m_viewModel;
};

} // namespace

// Undo deletes and redo restores the captured task, so redo brings back the same record with its
// id instead of creating a new task.
void TaskUndoActions::registerTaskCreation(const TaskItem &task, TaskListDetailViewModel *viewModel)
{
    const ListTarget target(viewModel);
    // None of the coroutines here awaits anything. A lambda coroutine reads its captures from the
    // closure object, so adding a co_await would require that closure to outlive the suspension.
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Create Task: ") + task.title,
        [target, task]() -> QCoro::Task<void> {
            if (TaskListDetailViewModel *model = target.resolve())
                model->deleteTaskItem(task);
            co_return;
        },
        [target, task]() -> QCoro::Task<void> {
            if (TaskListDetailViewModel *model = target.resolve())
                model->restoreTaskItem(task);
            co_return;
        }));
}

// Both directions write a whole task record. Undo therefore also puts back fields that changed
// after this update by a route that registered no action.
void TaskUndoActions::registerTaskUpdate(
    const TaskItem &oldTask, const TaskItem &newTask, TaskListDetailViewModel *viewModel)
{
    const ListTarget target(viewModel);
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Update Task: ") + newTask.title,
        [target, oldTask]() -> QCoro::Task<void> {
            if (TaskListDetailViewModel *model = target.resolve())
                model->updateTaskItem(oldTask);
            co_return;
        },
        [target, newTask]() -> QCoro::Task<void> {
            if (TaskListDetailViewModel *model = target.resolve())
                model->updateTaskItem(newTask);
            co_return;
        }));
}

// The index goes to the undo alone and is passed on unchanged, including the default of -1 when
// the caller gave no row. Redo works from the task record and needs no position.
void TaskUndoActions::registerTaskDeletion(
    const TaskItem &task, TaskListDetailViewModel *viewModel, int index)
{
    const ListTarget target(viewModel);
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Delete Task: ") + task.title,
        [target, task, index]() -> QCoro::Task<void> {
            if (TaskListDetailViewModel *model = target.resolve())
                model->restoreTaskItem(task, index);
            co_return;
        },
        [target, task]() -> QCoro::Task<void> {
            if (TaskListDetailViewModel *model = target.resolve())
                model->deleteTaskItem(task);
            co_return;
        }));
}

// Undo swaps the two arguments: a move from 1 to 4 is undone by moveTaskFromIndex(4, 1). That is
// an exact inverse only if toIndex is the row where the task ended up and the order has not
// changed since, because the calls identify the task by row, not by id.
void TaskUndoActions::registerTaskMove(
    const TaskItem &task, int fromIndex, int toIndex, TaskListDetailViewModel *viewModel)
{
    const ListTarget target(viewModel);
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Move Task: ") + task.title,
        [target, fromIndex, toIndex]() -> QCoro::Task<void> {
            if (TaskListDetailViewModel *model = target.resolve())
                model->moveTaskFromIndex(toIndex, fromIndex);
            co_return;
        },
        [target, fromIndex, toIndex]() -> QCoro::Task<void> {
            if (TaskListDetailViewModel *model = target.resolve())
                model->moveTaskFromIndex(fromIndex, toIndex);
            co_return;
        }));
}

void TaskUndoActions::registerSubListFold(const TaskListDetailViewModel::SubListFold &fold,
    TaskListDetailViewModel *viewModel, TaskListsViewModel *parentViewModel)
{
    const ListTarget target(viewModel);
    // A redo folds again with fresh copies; the undo after it must take those out.
    auto record = std::make_shared<TaskListDetailViewModel::SubListFold>(fold);
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Convert back to Task: ") + fold.container.title,
        [target, record, parent = QPointer(parentViewModel)]() -> QCoro::Task<void> {
            // The parent is a weak pointer of its own and may be null here even though the list
            // was found; it is passed on without a test.
            if (TaskListDetailViewModel *model = target.resolve())
                model->unfoldSubList(*record, parent);
            co_return;
        },
        [target, record, parent = QPointer(parentViewModel)]() -> QCoro::Task<void> {
            TaskListDetailViewModel *model = target.resolve();
            if (!model)
                co_return;
            // The container's id is read from the old record before the new one replaces it. When
            // the fold yields nothing, the record keeps its previous contents.
            if (auto again = model->foldSubList(record->container.id, parent))
                *record = *again;
        }));
}

// The shared list starts empty and is filled by the undo, which runs before any redo can. It has
// to be shared: a copy in each lambda would leave the redo with the empty list from registration.
void TaskUndoActions::registerTaskListCreation(
    const TaskList &taskList, TaskListsViewModel *viewModel)
{
    // Tasks the list holds when its creation is undone come back with it on redo: undoing a
    // creation must never cost work the user cannot get back.
    auto tasksAtUndo = std::make_shared<QList<TaskItem>>();
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Create List: ") + taskList.name,
        [viewModel = QPointer(viewModel), taskList, tasksAtUndo]() -> QCoro::Task<void> {
            // With the view model gone nothing is deleted, so there is no need to load the tasks
            // either.
            if (!viewModel)
                co_return;
            *tasksAtUndo = LocalStorage().loadTaskItems(taskList.id);
            // Must come after the load above, which reads the tasks from storage while the list
            // still exists.
            viewModel->deleteTaskList(taskList);
        },
        [viewModel = QPointer(viewModel), taskList, tasksAtUndo]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->restoreTaskList(taskList, *tasksAtUndo);
            co_return;
        }));
}

void TaskUndoActions::registerTaskListUpdate(
    const TaskList &oldList, const TaskList &newList, TaskListsViewModel *viewModel)
{
    // The QPointer becomes null when the view model is destroyed, so an action that outlives it
    // ends quietly. The list actions below depend on the same check.
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Update List: ") + newList.name,
        [viewModel = QPointer(viewModel), oldList]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->updateTaskList(oldList);
            co_return;
        },
        [viewModel = QPointer(viewModel), newList]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->updateTaskList(newList);
            co_return;
        }));
}

// Undo restores from the tasks and deletion details captured here, however often the step is
// undone and redone. They must therefore be collected before the list is deleted.
void TaskUndoActions::registerTaskListDeletion(const TaskList &taskList,
    const QList<TaskItem> &tasks, TaskListsViewModel *viewModel,
    const TaskListsViewModel::ListDeletion &deletion)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Delete List: ") + taskList.name,
        [viewModel = QPointer(viewModel), taskList, tasks, deletion]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->restoreTaskList(taskList, tasks, deletion);
            co_return;
        },
        [viewModel = QPointer(viewModel), taskList]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->deleteTaskList(taskList);
            co_return;
        }));
}

// The list is found by id and only its destination differs: after a move from 0 to 3, undo sends
// it to 0 and redo to 3. The name serves only the action's title.
void TaskUndoActions::registerTaskListMove(const QUuid &listId, const QString &name,
    int fromIndex, int toIndex, TaskListsViewModel *viewModel)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Move List: ") + name,
        [viewModel = QPointer(viewModel), listId, fromIndex]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->moveTaskListToIndex(listId, fromIndex);
            co_return;
        },
        [viewModel = QPointer(viewModel), listId, toIndex]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->moveTaskListToIndex(listId, toIndex);
            co_return;
        }));
}

#include "Features/TaskLists/TaskUndoActions.h"

#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Services/AppUndoManager.h"
#include "Services/LocalStorage.h"

#include <QPointer>

void TaskUndoActions::registerTaskCreation(const TaskItem &task, TaskListDetailViewModel *viewModel)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Create Task: ") + task.title,
        [viewModel = QPointer(viewModel), task]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->deleteTaskItem(task);
            co_return;
        },
        [viewModel = QPointer(viewModel), task]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->restoreTaskItem(task);
            co_return;
        }));
}

void TaskUndoActions::registerTaskUpdate(
    const TaskItem &oldTask, const TaskItem &newTask, TaskListDetailViewModel *viewModel)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Update Task: ") + newTask.title,
        [viewModel = QPointer(viewModel), oldTask]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->updateTaskItem(oldTask);
            co_return;
        },
        [viewModel = QPointer(viewModel), newTask]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->updateTaskItem(newTask);
            co_return;
        }));
}

void TaskUndoActions::registerTaskDeletion(const TaskItem &task, TaskListDetailViewModel *viewModel)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Delete Task: ") + task.title,
        [viewModel = QPointer(viewModel), task]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->restoreTaskItem(task);
            co_return;
        },
        [viewModel = QPointer(viewModel), task]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->deleteTaskItem(task);
            co_return;
        }));
}

void TaskUndoActions::registerTaskMove(
    const TaskItem &task, int fromIndex, int toIndex, TaskListDetailViewModel *viewModel)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Move Task: ") + task.title,
        [viewModel = QPointer(viewModel), fromIndex, toIndex]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->moveTaskFromIndex(toIndex, fromIndex);
            co_return;
        },
        [viewModel = QPointer(viewModel), fromIndex, toIndex]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->moveTaskFromIndex(fromIndex, toIndex);
            co_return;
        }));
}

void TaskUndoActions::registerTaskListCreation(
    const TaskList &taskList, TaskListsViewModel *viewModel)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Create List: ") + taskList.name,
        [viewModel = QPointer(viewModel), taskList]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->deleteTaskList(taskList);
            co_return;
        },
        [viewModel = QPointer(viewModel), taskList]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->createTaskList(taskList);
            co_return;
        }));
}

void TaskUndoActions::registerTaskListUpdate(
    const TaskList &oldList, const TaskList &newList, TaskListsViewModel *viewModel)
{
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

void TaskUndoActions::registerTaskListDeletion(const TaskList &taskList,
    const QList<TaskItem> &tasks, TaskListsViewModel *viewModel,
    const TaskListsViewModel::ListDeletion &deletion)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Delete List: ") + taskList.name,
        [viewModel = QPointer(viewModel), taskList, tasks, deletion]() -> QCoro::Task<void> {
            if (!viewModel)
                co_return;
            viewModel->createTaskList(taskList);
            LocalStorage storage;
            for (const TaskItem &task : tasks)
                storage.saveTaskItem(task);
            viewModel->restoreDeletion(deletion);
        },
        [viewModel = QPointer(viewModel), taskList]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->deleteTaskList(taskList);
            co_return;
        }));
}

#pragma once

#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QList>

// The undo actions of task and list changes. Each one captures copies of the records and the
// list's id. A task action finds the list's live model through the task store again when it
// runs, so it works whatever view was rebuilt or list restored in between; only a view model
// made outside any store is held directly (weakly). List actions call the lists view model that
// made the change.
class TaskUndoActions
{
public:
    TaskUndoActions() = delete;

    static void registerTaskCreation(const TaskItem &task, TaskListDetailViewModel *viewModel);
    static void registerTaskUpdate(
        const TaskItem &oldTask, const TaskItem &newTask, TaskListDetailViewModel *viewModel);
    // index: where the task stood in its list's rows.
    static void registerTaskDeletion(
        const TaskItem &task, TaskListDetailViewModel *viewModel, int index = -1);
    static void registerTaskMove(
        const TaskItem &task, int fromIndex, int toIndex, TaskListDetailViewModel *viewModel);

    // One step for a sub-list folded back into its container's list, named for that.
    static void registerSubListFold(const TaskListDetailViewModel::SubListFold &fold,
        TaskListDetailViewModel *viewModel, TaskListsViewModel *parentViewModel);

    static void registerTaskListCreation(const TaskList &taskList, TaskListsViewModel *viewModel);
    static void registerTaskListUpdate(
        const TaskList &oldList, const TaskList &newList, TaskListsViewModel *viewModel);
    // deletion holds the sub-lists and the container link that went with the list.
    static void registerTaskListDeletion(const TaskList &taskList, const QList<TaskItem> &tasks,
        TaskListsViewModel *viewModel, const TaskListsViewModel::ListDeletion &deletion = {});
    static void registerTaskListMove(const QUuid &listId, const QString &name, int fromIndex,
        int toIndex, TaskListsViewModel *viewModel);
};

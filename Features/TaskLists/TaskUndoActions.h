#pragma once

#include "Features/TaskLists/TaskListsViewModel.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QList>

class TaskListDetailViewModel;

// The undo actions of task and list changes. Each one captures copies of the records and a
// weak reference to the view model that made the change; its callbacks call that view model's
// ordinary operations again, and do nothing once the view model is gone.
class TaskUndoActions
{
public:
    TaskUndoActions() = delete;

    static void registerTaskCreation(const TaskItem &task, TaskListDetailViewModel *viewModel);
    static void registerTaskUpdate(
        const TaskItem &oldTask, const TaskItem &newTask, TaskListDetailViewModel *viewModel);
    static void registerTaskDeletion(const TaskItem &task, TaskListDetailViewModel *viewModel);
    static void registerTaskMove(
        const TaskItem &task, int fromIndex, int toIndex, TaskListDetailViewModel *viewModel);

    static void registerTaskListCreation(const TaskList &taskList, TaskListsViewModel *viewModel);
    static void registerTaskListUpdate(
        const TaskList &oldList, const TaskList &newList, TaskListsViewModel *viewModel);
    // deletion holds the sub-lists and the container link that went with the list.
    static void registerTaskListDeletion(const TaskList &taskList, const QList<TaskItem> &tasks,
        TaskListsViewModel *viewModel, const TaskListsViewModel::ListDeletion &deletion = {});
};

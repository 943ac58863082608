/*
 * Saves an edited task, records a fresh completion and announces the saved copy. updateTask does
 * this synchronously and in that order, so a handler attached through subscribe, which runs later,
 * finds the task already passed to storage.
 */
#include "Services/TaskSyncService.h"

#include "Services/TaskCompletionTracker.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"

#include <algorithm>

TaskSyncService &TaskSyncService::shared()
{
    // Created on first use and never deleted, so it stays usable while other statics are destroyed
    // at exit.
    static TaskSyncService *instance = new TaskSyncService;
    return *instance;
}

TaskSyncService::TaskSyncService()
{
    // Queued delivery copies the event through Qt's meta-type system, which has to know the type.
    qRegisterMetaType<TaskSyncService::TaskUpdateEvent>();
}

void TaskSyncService::updateTask(const TaskItem &task, UpdateSource source, UpdateAction action)
{
    if (task.title.isEmpty()) {
        Console::print(
            QStringLiteral("⚠️ TaskSyncService: Cannot update task with empty title"));
        return;
    }

    TaskItem copy = task;
    copy.updatedAt = Clock::now();
    copy.syncTaskFieldsToProperties();

    // What the file held before this save tells a completion from a repeated edit of a task
    // that was already completed; only the change to "Completed" is logged.
    const QList<TaskItem> stored = m_localStorage.loadTaskItems(copy.listId);
    const auto previous = std::find_if(
        stored.cbegin(), stored.cend(), [&](const TaskItem &each) { return each.id == copy.id; });
    const bool wasCompleted
        = previous != stored.cend() && previous->status == TaskStatus::completed;

    // Must stay after the read above; otherwise the stored status would already be the new one and
    // no completion would be logged.
    m_localStorage.saveTaskItem(copy);

    if (action == UpdateAction::statusChanged && copy.status == TaskStatus::completed
        && !wasCompleted) {
        const QList<TaskList> lists = m_localStorage.loadTaskLists();
        const auto list = std::find_if(lists.cbegin(), lists.cend(),
            [&](const TaskList &each) { return each.id == copy.listId; });
        // If the task's list is unknown, the completion goes unlogged but the update is still
        // announced.
        if (list != lists.cend())
            TaskCompletionTracker::shared().trackCompletion(copy, *list, std::nullopt);
    }

    Q_EMIT taskUpdated(TaskUpdateEvent {copy, source, action});
}

QMetaObject::Connection TaskSyncService::subscribe(
    QObject *context, std::function<void(const TaskUpdateEvent &)> handler)
{
    return connect(
        this, &TaskSyncService::taskUpdated, context,
        [handler = std::move(handler)](const TaskUpdateEvent &event) { handler(event); },
        Qt::QueuedConnection);
}

#pragma once

#include "Models/TaskItem.h"
#include "Models/TaskList.h"
#include "Services/LocalStorage.h"

#include <QMetaType>
#include <QObject>

#include <functional>

// The one channel through which an edited task is saved and announced to every open task
// list: the calendar's task blocks and the list view models send their edits here, and every
// list view model applies the ones that did not come from a task list.
class TaskSyncService : public QObject
{
    Q_OBJECT

public:
    enum class UpdateSource { calendar, taskList, external };
    enum class UpdateAction { created, updated, deleted, statusChanged };

    struct TaskUpdateEvent
    {
        TaskItem task; // as saved
        UpdateSource source = UpdateSource::external;
        UpdateAction action = UpdateAction::updated;
    };

    struct TaskListUpdateEvent
    {
        TaskList taskList;
        UpdateSource source = UpdateSource::external;
        UpdateAction action = UpdateAction::updated;
    };

    static TaskSyncService &shared();

    // Saves a copy stamped now with its system properties re-synced, logs a completion when the
    // status has just become "Completed", then announces the copy. A task without a title is
    // refused: nothing is saved, logged or sent.
    void updateTask(const TaskItem &task, UpdateSource source, UpdateAction action);

    // Calls handler with every event sent while context lives, on a later turn of context's
    // (the main) thread: a handler never runs inside the sender's call.
    QMetaObject::Connection subscribe(
        QObject *context, std::function<void(const TaskUpdateEvent &)> handler);

Q_SIGNALS:
    // Emitted synchronously inside updateTask(); subscribe() delivers it queued.
    void taskUpdated(const TaskSyncService::TaskUpdateEvent &event);

private:
    TaskSyncService();

    LocalStorage m_localStorage;
};

Q_DECLARE_METATYPE(TaskSyncService::TaskUpdateEvent)

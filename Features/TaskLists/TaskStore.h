#pragma once

#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TaskItemListModel;
class TaskListDetailViewModel;
class TaskListsViewModel;
Q_MOC_INCLUDE("Features/TaskLists/TaskItemListModel.h")
Q_MOC_INCLUDE("Features/TaskLists/TaskListDetailViewModel.h")
Q_MOC_INCLUDE("Features/TaskLists/TaskListsViewModel.h")

// The one owner of task state: one live view model, and so one row model, per task list for
// the whole application. Every view of a list (board column, nested column, outline node, the
// property editor, the task table, calendar task blocks, the sidebar's pane) asks the store for
// that list's model and binds to it; filters and sorts are proxies over it. Undo actions name a
// list by its id and find its model here again, so they work whatever view was rebuilt since.
//
// A list's model is made on first ask and dropped when its list leaves the lists view model;
// asking again after the list came back (an undone deletion) makes it anew from its file.
class TaskStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the composition root")
    // The lists whose models the store hands out.
    Q_PROPERTY(TaskListsViewModel *taskListsViewModel READ taskListsViewModel CONSTANT)
    // How many list models are alive now.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit TaskStore(TaskListsViewModel *taskLists, QObject *parent = nullptr);
    ~TaskStore() override;

    TaskListsViewModel *taskListsViewModel() const { return m_taskLists; }
    int count() const { return int(m_models.size()); }

    // --- one live model per list ------------------------------------------------------------
    // The list's view model (tasks, schema, saves), made on first ask; null for an id of no
    // list the lists view model holds.
    TaskListDetailViewModel *detailViewModel(const QUuid &listId);
    Q_INVOKABLE TaskListDetailViewModel *detailViewModel(const QString &listId);
    // The rows of that list's tasks; null like detailViewModel.
    TaskItemListModel *listModel(const QUuid &listId);
    Q_INVOKABLE TaskItemListModel *listModel(const QString &listId);
    // Whether that list's model is alive now (asking does not make it).
    Q_INVOKABLE bool contains(const QString &listId) const;
    bool contains(const QUuid &listId) const { return m_models.contains(listId); }
    // Makes the models of these lists that are not alive yet.
    Q_INVOKABLE void prepare(const QStringList &listIds);

    // --- task operations, each through the list's model and on the undo history -------------
    // The new task's id, or none when the title is blank or the list unknown.
    std::optional<QUuid> addTask(const QUuid &listId, const QString &title);
    // "" when nothing was made.
    Q_INVOKABLE QString addTask(const QString &listId, const QString &title);
    // The task as it should now be stored, found in its list by task.listId; false when that
    // list does not hold it.
    bool updateTask(const TaskItem &task);
    // Replaces the given stored keys ("title", "status", ...) of that task.
    Q_INVOKABLE bool updateTaskFields(
        const QString &listId, const QString &taskId, const QVariantMap &changes);
    // The property editor's form of a task (a TaskItemGadget), stored in its list.
    Q_INVOKABLE bool saveEditedTask(const QVariant &task);
    bool deleteTask(const QUuid &listId, const QUuid &taskId);
    Q_INVOKABLE bool deleteTask(const QString &listId, const QString &taskId);
    // "Completed" becomes "Pending"; any other status becomes "Completed".
    bool toggleTaskStatus(const QUuid &listId, const QUuid &taskId);
    Q_INVOKABLE bool toggleTaskStatus(const QString &listId, const QString &taskId);
    // The held task; none when the list or the task is unknown.
    std::optional<TaskItem> task(const QUuid &listId, const QUuid &taskId);

Q_SIGNALS:
    void countChanged();

private:
    void taskListsDidChange();

    QPointer<TaskListsViewModel> m_taskLists;
    QHash<QUuid, TaskListDetailViewModel *> m_models;
};

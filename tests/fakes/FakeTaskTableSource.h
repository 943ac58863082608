#pragma once

#include "Features/TaskLists/TaskTableSource.h"

#include <functional>

// An in-memory list for the task table: stored order, an optional display filter, and a log
// of the calls the table made.
class FakeTaskTableSource : public TaskTableSource
{
    Q_OBJECT

public:
    explicit FakeTaskTableSource(QObject *parent = nullptr);

    TaskList list;
    QList<TaskItem> stored;
    QSet<QUuid> selection;
    // Which stored tasks are displayed, and in which order; all, in stored order, by default.
    std::function<QList<TaskItem>(const QList<TaskItem> &)> display;
    QStringList calls;
    QList<TaskItem> updates;

    void setTasks(const QList<TaskItem> &tasks);
    void notify() { Q_EMIT changed(); }

    TaskList taskList() const override { return list; }
    QList<TaskItem> taskItems() const override { return stored; }
    QList<TaskItem> filteredTaskItems() const override;
    QSet<QUuid> selectedItems() const override { return selection; }
    void setSelectedItems(const QSet<QUuid> &newSelection) override;

    TaskItem createTaskItem(const QString &title) override;
    TaskItem createTaskItemAtPosition(const QString &title, qint64 position) override;
    void updateTaskItem(const TaskItem &task) override;
    void deleteTaskItem(const TaskItem &task) override;
    void duplicateTaskItem(const TaskItem &task) override;
    void moveTaskFromIndex(int from, int to) override;

    // A task with a fixed id built from n, so tests and screenshots are repeatable.
    static TaskItem makeTask(int n, const QString &title, const QUuid &listId);
    static QUuid fixedId(int n);
};

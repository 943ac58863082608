#pragma once

#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

// What the task table needs of one list's view model: the list, its tasks in stored order and
// in display order, the selection, and the task operations. The list's detail view model is
// adapted to it; tests use an in-memory one. `changed` is emitted after any of it changed.
class TaskTableSource : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QObject::QObject;

    virtual TaskList taskList() const = 0;
    virtual QList<TaskItem> taskItems() const = 0; // stored order
    virtual QList<TaskItem> filteredTaskItems() const = 0; // searched, filtered, sorted
    virtual QSet<QUuid> selectedItems() const = 0;
    virtual void setSelectedItems(const QSet<QUuid> &selection) = 0;

    virtual TaskItem createTaskItem(const QString &title) = 0;
    virtual TaskItem createTaskItemAtPosition(const QString &title, qint64 position) = 0;
    virtual void updateTaskItem(const TaskItem &task) = 0;
    virtual void deleteTaskItem(const TaskItem &task) = 0;
    virtual void duplicateTaskItem(const TaskItem &task) = 0;
    // Indices of the stored order.
    virtual void moveTaskFromIndex(int from, int to) = 0;

Q_SIGNALS:
    void changed();
};

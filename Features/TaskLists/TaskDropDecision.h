#pragma once

#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

// Where a dragged list or task lands when the pointer reaches another one. Both ids are looked
// up in the stored order (not in the filtered board or a sorted view), so nested lists stored
// between the board's columns cannot shift the result: a move down lands just after the
// target, a move up just before it, and every place, the last one included, can be reached.
class TaskDropDecision : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TaskDropDecision(QObject *parent = nullptr);

    // The payload keys of this program's own drags; drop areas accept nothing else.
    static QString listDragKey() { return QStringLiteral("application/x-tovrela-task-list"); }
    static QString taskDragKey() { return QStringLiteral("application/x-tovrela-task"); }
    Q_PROPERTY(QString listKey READ listDragKey CONSTANT)
    Q_PROPERTY(QString taskKey READ taskDragKey CONSTANT)

    // The destination to hand to the view models' moves (counted before the move, the item
    // goes before the one there), or -1 when nothing should move.
    static int dropDestination(
        const QList<QUuid> &storedOrder, const QUuid &dragged, const QUuid &target);

    // Each returns true only when the dragged one changed place.
    Q_INVOKABLE bool moveListOnto(
        TaskListsViewModel *viewModel, const QString &draggedId, const QString &targetId) const;
    Q_INVOKABLE bool moveTaskOnto(TaskListDetailViewModel *viewModel, const QString &draggedId,
        const QString &targetId) const;
};

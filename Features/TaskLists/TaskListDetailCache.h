#pragma once

#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

// One presentation's detail view models, one per list id, so rebuilding the presentation does
// not read every list's tasks again. The cache owns them; dropping an entry deletes it.
class TaskListDetailCache : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        TaskListsViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit TaskListDetailCache(QObject *parent = nullptr);

    TaskListsViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(TaskListsViewModel *viewModel);
    int count() const { return int(m_entries.size()); }

    // The cached view model of that list, made from the lists view model's current value when
    // there is none; null for an id of no loaded list.
    Q_INVOKABLE TaskListDetailViewModel *viewModelFor(const QString &listId);
    Q_INVOKABLE bool contains(const QString &listId) const;
    // Makes the missing entries of these lists.
    Q_INVOKABLE void prepare(const QStringList &listIds);
    // Drops every entry whose list is not among these.
    Q_INVOKABLE void retainOnly(const QStringList &listIds);

Q_SIGNALS:
    void viewModelChanged();
    void countChanged();

private:
    QPointer<TaskListsViewModel> m_viewModel;
    QHash<QUuid, TaskListDetailViewModel *> m_entries;
};

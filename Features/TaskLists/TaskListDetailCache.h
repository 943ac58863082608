#pragma once

#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"

#include <QSet>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

// The lists one presentation shows, each bound to its one live view model in the task store of
// the lists view model. The store owns those view models: dropping an entry here forgets the
// list for this presentation only; other presentations and undo keep finding it in the store.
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
    QSet<QUuid> m_entries;
};

#pragma once

#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"

#include "Models/TaskList.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The lists one presentation shows, as rows that follow the lists view model: the board's
// top-level lists, the sub-lists of one list, or one chosen list. A reorder arrives as row
// moves and an edit as a row change, so a column that is being dragged keeps its delegate.
class TaskListBoardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        TaskListsViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    // "" for the top-level lists that match the view model's search text.
    Q_PROPERTY(
        QString parentListId READ parentListId WRITE setParentListId NOTIFY parentListIdChanged)
    // When set, only that list (a nested one too), whatever parentListId says.
    Q_PROPERTY(QString specificListId READ specificListId WRITE setSpecificListId NOTIFY
            specificListIdChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        DescriptionRole,
        IconRole, // "" when the list has none
        ColorRole,
        ChildCountRole,
        TaskListRole,
    };
    Q_ENUM(Role)

    explicit TaskListBoardModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    TaskListsViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(TaskListsViewModel *viewModel);
    QString parentListId() const { return m_parentListId; }
    void setParentListId(const QString &id);
    QString specificListId() const { return m_specificListId; }
    void setSpecificListId(const QString &id);
    int count() const { return int(m_rows.size()); }
    const QList<TaskList> &rows() const { return m_rows; }
    Q_INVOKABLE QStringList ids() const;

    // Brings the rows in line with `wanted` by removals, moves and insertions, in that order.
    void sync(const QList<TaskList> &wanted);

Q_SIGNALS:
    void viewModelChanged();
    void parentListIdChanged();
    void specificListIdChanged();
    void countChanged();

private:
    void refresh();
    QList<TaskList> wantedRows() const;
    int childCount(const QUuid &id) const;

    QPointer<TaskListsViewModel> m_viewModel;
    QString m_parentListId;
    QString m_specificListId;
    QList<TaskList> m_rows;
};

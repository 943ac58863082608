#pragma once

#include "Features/TaskLists/RecordProxyModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"

#include "Models/TaskList.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The lists one presentation shows, a proxy over the lists view model's one row model: the
// board's top-level lists that match the view model's search text, the sub-lists of one list,
// or one chosen list, each set ordered by sortOrder. A reorder arrives as row moves and an edit
// as a row change, so a column that is being dragged keeps its delegate.
class TaskListBoardModel : public RecordProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        TaskListsViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    // "" for the top-level lists that match the view model's search text.
    Q_PROPERTY(
        QString parentListId READ parentListId WRITE setParentListId NOTIFY parentListIdChanged)
    // When set, only that list (a nested one too), whatever parentListId and the search say.
    Q_PROPERTY(QString specificListId READ specificListId WRITE setSpecificListId NOTIFY
            specificListIdChanged)

public:
    // Besides the roles of TaskListListModel ("id", "name", "color", "taskList", ...).
    enum Role {
        ListIdRole = Qt::UserRole + 100, // the id text again, under the name the views use
        ChildCountRole,
    };
    Q_ENUM(Role)

    explicit TaskListBoardModel(QObject *parent = nullptr);

    TaskListsViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(TaskListsViewModel *viewModel);
    QString parentListId() const { return m_parentListId; }
    void setParentListId(const QString &id);
    QString specificListId() const { return m_specificListId; }
    void setSpecificListId(const QString &id);
    Q_INVOKABLE QStringList ids() const;
    // The held list of a shown row (the row must exist).
    const TaskList &taskList(int row) const;
    // The shown lists, in order (copies, for callers that keep them).
    QList<TaskList> rows() const;

Q_SIGNALS:
    void viewModelChanged();
    void parentListIdChanged();
    void specificListIdChanged();

protected:
    QUuid sourceId(int sourceRow) const override;
    bool acceptsSourceRow(int sourceRow) const override;
    bool ordersRows() const override { return true; }
    bool sourceRowLessThan(int left, int right) const override;
    QVariant extraData(int sourceRow, int role) const override;
    QHash<int, QByteArray> extraRoleNames() const override;
    QList<int> rolesChangedWithSource() const override { return {ChildCountRole}; }

private:
    const TaskList &sourceList(int sourceRow) const;

    QPointer<TaskListsViewModel> m_viewModel;
    QString m_parentListId;
    QString m_specificListId;
    std::optional<QUuid> m_parent;
    std::optional<QUuid> m_specific;
};

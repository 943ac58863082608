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
    // Whether the search text leaves the top-level lists that do not match out (the default).
    // Off, every top-level list stays a row and "matchesSearch" says whether it matches: a view
    // that hides the others keeps their delegates, so clearing the search shows them at once.
    Q_PROPERTY(bool followsSearch READ followsSearch WRITE setFollowsSearch NOTIFY
            followsSearchChanged)
    // How many rows match the search (all of them while it follows the search).
    Q_PROPERTY(int matchCount READ matchCount NOTIFY matchCountChanged)

public:
    // Besides the roles of TaskListListModel ("id", "name", "color", "taskList", ...).
    enum Role {
        ListIdRole = Qt::UserRole + 100, // the id text again, under the name the views use
        ChildCountRole,
        MatchesSearchRole, // whether the list matches the view model's search text
        MatchIndexRole, // its place among the rows that match; -1 when it does not match
    };
    Q_ENUM(Role)

    explicit TaskListBoardModel(QObject *parent = nullptr);

    TaskListsViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(TaskListsViewModel *viewModel);
    QString parentListId() const { return m_parentListId; }
    void setParentListId(const QString &id);
    QString specificListId() const { return m_specificListId; }
    void setSpecificListId(const QString &id);
    bool followsSearch() const { return m_followsSearch; }
    int matchCount() const { return m_matchCount; }
    void setFollowsSearch(bool follows);
    // The ids of the rows that match the search, in order.
    Q_INVOKABLE QStringList ids() const;
    // The held list of a shown row (the row must exist).
    const TaskList &taskList(int row) const;
    // The shown lists, in order (copies, for callers that keep them).
    QList<TaskList> rows() const;

Q_SIGNALS:
    void viewModelChanged();
    void parentListIdChanged();
    void specificListIdChanged();
    void followsSearchChanged();
    void matchCountChanged();

protected:
    QUuid sourceId(int sourceRow) const override;
    bool acceptsSourceRow(int sourceRow) const override;
    bool ordersRows() const override { return true; }
    bool sourceRowLessThan(int left, int right) const override;
    QVariant extraData(int sourceRow, int role) const override;
    QHash<int, QByteArray> extraRoleNames() const override;
    QList<int> rolesChangedWithSource() const override
    {
        return {ChildCountRole, MatchesSearchRole, MatchIndexRole};
    }

private:
    const TaskList &sourceList(int sourceRow) const;
    bool matchesSearch(const TaskList &list) const;
    void didSync() override;

    QPointer<TaskListsViewModel> m_viewModel;
    QString m_parentListId;
    QString m_specificListId;
    std::optional<QUuid> m_parent;
    std::optional<QUuid> m_specific;
    bool m_followsSearch = true;
    int m_matchCount = 0;
};

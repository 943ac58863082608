/*
 * Chooses, orders and describes the lists of one presentation by answering the proxy base's
 * questions about source rows, reading each record from the view model's row model. A chosen list
 * wins over a parent list, which wins over the top-level lists, and only the last are subject to
 * the search text. Each setter stores its value, announces it and invalidates the proxy, and
 * didSync then brings the match count up to date.
 */
#include "Features/TaskLists/TaskListBoardModel.h"

#include "Features/TaskLists/TaskListListModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"

namespace {

std::optional<QUuid> optionalId(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return uuidFromText(QStringView(text));
}

} // namespace

TaskListBoardModel::TaskListBoardModel(QObject *parent) : RecordProxyModel(parent)
{ }

void TaskListBoardModel::setViewModel(TaskListsViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    if (m_viewModel)
        disconnect(m_viewModel, nullptr, this, nullptr);
    // Assigned before the source model is set, because the row hooks read the records through
    // m_viewModel.
    m_viewModel = viewModel;
    if (m_viewModel) {
        connect(m_viewModel, &TaskListsViewModel::searchTextChanged, this,
            &TaskListBoardModel::invalidate);
    }
    setSourceModel(m_viewModel ? m_viewModel->taskListsModel() : nullptr);
    Q_EMIT viewModelChanged();
}

void TaskListBoardModel::setParentListId(const QString &id)
{
    if (m_parentListId == id)
        return;
    m_parentListId = id;
    // An unreadable id leaves m_parent empty while the text is not, so acceptsSourceRow shows
    // nothing instead of going back to the top-level lists.
    m_parent = optionalId(id);
    Q_EMIT parentListIdChanged();
    invalidate();
}

void TaskListBoardModel::setFollowsSearch(bool follows)
{
    if (m_followsSearch == follows)
        return;
    m_followsSearch = follows;
    Q_EMIT followsSearchChanged();
    invalidate();
}

void TaskListBoardModel::setSpecificListId(const QString &id)
{
    if (m_specificListId == id)
        return;
    m_specificListId = id;
    m_specific = optionalId(id);
    Q_EMIT specificListIdChanged();
    invalidate();
}

QStringList TaskListBoardModel::ids() const
{
    QStringList result;
    for (int row = 0; row < count(); ++row) {
        // Matters while followsSearch is off: rows that do not match are still in the proxy and
        // must be left out here.
        if (matchesSearch(taskList(row)))
            result << uuidText(taskList(row).id);
    }
    return result;
}

void TaskListBoardModel::didSync()
{
    int matching = 0;
    for (int row = 0; row < count(); ++row) {
        if (matchesSearch(taskList(row)))
            ++matching;
    }
    // The count is announced only when it differs, so a sync that merely moves rows stays silent.
    if (matching == m_matchCount)
        return;
    m_matchCount = matching;
    Q_EMIT matchCountChanged();
}

const TaskList &TaskListBoardModel::sourceList(int sourceRow) const
{
    return m_viewModel->taskListsModel()->taskList(sourceRow);
}

const TaskList &TaskListBoardModel::taskList(int row) const
{
    return sourceList(sourceRow(row));
}

QList<TaskList> TaskListBoardModel::rows() const
{
    QList<TaskList> result;
    result.reserve(count());
    for (int row = 0; row < count(); ++row)
        result.append(taskList(row));
    return result;
}

QUuid TaskListBoardModel::sourceId(int sourceRow) const
{
    return sourceList(sourceRow).id;
}

bool TaskListBoardModel::acceptsSourceRow(int sourceRow) const
{
    if (!m_viewModel)
        return false;
    const TaskList &list = sourceList(sourceRow);
    if (!m_specificListId.isEmpty())
        return m_specific && list.id == *m_specific;
    // m_parent is tested first because two empty optionals compare equal: without the test an
    // unreadable id would let in every top-level list.
    if (!m_parentListId.isEmpty())
        return m_parent && list.parentListId == m_parent;
    if (list.parentListId)
        return false;
    return !m_followsSearch || matchesSearch(list);
}

bool TaskListBoardModel::matchesSearch(const TaskList &list) const
{
    // Only the top-level lists answer to the search; a chosen list and sub-lists always show.
    if (!m_specificListId.isEmpty() || !m_parentListId.isEmpty())
        return true;
    return !m_viewModel || m_viewModel->matchesSearch(list);
}

bool TaskListBoardModel::sourceRowLessThan(int left, int right) const
{
    return sourceList(left).sortOrder < sourceList(right).sortOrder;
}

QVariant TaskListBoardModel::extraData(int sourceRow, int role) const
{
    switch (role) {
    case ListIdRole: return uuidText(sourceList(sourceRow).id);
    case TaskListListModel::IconRole: return sourceList(sourceRow).icon.value_or(QString());
    case ChildCountRole: {
        const QUuid id = sourceList(sourceRow).id;
        int children = 0;
        // Counts direct children among all lists of the view model, whether or not this proxy
        // shows them.
        for (const TaskList &list : m_viewModel->taskLists()) {
            if (list.parentListId == id)
                ++children;
        }
        return children;
    }
    case MatchesSearchRole: return matchesSearch(sourceList(sourceRow));
    case MatchIndexRole: {
        if (!matchesSearch(sourceList(sourceRow)))
            return -1;
        // Counts the matching rows before this one: for rows that match, do not match and match,
        // the indexes are 0, -1 and 1.
        int place = 0;
        for (int row = 0; row < count(); ++row) {
            const int source = this->sourceRow(row);
            if (source == sourceRow)
                return place;
            if (matchesSearch(sourceList(source)))
                ++place;
        }
        // Reached when the list matches but is not a row of this proxy.
        return -1;
    }
    default: return {};
    }
}

QHash<int, QByteArray> TaskListBoardModel::extraRoleNames() const
{
    return {{ListIdRole, "listId"}, {ChildCountRole, "childCount"},
        {MatchesSearchRole, "matchesSearch"}, {MatchIndexRole, "matchIndex"}};
}

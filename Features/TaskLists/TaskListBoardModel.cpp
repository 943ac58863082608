#include "Features/TaskLists/TaskListBoardModel.h"

#include "Features/TaskLists/RecordVariant.h"
#include "Features/TaskLists/TaskListsViewModel.h"

TaskListBoardModel::TaskListBoardModel(QObject *parent) : QAbstractListModel(parent)
{ }

int TaskListBoardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TaskListBoardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const TaskList &list = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return list.name;
    case IdRole: return uuidText(list.id);
    case DescriptionRole: return list.description.value_or(QString());
    case IconRole: return list.icon.value_or(QString());
    case ColorRole: return list.color;
    case ChildCountRole: return childCount(list.id);
    case TaskListRole: return RecordVariant::toMap(list);
    default: return {};
    }
}

QHash<int, QByteArray> TaskListBoardModel::roleNames() const
{
    return {
        {IdRole, "listId"},
        {NameRole, "name"},
        {DescriptionRole, "description"},
        {IconRole, "icon"},
        {ColorRole, "color"},
        {ChildCountRole, "childCount"},
        {TaskListRole, "taskList"},
    };
}

void TaskListBoardModel::setViewModel(TaskListsViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    if (m_viewModel)
        disconnect(m_viewModel, nullptr, this, nullptr);
    m_viewModel = viewModel;
    if (m_viewModel) {
        connect(
            m_viewModel, &TaskListsViewModel::taskListsChanged, this, &TaskListBoardModel::refresh);
        connect(m_viewModel, &TaskListsViewModel::filteredTaskListsChanged, this,
            &TaskListBoardModel::refresh);
    }
    Q_EMIT viewModelChanged();
    refresh();
}

void TaskListBoardModel::setParentListId(const QString &id)
{
    if (m_parentListId == id)
        return;
    m_parentListId = id;
    Q_EMIT parentListIdChanged();
    refresh();
}

void TaskListBoardModel::setSpecificListId(const QString &id)
{
    if (m_specificListId == id)
        return;
    m_specificListId = id;
    Q_EMIT specificListIdChanged();
    refresh();
}

QStringList TaskListBoardModel::ids() const
{
    QStringList result;
    for (const TaskList &list : m_rows)
        result << uuidText(list.id);
    return result;
}

QList<TaskList> TaskListBoardModel::wantedRows() const
{
    if (!m_viewModel)
        return {};
    if (!m_specificListId.isEmpty()) {
        const std::optional<QUuid> id = uuidFromText(QStringView(m_specificListId));
        const std::optional<TaskList> list = id ? m_viewModel->taskList(*id) : std::nullopt;
        return list ? QList<TaskList> {*list} : QList<TaskList> {};
    }
    if (m_parentListId.isEmpty())
        return m_viewModel->filteredTaskLists();
    const std::optional<QUuid> parent = uuidFromText(QStringView(m_parentListId));
    return parent ? m_viewModel->getChildLists(*parent) : QList<TaskList> {};
}

int TaskListBoardModel::childCount(const QUuid &id) const
{
    return m_viewModel ? int(m_viewModel->getChildLists(id).size()) : 0;
}

void TaskListBoardModel::refresh()
{
    sync(wantedRows());
}

void TaskListBoardModel::sync(const QList<TaskList> &wanted)
{
    const int countBefore = count();
    const auto contains = [](const QList<TaskList> &lists, const QUuid &id) {
        return std::any_of(
            lists.cbegin(), lists.cend(), [&](const TaskList &list) { return list.id == id; });
    };
    for (int row = count() - 1; row >= 0; --row) {
        if (!contains(wanted, m_rows.at(row).id)) {
            beginRemoveRows({}, row, row);
            m_rows.removeAt(row);
            endRemoveRows();
        }
    }
    for (int row = 0; row < int(wanted.size()); ++row) {
        const TaskList &list = wanted.at(row);
        if (row < count() && m_rows.at(row).id == list.id) {
            m_rows[row] = list;
            continue;
        }
        int from = -1;
        for (int i = row + 1; i < count(); ++i) {
            if (m_rows.at(i).id == list.id) {
                from = i;
                break;
            }
        }
        if (from >= 0) {
            beginMoveRows({}, from, from, {}, row);
            m_rows.move(from, row);
            endMoveRows();
            m_rows[row] = list;
        } else {
            beginInsertRows({}, row, row);
            m_rows.insert(row, list);
            endInsertRows();
        }
    }
    // Names, colours and child counts may have changed on any row.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1));
    if (count() != countBefore)
        Q_EMIT countChanged();
}

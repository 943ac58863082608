#include "Features/TaskLists/TaskListListModel.h"

#include "Features/TaskLists/RecordVariant.h"

TaskListListModel::TaskListListModel(QObject *parent) : QAbstractListModel(parent)
{ }

int TaskListListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TaskListListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const TaskList &list = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return list.name;
    case IdRole: return uuidText(list.id);
    case DescriptionRole: return list.description.value_or(QString());
    case IconRole: return list.icon.value_or(QStringLiteral("checklist"));
    case ColorRole: return list.color;
    case SortOrderRole: return list.sortOrder;
    case ParentListIdRole: return list.parentListId ? uuidText(*list.parentListId) : QString();
    case ParentContainerTaskIdRole:
        return list.parentContainerTaskId ? uuidText(*list.parentContainerTaskId) : QString();
    case WasNameCustomizedRole: return list.wasNameCustomized;
    case ExpandNestedModeRole: return rawValue(list.expandNestedMode);
    case PropertyDefinitionsRole: {
        QVariantList definitions;
        for (const PropertyDefinition &definition : list.propertyDefinitions)
            definitions << RecordVariant::toMap(definition);
        return definitions;
    }
    case TagDefinitionsRole: {
        QVariantList tags;
        for (const TagDefinition &tag : list.tagDefinitions)
            tags << RecordVariant::toMap(tag);
        return tags;
    }
    case TaskListRole: return RecordVariant::toMap(list);
    default: return {};
    }
}

QHash<int, QByteArray> TaskListListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {NameRole, "name"},
        {DescriptionRole, "description"},
        {IconRole, "icon"},
        {ColorRole, "color"},
        {SortOrderRole, "sortOrder"},
        {ParentListIdRole, "parentListId"},
        {ParentContainerTaskIdRole, "parentContainerTaskId"},
        {WasNameCustomizedRole, "wasNameCustomized"},
        {ExpandNestedModeRole, "expandNestedMode"},
        {PropertyDefinitionsRole, "propertyDefinitions"},
        {TagDefinitionsRole, "tagDefinitions"},
        {TaskListRole, "taskList"},
    };
}

int TaskListListModel::indexOfId(const QString &id) const
{
    const std::optional<QUuid> uuid = uuidFromText(QStringView(id));
    return uuid ? indexOf(*uuid) : -1;
}

int TaskListListModel::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return int(i);
    }
    return -1;
}

QVariantMap TaskListListModel::get(int row) const
{
    if (row < 0 || row >= m_items.size())
        return {};
    return RecordVariant::toMap(m_items[row]);
}

void TaskListListModel::setItems(const QList<TaskList> &items)
{
    bool sameRows = items.size() == m_items.size();
    for (qsizetype i = 0; sameRows && i < items.size(); ++i)
        sameRows = items[i].id == m_items[i].id;
    if (!sameRows) {
        const bool countChanges = items.size() != m_items.size();
        beginResetModel();
        m_items = items;
        endResetModel();
        if (countChanges)
            Q_EMIT countChanged();
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i)
        replace(int(i), items[i]);
}

void TaskListListModel::append(const TaskList &item)
{
    const int row = int(m_items.size());
    beginInsertRows({}, row, row);
    m_items.push_back(item);
    endInsertRows();
    Q_EMIT countChanged();
}

void TaskListListModel::removeAt(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    beginRemoveRows({}, row, row);
    m_items.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

void TaskListListModel::move(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= m_items.size() || to >= m_items.size())
        return;
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_items.move(from, to);
    endMoveRows();
}

void TaskListListModel::replace(int row, const TaskList &item)
{
    if (row < 0 || row >= m_items.size() || m_items[row] == item)
        return;
    m_items[row] = item;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

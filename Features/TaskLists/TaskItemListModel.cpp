#include "Features/TaskLists/TaskItemListModel.h"

#include "Features/TaskLists/RecordVariant.h"

TaskItemListModel::TaskItemListModel(QObject *parent) : QAbstractListModel(parent)
{ }

int TaskItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TaskItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const TaskItem &task = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return task.title;
    case IdRole: return uuidText(task.id);
    case ListIdRole: return uuidText(task.listId);
    case DescriptionRole: return task.description.value_or(QString());
    case DueDateRole: return task.dueDate ? task.dueDate->toDateTime() : QDateTime();
    case PriorityRole: return rawValue(task.priority);
    case StatusRole: return rawValue(task.status);
    case IsImportantRole: return task.isImportant;
    case IsCompletedRole: return task.status == TaskStatus::completed;
    case TagsRole: {
        QStringList tags;
        for (const QUuid &tag : task.tags)
            tags << uuidText(tag);
        tags.sort();
        return tags;
    }
    case PropertiesRole: {
        QVariantMap shown;
        for (auto it = task.properties.cbegin(); it != task.properties.cend(); ++it)
            shown.insert(it.key(), it.value().displayValue());
        return shown;
    }
    case PositionRole: return task.position;
    case CreatedAtRole: return task.createdAt.toDateTime();
    case UpdatedAtRole: return task.updatedAt.toDateTime();
    case ChildListIdRole: return task.childListId ? uuidText(*task.childListId) : QString();
    case ChildListColorHexRole: return task.childListColorHex.value_or(QString());
    case TaskRole: return RecordVariant::toMap(task);
    default: return {};
    }
}

QHash<int, QByteArray> TaskItemListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {ListIdRole, "listId"},
        {TitleRole, "title"},
        {DescriptionRole, "description"},
        {DueDateRole, "dueDate"},
        {PriorityRole, "priority"},
        {StatusRole, "status"},
        {IsImportantRole, "isImportant"},
        {IsCompletedRole, "isCompleted"},
        {TagsRole, "tags"},
        {PropertiesRole, "properties"},
        {PositionRole, "position"},
        {CreatedAtRole, "createdAt"},
        {UpdatedAtRole, "updatedAt"},
        {ChildListIdRole, "childListId"},
        {ChildListColorHexRole, "childListColorHex"},
        {TaskRole, "task"},
    };
}

int TaskItemListModel::indexOfId(const QString &id) const
{
    const std::optional<QUuid> uuid = uuidFromText(QStringView(id));
    return uuid ? indexOf(*uuid) : -1;
}

int TaskItemListModel::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return int(i);
    }
    return -1;
}

QVariantMap TaskItemListModel::get(int row) const
{
    if (row < 0 || row >= m_items.size())
        return {};
    return RecordVariant::toMap(m_items[row]);
}

void TaskItemListModel::setItems(const QList<TaskItem> &items)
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

void TaskItemListModel::append(const TaskItem &item)
{
    insert(int(m_items.size()), item);
}

void TaskItemListModel::insert(int row, const TaskItem &item)
{
    row = std::clamp(row, 0, int(m_items.size()));
    beginInsertRows({}, row, row);
    m_items.insert(row, item);
    endInsertRows();
    Q_EMIT countChanged();
}

void TaskItemListModel::removeAt(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    beginRemoveRows({}, row, row);
    m_items.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

void TaskItemListModel::move(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= m_items.size() || to >= m_items.size())
        return;
    // The model API names the row the moved one goes before, counted before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_items.move(from, to);
    endMoveRows();
}

void TaskItemListModel::replace(int row, const TaskItem &item)
{
    if (row < 0 || row >= m_items.size() || m_items[row] == item)
        return;
    m_items[row] = item;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

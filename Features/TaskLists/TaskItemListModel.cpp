/*
 * Answers the views' role queries by reading the record held in the asked row and shaping it for
 * QML: ids become text, enums their raw values, and absent optionals empty values. The chips are
 * worked out on each request from the record and the schema kept here, so a new schema has to
 * announce that role for the rows already shown.
 */
#include "Features/TaskLists/TaskItemListModel.h"

#include "Features/TaskLists/PropertyChips.h"

TaskItemListModel::TaskItemListModel(QObject *parent) : RecordListModel(parent)
{ }

QVariant TaskItemListModel::data(const QModelIndex &index, int role) const
{
    if (!isRow(index))
        return {};
    const TaskItem &task = at(index.row());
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
    // Tags and properties go through the gadget, so a row's role and the same field of a task
    // value give the same result.
    case TagsRole: return TaskItemGadget(task).tagIds();
    case PropertiesRole: return TaskItemGadget(task).properties();
    case PositionRole: return task.position;
    case CreatedAtRole: return task.createdAt.toDateTime();
    case UpdatedAtRole: return task.updatedAt.toDateTime();
    case ChildListIdRole: return task.childListId ? uuidText(*task.childListId) : QString();
    case ChildListColorHexRole: return task.childListColorHex.value_or(QString());
    case TaskRole: return TaskItemGadget::toVariant(task);
    case PropertyChipsRole:
        return PropertyChips::chipTexts(
            PropertyChips::displayedProperties(m_definitions, task), task);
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
        {PropertyChipsRole, "propertyChips"},
    };
}

void TaskItemListModel::setPropertyDefinitions(const QList<PropertyDefinition> &definitions)
{
    // An equal schema ends here, so a list edit that leaves the definitions alone does not make
    // the views read their chips again.
    if (definitions == m_definitions)
        return;
    m_definitions = definitions;
    // An empty model has no last row to name: the range would end at row -1. With three rows it
    // runs from 0 to 2.
    if (count() > 0)
        Q_EMIT dataChanged(index(0), index(count() - 1), {PropertyChipsRole});
}

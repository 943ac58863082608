/*
 * Serves stored task lists to QML as rows, one role per field. Rows and their changes come from
 * RecordListModel; data only reads the row's record and converts ids, optionals and enums to plain
 * values. The names in roleNames are what delegates bind to, so a new role needs an entry in both.
 */
#include "Features/TaskLists/TaskListListModel.h"


TaskListListModel::TaskListListModel(QObject *parent) : RecordListModel(parent)
{ }

QVariant TaskListListModel::data(const QModelIndex &index, int role) const
{
    if (!isRow(index))
        return {};
    const TaskList &list = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return list.name;
    case IdRole: return uuidText(list.id);
    case DescriptionRole: return list.description.value_or(QString());
    // Falls back to a symbol so that a row has an icon to draw, whereas TaskListGadget::icon gives
    // "" for the same list.
    case IconRole: return list.icon.value_or(QStringLiteral("checklist"));
    case ColorRole: return list.color;
    case SortOrderRole: return list.sortOrder;
    case ParentListIdRole: return list.parentListId ? uuidText(*list.parentListId) : QString();
    case ParentContainerTaskIdRole:
        return list.parentContainerTaskId ? uuidText(*list.parentContainerTaskId) : QString();
    case WasNameCustomizedRole: return list.wasNameCustomized;
    case ExpandNestedModeRole: return rawValue(list.expandNestedMode);
    // Goes through a temporary gadget so both places build the schema maps with the same code; the
    // cost is a copy of the record per read.
    case PropertyDefinitionsRole: return TaskListGadget(list).propertyDefinitions();
    case TagDefinitionsRole: return TaskListGadget(list).tagDefinitions();
    case TaskListRole: return TaskListGadget::toVariant(list);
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

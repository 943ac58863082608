#include "Features/TaskLists/TaskTableModel.h"

#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskListGadget.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

QList<QUuid> idsOf(const QList<TaskItem> &tasks)
{
    QList<QUuid> ids;
    ids.reserve(tasks.size());
    for (const TaskItem &task : tasks)
        ids.append(task.id);
    return ids;
}

qsizetype indexOfId(const QList<TaskItem> &tasks, const QUuid &id)
{
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (tasks[i].id == id)
            return i;
    }
    return -1;
}

std::optional<QUuid> idFromText(const QString &text)
{
    return uuidFromText(QStringView(text));
}

QString textOf(const std::optional<QUuid> &id)
{
    return id ? uuidText(*id) : QString();
}

// The one index whose removal turns `longer` into `shorter`, or -1.
qsizetype singleExtra(const QList<QUuid> &longer, const QList<QUuid> &shorter)
{
    if (longer.size() != shorter.size() + 1)
        return -1;
    qsizetype i = 0;
    while (i < shorter.size() && longer[i] == shorter[i])
        ++i;
    for (qsizetype j = i; j < shorter.size(); ++j) {
        if (longer[j + 1] != shorter[j])
            return -1;
    }
    return i;
}

} // namespace

TaskTableModel::TaskTableModel(QObject *parent) : QAbstractListModel(parent)
{ }

int TaskTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TaskTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const TaskItem &task = m_rows[index.row()];
    switch (role) {
    case TaskRole: return TaskItemGadget::toVariant(task);
    case TaskIdRole: return uuidText(task.id);
    case IsSelectedRole: return m_selection.contains(task.id);
    default: return {};
    }
}

QHash<int, QByteArray> TaskTableModel::roleNames() const
{
    return {{TaskRole, "task"}, {TaskIdRole, "taskId"}, {IsSelectedRole, "isSelected"}};
}

void TaskTableModel::setSource(TaskTableSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &TaskTableSource::changed, this, &TaskTableModel::refresh);
    beginResetModel();
    m_rows = m_source ? m_source->filteredTaskItems() : QList<TaskItem>();
    m_selection = m_source ? m_source->selectedItems() : QSet<QUuid>();
    m_list = m_source ? m_source->taskList() : TaskList();
    endResetModel();
    Q_EMIT sourceChanged();
    Q_EMIT taskListChanged();
    Q_EMIT columnsChanged();
    Q_EMIT selectionChanged();
    Q_EMIT countChanged();
}

void TaskTableModel::refresh()
{
    if (!m_source)
        return;
    const TaskList list = m_source->taskList();
    if (!(list == m_list)) {
        m_list = list;
        Q_EMIT taskListChanged();
        Q_EMIT columnsChanged();
    }

    const QList<TaskItem> next = m_source->filteredTaskItems();
    const QList<QUuid> oldIds = idsOf(m_rows);
    const QList<QUuid> newIds = idsOf(next);
    const qsizetype oldCount = m_rows.size();

    // Keep rows (and so their delegates) wherever the change is one move, one insertion or
    // one removal; anything else resets.
    if (oldIds != newIds) {
        qsizetype first = 0;
        while (first < std::min(oldIds.size(), newIds.size()) && oldIds[first] == newIds[first])
            ++first;
        bool handled = false;
        if (oldIds.size() == newIds.size()) {
            qsizetype last = oldIds.size() - 1;
            while (last > first && oldIds[last] == newIds[last])
                --last;
            const bool movedDown = newIds[last] == oldIds[first]
                && std::equal(
                    oldIds.begin() + first + 1, oldIds.begin() + last + 1, newIds.begin() + first);
            const bool movedUp = newIds[first] == oldIds[last]
                && std::equal(
                    oldIds.begin() + first, oldIds.begin() + last, newIds.begin() + first + 1);
            if (movedDown) {
                beginMoveRows({}, int(first), int(first), {}, int(last + 1));
                m_rows.move(first, last);
                endMoveRows();
                handled = true;
            } else if (movedUp) {
                beginMoveRows({}, int(last), int(last), {}, int(first));
                m_rows.move(last, first);
                endMoveRows();
                handled = true;
            }
        } else if (const qsizetype inserted = singleExtra(newIds, oldIds); inserted >= 0) {
            beginInsertRows({}, int(inserted), int(inserted));
            m_rows.insert(inserted, next[inserted]);
            endInsertRows();
            handled = true;
        } else if (const qsizetype removed = singleExtra(oldIds, newIds); removed >= 0) {
            beginRemoveRows({}, int(removed), int(removed));
            m_rows.removeAt(removed);
            endRemoveRows();
            handled = true;
        }
        if (!handled) {
            beginResetModel();
            m_rows = next;
            m_selection = m_source->selectedItems();
            endResetModel();
        }
    }

    // Views read the new selection while the change is announced.
    const QSet<QUuid> previousSelection = std::exchange(m_selection, m_source->selectedItems());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        QList<int> roles;
        if (!(m_rows[i] == next[i])) {
            m_rows[i] = next[i];
            roles.append(TaskRole);
        }
        if (previousSelection.contains(m_rows[i].id) != m_selection.contains(m_rows[i].id))
            roles.append(IsSelectedRole);
        if (!roles.isEmpty())
            Q_EMIT dataChanged(index(int(i)), index(int(i)), roles);
    }
    const bool selectionDiffers = previousSelection != m_selection;
    if (selectionDiffers || oldIds != newIds)
        Q_EMIT selectionChanged();
    if (oldCount != m_rows.size())
        Q_EMIT countChanged();
}

QVariant TaskTableModel::taskList() const
{
    return TaskListGadget::toVariant(m_list);
}

double TaskTableModel::columnWidth(const PropertyDefinition &definition) const
{
    return m_columnWidths.value(definition.id, definition.width);
}

QVariantList TaskTableModel::columns() const
{
    QVariantList columns;
    for (const PropertyDefinition &definition : m_list.propertyDefinitions) {
        QVariantMap column = TaskListGadget::definitionMap(definition);
        column.insert(QStringLiteral("definitionId"), uuidText(definition.id));
        column.insert(QStringLiteral("width"), columnWidth(definition));
        columns.append(column);
    }
    return columns;
}

double TaskTableModel::minTableWidth() const
{
    double width = checkboxWidth + titleMinWidth + actionsWidth;
    for (const PropertyDefinition &definition : m_list.propertyDefinitions)
        width += columnWidth(definition) + 1;
    return width;
}

QString TaskTableModel::selectAllIcon() const
{
    if (m_selection.isEmpty())
        return QStringLiteral("square");
    if (m_selection.size() == m_rows.size())
        return QStringLiteral("checkmark.square.fill");
    return QStringLiteral("minus.square");
}

QString TaskTableModel::editingTaskId() const
{
    return textOf(m_editingTaskId);
}

QString TaskTableModel::focusedTaskId() const
{
    return textOf(m_focusedTaskId);
}

QString TaskTableModel::hoveredTaskId() const
{
    return textOf(m_hoveredTaskId);
}

void TaskTableModel::setHoveredTaskId(const QString &id)
{
    const std::optional<QUuid> hovered = idFromText(id);
    if (hovered == m_hoveredTaskId)
        return;
    m_hoveredTaskId = hovered;
    Q_EMIT hoveredTaskIdChanged();
}

QString TaskTableModel::draggedTaskId() const
{
    return textOf(m_draggedTaskId);
}

void TaskTableModel::setRapidEntryMode(bool on)
{
    if (m_rapidEntryMode == on)
        return;
    m_rapidEntryMode = on;
    Q_EMIT rapidEntryModeChanged();
}

void TaskTableModel::initializeColumnWidths()
{
    bool added = false;
    for (const PropertyDefinition &definition : m_list.propertyDefinitions) {
        if (!m_columnWidths.contains(definition.id)) {
            m_columnWidths.insert(definition.id, definition.width);
            added = true;
        }
    }
    if (added)
        Q_EMIT columnsChanged();
}

void TaskTableModel::toggleSelectAll()
{
    if (!m_source)
        return;
    QSet<QUuid> selection;
    if (m_selection.size() != m_rows.size()) {
        for (const TaskItem &task : std::as_const(m_rows))
            selection.insert(task.id);
    }
    m_source->setSelectedItems(selection);
}

void TaskTableModel::toggleSelection(const QString &taskId)
{
    const std::optional<QUuid> id = idFromText(taskId);
    if (!m_source || !id)
        return;
    QSet<QUuid> selection = m_source->selectedItems();
    if (!selection.remove(*id))
        selection.insert(*id);
    m_source->setSelectedItems(selection);
}

void TaskTableModel::startEditing(const QString &taskId, const QString &key)
{
    const std::optional<QUuid> id = idFromText(taskId);
    if (!id)
        return;
    m_editingTaskId = id;
    m_editingKey = key;
    m_focusedTaskId = id;
    Q_EMIT editingChanged();
}

void TaskTableModel::endEditing()
{
    if (!m_editingTaskId && m_editingKey.isEmpty())
        return;
    m_editingTaskId.reset();
    m_editingKey.clear();
    Q_EMIT editingChanged();
}

bool TaskTableModel::isEditing(const QString &taskId, const QString &key) const
{
    return m_editingTaskId && idFromText(taskId) == m_editingTaskId && m_editingKey == key;
}

void TaskTableModel::setCreating(bool creating)
{
    if (m_isCreatingNewTask == creating)
        return;
    m_isCreatingNewTask = creating;
    Q_EMIT isCreatingNewTaskChanged();
}

void TaskTableModel::beginNewTask()
{
    setCreating(true);
}

bool TaskTableModel::createNewTask(const QString &title)
{
    if (!m_source)
        return false;
    if (title.isEmpty()) {
        if (m_rapidEntryMode)
            cancelNewTask();
        return false;
    }
    m_source->createTaskItem(title);
    if (!m_rapidEntryMode)
        setCreating(false);
    return true;
}

void TaskTableModel::cancelNewTask()
{
    setCreating(false);
    setRapidEntryMode(false);
}

void TaskTableModel::handleRapidEntry(const QVariant &task)
{
    const std::optional<TaskItem> item = TaskItemGadget::fromVariant(task);
    if (!m_source || !item || item->title.trimmed().isEmpty())
        return;
    const qsizetype index = indexOfId(m_rows, item->id);
    if (index < 0)
        return;
    const TaskItem created = m_source->createTaskItemAtPosition(QString(), index + 1);
    // After the new task's row exists: its title cell becomes the editing cell.
    QTimer::singleShot(0, this, [this, id = created.id] {
        m_editingTaskId = id;
        m_editingKey = QStringLiteral("title");
        m_focusedTaskId = id;
        Q_EMIT editingChanged();
        Q_EMIT focusRequested(uuidText(id));
    });
}

std::optional<TaskItem> TaskTableModel::findTask(const QString &taskId) const
{
    const std::optional<QUuid> id = idFromText(taskId);
    if (!id)
        return std::nullopt;
    const qsizetype index = indexOfId(m_rows, *id);
    if (index < 0)
        return std::nullopt;
    return m_rows[index];
}

void TaskTableModel::updateTask(const QVariant &task)
{
    if (const std::optional<TaskItem> item = TaskItemGadget::fromVariant(task); item && m_source)
        m_source->updateTaskItem(*item);
}

void TaskTableModel::deleteTask(const QString &taskId)
{
    if (const std::optional<TaskItem> task = findTask(taskId); task && m_source)
        m_source->deleteTaskItem(*task);
}

void TaskTableModel::duplicateTask(const QString &taskId)
{
    if (const std::optional<TaskItem> task = findTask(taskId); task && m_source)
        m_source->duplicateTaskItem(*task);
}

void TaskTableModel::beginDrag(const QString &taskId)
{
    const std::optional<QUuid> id = idFromText(taskId);
    if (!id || indexOfId(m_rows, *id) < 0)
        return;
    m_draggedTaskId = id;
    m_dragMoved = false;
    Q_EMIT draggedTaskIdChanged();
}

bool TaskTableModel::dragEnter(const QString &targetTaskId)
{
    const std::optional<QUuid> target = idFromText(targetTaskId);
    if (!m_source || !m_draggedTaskId || !target || *target == *m_draggedTaskId)
        return false;
    const QList<TaskItem> stored = m_source->taskItems();
    const qsizetype from = indexOfId(stored, *m_draggedTaskId);
    const qsizetype to = indexOfId(stored, *target);
    if (from < 0 || to < 0 || from == to)
        return false;
    m_source->moveTaskFromIndex(int(from), int(to));
    m_dragMoved = true;
    return true;
}

bool TaskTableModel::drop()
{
    const bool moved = m_draggedTaskId && m_dragMoved;
    endDrag();
    return moved;
}

void TaskTableModel::endDrag()
{
    m_dragMoved = false;
    if (!m_draggedTaskId)
        return;
    m_draggedTaskId.reset();
    Q_EMIT draggedTaskIdChanged();
}

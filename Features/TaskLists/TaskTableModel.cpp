/*
 * Turns a task list view model's filtered tasks into table rows and keeps the table's own
 * interaction state. Data flows one way: the view model announces a change, refresh compares its
 * tasks with the cached rows, and the smallest model signal it can find goes to the view. Edits,
 * selection changes, moves and deletions are sent to the view model instead of being written to
 * the cached rows, which catch up on the next refresh. Column widths, the editing cell, hover,
 * rapid entry and drag state live only here. Task ids arrive as text and are parsed first, so text
 * that is no id leaves the tasks untouched.
 */
#include "Features/TaskLists/TaskTableModel.h"

#include "Features/TaskLists/PropertyChips.h"
#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskRowPresentation.h"
#include "Features/TaskLists/TaskStatusStyle.h"
#include "Utilities/Clock.h"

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

// A linear search giving the index of the first match, or -1. The index is valid only in the list
// passed in: displayed rows and the stored order can number the same task differently.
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
    // Skips the common start. For longer A B C and shorter A C it stops at 1, and the loop below
    // then checks that C follows the gap. When the extra id is the last one, that loop has nothing
    // to check and the last index is returned.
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
    // A flat list has no children, so a valid parent gets zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TaskTableModel::data(const QModelIndex &index, int role) const
{
    // An invalid or out-of-range index yields an empty QVariant, as does an unknown role.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const TaskItem &task = m_rows[index.row()];
    switch (role) {
    case TaskRole: return TaskItemGadget::toVariant(task);
    case TaskIdRole: return uuidText(task.id);
    case IsSelectedRole: return m_selection.contains(task.id);
    case TitleRole: return task.title;
    case StatusSymbolRole:
        return TaskStatusStyle::symbol(task.status, TaskStatusStyle::Presentation::table);
    case StatusColorRole: return TaskStatusStyle::colorRole(task.status);
    case IsCompletedRole: return task.status == TaskStatus::completed;
    case IsImportantRole: return task.isImportant;
    case PriorityBadgeRole: return TaskRowPresentation::priorityBadge(task);
    case TagChipsRole: {
        QVariantList chips;
        // Tag names and colours come from the cached list, since a task is shown against its
        // list's definitions; refresh must therefore update m_list before it announces rows.
        for (const TagDefinition &tag : TaskRowPresentation::tags(task, m_list).chips) {
            chips.append(QVariantMap {
                {QStringLiteral("id"), uuidText(tag.id)},
                {QStringLiteral("name"), tag.name},
                {QStringLiteral("color"), tag.color},
            });
        }
        return chips;
    }
    case TagOverflowRole: return TaskRowPresentation::tags(task, m_list).overflowText;
    case DisplayedPropertiesRole: {
        QVariantList definitions;
        for (const PropertyDefinition &definition :
            PropertyChips::displayedProperties(m_list.propertyDefinitions, task))
            definitions.append(TaskListGadget::definitionMap(definition));
        return definitions;
    }
    default: return {};
    }
}

QHash<int, QByteArray> TaskTableModel::roleNames() const
{
    // QML delegates bind to these strings, so renaming one breaks the bindings that use it.
    return {{TaskRole, "task"}, {TaskIdRole, "taskId"}, {IsSelectedRole, "isSelected"},
        {TitleRole, "title"}, {StatusSymbolRole, "statusSymbol"}, {StatusColorRole, "statusColor"},
        {IsCompletedRole, "isCompleted"}, {IsImportantRole, "isImportant"},
        {PriorityBadgeRole, "priorityBadge"}, {TagChipsRole, "tagChips"},
        {TagOverflowRole, "tagOverflowText"}, {DisplayedPropertiesRole, "displayedProperties"}};
}

void TaskTableModel::setViewModel(TaskListDetailViewModel *viewModel)
{
    // Setting the same view model again must stop here, or each connection below would be made
    // twice and refresh would run twice per change.
    if (m_viewModel == viewModel)
        return;
    // Cuts every connection from the old view model to this object, so its later changes no longer
    // trigger refresh.
    if (m_viewModel)
        disconnect(m_viewModel, nullptr, this, nullptr);
    m_viewModel = viewModel;
    if (m_viewModel) {
        // The displayed tasks are the view model's filter proxy over its one row model. The
        // table reads them once the view model has finished a change (the proxy is settled
        // by then): after any change of the tasks, of the search or of the status filters.
        connect(m_viewModel, &TaskListDetailViewModel::taskItemsChanged, this,
            &TaskTableModel::refresh);
        connect(m_viewModel, &TaskListDetailViewModel::searchTextChanged, this,
            &TaskTableModel::refresh);
        connect(m_viewModel, &TaskListDetailViewModel::activeFilterOnlyChanged, this,
            &TaskTableModel::refresh);
        connect(m_viewModel, &TaskListDetailViewModel::completedFilterOnlyChanged, this,
            &TaskTableModel::refresh);
        connect(
            m_viewModel, &TaskListDetailViewModel::taskListChanged, this, &TaskTableModel::refresh);
        connect(m_viewModel, &TaskListDetailViewModel::selectedItemsChanged, this,
            &TaskTableModel::refresh);
    }
    // A different view model means unrelated rows, so everything is replaced in one reset instead
    // of being compared. The property signals follow endResetModel so that whoever reacts to them
    // reads rows, selection and list that already belong together.
    beginResetModel();
    m_rows = m_viewModel ? m_viewModel->filteredTaskItems() : QList<TaskItem>();
    m_selection = m_viewModel ? m_viewModel->selectedItems() : QSet<QUuid>();
    m_list = m_viewModel ? m_viewModel->taskList() : TaskList();
    endResetModel();
    Q_EMIT viewModelChanged();
    Q_EMIT taskListChanged();
    Q_EMIT columnsChanged();
    Q_EMIT selectionChanged();
    Q_EMIT countChanged();
}

// Works in three steps: take over the list's definitions, bring m_rows into the order of the new
// ids, then compare row by row for changed content and selection. The last step relies on the
// second, because it pairs m_rows[i] with next[i].
void TaskTableModel::refresh()
{
    if (!m_viewModel)
        return;
    const TaskList list = m_viewModel->taskList();
    if (!(list == m_list)) {
        m_list = list;
        Q_EMIT taskListChanged();
        Q_EMIT columnsChanged();
    }

    const QList<TaskItem> next = m_viewModel->filteredTaskItems();
    const QList<QUuid> oldIds = idsOf(m_rows);
    const QList<QUuid> newIds = idsOf(next);
    const qsizetype oldCount = m_rows.size();

    // Keep rows (and so their delegates) wherever the change is one move, one insertion or
    // one removal; anything else resets.
    if (oldIds != newIds) {
        // The first position where the orders differ. With equal sizes, the last differing
        // position is found from the other end, and only the span between them can hold a move.
        qsizetype first = 0;
        while (first < std::min(oldIds.size(), newIds.size()) && oldIds[first] == newIds[first])
            ++first;
        bool handled = false;
        if (oldIds.size() == newIds.size()) {
            qsizetype last = oldIds.size() - 1;
            while (last > first && oldIds[last] == newIds[last])
                --last;
            // One row left the front of the span for its end while the others shifted up by one.
            // Old A B C D and new A C D B give first 1 and last 3: B is now at 3, and C D moved
            // from 2..3 to 1..2.
            const bool movedDown = newIds[last] == oldIds[first]
                && std::equal(
                    oldIds.begin() + first + 1, oldIds.begin() + last + 1, newIds.begin() + first);
            // The mirror case: old A B C D and new A D B C take D from the end of the span to its
            // front. Swapped neighbours satisfy both tests and are handled as a move down. A
            // single replaced id satisfies neither and ends in a reset.
            const bool movedUp = newIds[first] == oldIds[last]
                && std::equal(
                    oldIds.begin() + first, oldIds.begin() + last, newIds.begin() + first + 1);
            if (movedDown) {
                // Qt counts the destination as the row to insert before, in the numbering before
                // the move, hence last + 1. QList::move takes the final index, hence last. Moving
                // B from 1 to 3 uses 4 here and 3 there.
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
            // Only the new row is taken from next; rows that stayed but changed content are
            // updated by the loop further down.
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
            // The selection is replaced inside the reset too, so delegates rebuilt by it read the
            // new state at once.
            m_selection = m_viewModel->selectedItems();
            endResetModel();
        }
    }

    // Views read the new selection while the change is announced.
    const QSet<QUuid> previousSelection = std::exchange(m_selection, m_viewModel->selectedItems());
    // Both lists now hold the same ids in the same order, whichever branch ran, so one index
    // serves both.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        QList<int> roles;
        if (!(m_rows[i] == next[i])) {
            m_rows[i] = next[i];
            // Every role derived from the task is listed, since the comparison does not tell which
            // field changed. A new role that reads the task must be added here, or its cells keep
            // the old value. TaskIdRole is left out because the id at this row is already the
            // same.
            roles << TaskRole << TitleRole << StatusSymbolRole << StatusColorRole << IsCompletedRole
                  << IsImportantRole << PriorityBadgeRole << TagChipsRole << TagOverflowRole
                  << DisplayedPropertiesRole;
        }
        // Only rows whose membership flipped are announced. Going from {A, B} to {B, C} touches A
        // and C but not B.
        if (previousSelection.contains(m_rows[i].id) != m_selection.contains(m_rows[i].id))
            roles.append(IsSelectedRole);
        if (!roles.isEmpty())
            Q_EMIT dataChanged(index(int(i)), index(int(i)), roles);
    }
    // After a reset the selection was already replaced, so it no longer differs here; the id
    // comparison still triggers the signal. It is also needed because selectAllIcon depends on the
    // number of rows.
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

// A seeded width wins over the definition's own, which is used only until initializeColumnWidths
// has stored one.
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

QVariantMap TaskTableModel::columnWidthsMap() const
{
    QVariantMap widths;
    for (auto it = m_columnWidths.cbegin(); it != m_columnWidths.cend(); ++it)
        widths.insert(uuidText(it.key()), it.value());
    return widths;
}

double TaskTableModel::minTableWidth() const
{
    // The fixed parts add up to 40 + 200 + 80 = 320, and each property column adds its width plus
    // 1. Columns of 120 and 100 give 320 + 121 + 101 = 542.
    double width = checkboxWidth + titleMinWidth + actionsWidth;
    for (const PropertyDefinition &definition : m_list.propertyDefinitions)
        width += columnWidth(definition) + 1;
    return width;
}

QString TaskTableModel::selectAllIcon() const
{
    // Tested before the sizes are compared, because an empty table with nothing selected has equal
    // sizes and would otherwise show the filled check mark.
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

// Text that holds no id becomes none, which clears the hover. Repeated values are dropped without
// a signal.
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

// Widths that already exist are kept, so running this again is harmless and only fills in
// definitions added since. The signal is sent once, after the loop.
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

// A partial selection becomes a full one: with 2 of 5 rows selected all 5 get selected, and the
// next call clears them. m_selection is not touched here; it follows through refresh.
void TaskTableModel::toggleSelectAll()
{
    if (!m_viewModel)
        return;
    QSet<QUuid> selection;
    if (m_selection.size() != m_rows.size()) {
        for (const TaskItem &task : std::as_const(m_rows))
            selection.insert(task.id);
    }
    m_viewModel->setSelectedItems(selection);
}

void TaskTableModel::toggleSelection(const QString &taskId)
{
    const std::optional<QUuid> id = idFromText(taskId);
    if (!m_viewModel || !id)
        return;
    QSet<QUuid> selection = m_viewModel->selectedItems();
    // QSet::remove answers whether the id was present, so a single lookup decides between removing
    // and adding.
    if (!selection.remove(*id))
        selection.insert(*id);
    m_viewModel->setSelectedItems(selection);
}

// Replaces any cell being edited, so at most one is open. The edited row also becomes the focused
// one, and endEditing leaves that focus in place.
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
    // The first test matters: with no cell being edited, text that holds no id would compare
    // equal, none against none.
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

// Succeeds only when the view model returns an id. Outside rapid entry success closes the add-task
// row; during it the row stays open for the next title.
bool TaskTableModel::createNewTask(const QString &title)
{
    if (!m_viewModel)
        return false;
    // An empty title during rapid entry is the way out of it; otherwise the add-task row just
    // stays open.
    if (title.isEmpty()) {
        if (m_rapidEntryMode)
            cancelNewTask();
        return false;
    }
    // Rapid entry puts the task just after the previous one in the stored order.
    std::optional<TaskItem> after;
    if (m_rapidEntryAfter)
        after = m_viewModel->taskItem(*m_rapidEntryAfter);
    // If the previous task has position 3, the new one is asked for at 4. When that task is no
    // longer held, creation falls back to the plain form.
    const QString created = after
        ? m_viewModel->createTaskItemAtPosition(title, int(after->position + 1))
        : m_viewModel->createTaskItem(title);
    // A blank title makes no task: the field stays open with what was typed.
    if (created.isEmpty())
        return false;
    if (m_rapidEntryMode) {
        // The new task becomes the anchor for the next, so B and then C typed after A are stored
        // as A B C; a fixed anchor would give A C B.
        if (after)
            m_rapidEntryAfter = uuidFromText(QStringView(created));
        Q_EMIT focusRequested(created);
    } else {
        setCreating(false);
    }
    return true;
}

void TaskTableModel::cancelNewTask()
{
    // Cleared before setCreating, whose signal also serves rapidEntryAfterTaskId, so readers see
    // it empty.
    m_rapidEntryAfter.reset();
    setRapidEntryMode(false);
    setCreating(false);
}

QString TaskTableModel::rapidEntryAfterTaskId() const
{
    return m_rapidEntryAfter ? uuidText(*m_rapidEntryAfter) : QString();
}

void TaskTableModel::handleRapidEntry(const QString &taskId)
{
    const std::optional<TaskItem> task = findTask(taskId);
    if (!m_viewModel || !task || task->title.trimmed().isEmpty())
        return;
    m_rapidEntryAfter = task->id;
    setRapidEntryMode(true);
    // With the add-task row already open, setCreating would send nothing, and bindings to
    // rapidEntryAfterTaskId would miss the new anchor.
    if (m_isCreatingNewTask)
        Q_EMIT isCreatingNewTaskChanged();
    setCreating(true);
    Q_EMIT focusRequested(uuidText(task->id));
}

// Looks only among displayed rows and returns a copy, so a task hidden by a filter is not found
// and changing the result does not change the table.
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
    const std::optional<TaskItem> item = TaskItemGadget::fromVariant(task);
    // A task the view model no longer holds, such as one deleted while its editor was open, is
    // ignored.
    if (item && m_viewModel && m_viewModel->taskItem(item->id))
        m_viewModel->updateTaskItem(*item);
}

bool TaskTableModel::setTitle(const QString &taskId, const QString &title)
{
    const std::optional<QUuid> id = idFromText(taskId);
    std::optional<TaskItem> task = m_viewModel && id ? m_viewModel->taskItem(*id) : std::nullopt;
    if (!task || title.trimmed().isEmpty())
        return false;
    // An unchanged title counts as success but writes nothing, so updatedAt keeps its value.
    if (task->title == title)
        return true;
    task->title = title;
    task->updatedAt = Clock::now();
    m_viewModel->updateTaskItem(*task);
    return true;
}

void TaskTableModel::toggleImportant(const QString &taskId)
{
    const std::optional<QUuid> id = idFromText(taskId);
    std::optional<TaskItem> task = m_viewModel && id ? m_viewModel->taskItem(*id) : std::nullopt;
    if (!task)
        return;
    task->isImportant = !task->isImportant;
    task->updatedAt = Clock::now();
    m_viewModel->updateTaskItem(*task);
}

void TaskTableModel::deleteTask(const QString &taskId)
{
    if (const std::optional<TaskItem> task = findTask(taskId); task && m_viewModel)
        m_viewModel->deleteTaskItem(*task);
}

void TaskTableModel::duplicateTask(const QString &taskId)
{
    if (const std::optional<TaskItem> task = findTask(taskId); task && m_viewModel)
        m_viewModel->duplicateTaskItem(*task);
}

void TaskTableModel::beginDrag(const QString &taskId)
{
    const std::optional<QUuid> id = idFromText(taskId);
    if (!id || indexOfId(m_rows, *id) < 0)
        return;
    // The drag is remembered by id, not by row, because each move during it renumbers the rows.
    m_draggedTaskId = id;
    m_dragMoved = false;
    Q_EMIT draggedTaskIdChanged();
}

// Moves the task as soon as another row is entered, not at the drop, so one drag can cause several
// moves. Entering the dragged task's own row is refused.
bool TaskTableModel::dragEnter(const QString &targetTaskId)
{
    const std::optional<QUuid> target = idFromText(targetTaskId);
    if (!m_viewModel || !m_draggedTaskId || !target || *target == *m_draggedTaskId)
        return false;
    // Read afresh on every call, since the previous move has already changed these indexes.
    const QList<TaskItem> stored = m_viewModel->taskItems();
    const qsizetype from = indexOfId(stored, *m_draggedTaskId);
    const qsizetype to = indexOfId(stored, *target);
    if (from < 0 || to < 0 || from == to)
        return false;
    m_viewModel->moveTaskFromIndex(int(from), int(to));
    m_dragMoved = true;
    return true;
}

bool TaskTableModel::drop()
{
    // Must be read before endDrag, which clears both values.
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

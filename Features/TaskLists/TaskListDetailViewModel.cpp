/*
 * Holds one task list and its tasks as rows, and carries each edit through the row model, the
 * local storage and the undo registration. Public edits taking text ids or QML values are parsed
 * first and then handed to the typed methods, which do the work on the held record. Changes made
 * elsewhere arrive through the sync service and touch only the rows, since saving them is not this
 * object's part. Positions give tasks their order in the file, so operations that shift several
 * tasks write them together. Folding a sub-list returns a record of what it moved, which unfolding
 * uses to put everything back.
 */
#include "Features/TaskLists/TaskListDetailViewModel.h"

#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskUndoActions.h"
#include "Services/DeletedTasksArchive.h"
#include "Services/TaskSyncService.h"
#include "Utilities/Clock.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/Console.h"
#include "Utilities/LogCategories.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

std::optional<QUuid> optionalUuid(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return uuidFromText(QStringView(text));
}

// Whether the task's Status, Priority and Due Date properties already say what its fields say.
bool systemPropertiesAgree(const TaskItem &task)
{
    // A missing property counts as disagreement, just like one with another value.
    const auto says = [&](const QString &key, const PropertyValue &value) {
        const auto found = task.properties.constFind(key);
        return found != task.properties.cend() && *found == value;
    };
    if (!says(QStringLiteral("Status"), PropertyValue::select(rawValue(task.status))))
        return false;
    if (!says(QStringLiteral("Priority"), PropertyValue::select(rawValue(task.priority))))
        return false;
    // Without a due date the Due Date property is not looked at, so a task that holds only the
    // property is left as it is.
    return !task.dueDate || says(QStringLiteral("Due Date"), PropertyValue::date(*task.dueDate));
}

} // namespace

TaskListDetailViewModel::TaskListDetailViewModel(QObject *parent)
    : QObject(parent), m_taskItems(new TaskItemListModel(this)),
      m_filtered(new TaskItemFilterModel(this))
{
    // No list is known yet, so nothing is loaded or subscribed to until setTaskListId finds one.
    m_filtered->setTaskItems(m_taskItems);
}

TaskListDetailViewModel::TaskListDetailViewModel(const TaskList &taskList, QObject *parent)
    : TaskListDetailViewModel(taskList, nullptr, parent)
{ }

TaskListDetailViewModel::TaskListDetailViewModel(
    const TaskList &taskList, TaskStore *store, QObject *parent)
    : QObject(parent), m_taskList(taskList), m_taskItems(new TaskItemListModel(this)),
      m_filtered(new TaskItemFilterModel(this)), m_store(store)
{
    // Schema and sort order are set before the rows are loaded, and the filter gets its source
    // after that, so it meets the finished rows with its sorting already in place.
    m_taskItems->setPropertyDefinitions(m_taskList.propertyDefinitions);
    m_filtered->setSortConfiguration(
        m_taskList.sortConfiguration, m_taskList.propertyDefinitions);
    loadTaskItems();
    m_filtered->setTaskItems(m_taskItems);
    subscribeToTaskUpdates();
}

void TaskListDetailViewModel::followTaskList(const TaskList &list)
{
    // For a newer value of the same list from outside: it is neither saved nor announced as an
    // edit, so it cannot come back as a change made here.
    if (list.id != m_taskList.id || list == m_taskList)
        return;
    setTaskList(list);
}

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

std::optional<TaskItem> TaskListDetailViewModel::taskItem(const QUuid &id) const
{
    // The result is a copy, so callers may go on using it after the row is replaced or removed.
    const int row = m_taskItems->indexOf(id);
    if (row < 0)
        return std::nullopt;
    return taskItems().at(row);
}

int TaskListDetailViewModel::openTaskCount() const
{
    return int(std::count_if(taskItems().cbegin(), taskItems().cend(),
        [](const TaskItem &task) { return task.status != TaskStatus::completed; }));
}

QString TaskListDetailViewModel::taskListIdText() const
{
    return m_taskList.id.isNull() ? QString() : uuidText(m_taskList.id);
}

void TaskListDetailViewModel::setTaskListId(const QString &id)
{
    const std::optional<QUuid> uuid = optionalUuid(id);
    if (!uuid || *uuid == m_taskList.id)
        return;
    // The list is looked up in storage, and an id not found there leaves the current list and its
    // tasks in place.
    const QList<TaskList> lists = m_localStorage.loadTaskLists();
    const auto found = std::find_if(
        lists.cbegin(), lists.cend(), [&](const TaskList &list) { return list.id == *uuid; });
    if (found == lists.cend())
        return;
    setTaskList(*found);
    loadTaskItems();
    subscribeToTaskUpdates();
}

QVariant TaskListDetailViewModel::taskListValue() const
{
    return m_taskList.id.isNull() ? QVariant::fromValue(TaskListGadget())
                                  : TaskListGadget::toVariant(m_taskList);
}

void TaskListDetailViewModel::setTaskList(const TaskList &list)
{
    // The schema and the sort order reach the row model and the filter before taskListChanged, so
    // handlers read matching state. Saving and taskListEdited are left to the caller.
    m_taskList = list;
    m_taskItems->setPropertyDefinitions(m_taskList.propertyDefinitions);
    m_filtered->setSortConfiguration(m_taskList.sortConfiguration, m_taskList.propertyDefinitions);
    Q_EMIT taskListChanged();
}

void TaskListDetailViewModel::itemsChanged()
{
    Q_EMIT taskItemsChanged();
}

void TaskListDetailViewModel::setSelectedItems(const QSet<QUuid> &ids)
{
    if (m_selectedItems == ids)
        return;
    m_selectedItems = ids;
    Q_EMIT selectedItemsChanged();
}

QStringList TaskListDetailViewModel::selectedItemsText() const
{
    QStringList ids;
    for (const QUuid &id : m_selectedItems)
        ids << uuidText(id);
    // A QSet has no fixed order; sorting gives the same text list for the same selection.
    ids.sort();
    return ids;
}

void TaskListDetailViewModel::setSelectedItemsText(const QStringList &ids)
{
    QSet<QUuid> selected;
    for (const QString &text : ids) {
        // Texts that are empty or not ids are dropped, and repeated ids fall together in the set.
        if (const std::optional<QUuid> id = optionalUuid(text))
            selected.insert(*id);
    }
    setSelectedItems(selected);
}

void TaskListDetailViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    m_filtered->setSearchText(text);
    Q_EMIT searchTextChanged();
}

void TaskListDetailViewModel::setShowingPropertyEditor(bool showing)
{
    if (m_showingPropertyEditor == showing)
        return;
    m_showingPropertyEditor = showing;
    Q_EMIT showingPropertyEditorChanged();
}

void TaskListDetailViewModel::setShowingTaskCreator(bool showing)
{
    if (m_showingTaskCreator == showing)
        return;
    m_showingTaskCreator = showing;
    Q_EMIT showingTaskCreatorChanged();
}

QVariant TaskListDetailViewModel::editingTaskValue() const
{
    return m_editingTask ? TaskItemGadget::toVariant(*m_editingTask)
                         : QVariant::fromValue(TaskItemGadget());
}

void TaskListDetailViewModel::setActiveFilterOnly(bool on)
{
    if (m_activeFilterOnly == on)
        return;
    // Independent of the completed filter: switching one on does not switch the other off.
    m_activeFilterOnly = on;
    m_filtered->setActiveOnly(on);
    Q_EMIT activeFilterOnlyChanged();
}

void TaskListDetailViewModel::setCompletedFilterOnly(bool on)
{
    if (m_completedFilterOnly == on)
        return;
    m_completedFilterOnly = on;
    m_filtered->setCompletedOnly(on);
    Q_EMIT completedFilterOnlyChanged();
}

// ---------------------------------------------------------------------------------------------
// Loading and the bus
// ---------------------------------------------------------------------------------------------

void TaskListDetailViewModel::loadTaskItems()
{
    m_isLoading = true;
    Q_EMIT isLoadingChanged();
    // The storage's array is kept as it is whenever it can be: its tasks already say their
    // system fields in their properties and stand in position order. Touched only where that
    // is not so, the list's tasks exist once in memory, not once in the storage and again here.
    QList<TaskItem> items = m_localStorage.loadTaskItems(m_taskList.id);
    // The check reads through a const view, because a non-const index makes a shared QList copy
    // its whole array. That copy is paid only once a task needs its properties filled in.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!systemPropertiesAgree(std::as_const(items).at(i)))
            items[i].syncTaskFieldsToProperties();
    }
    const auto byPosition = [](const TaskItem &a, const TaskItem &b) {
        return a.position < b.position;
    };
    // A stable sort keeps the stored order of tasks that share a position.
    if (!std::is_sorted(items.cbegin(), items.cend(), byPosition))
        std::stable_sort(items.begin(), items.end(), byPosition);
    m_taskItems->setItems(items);
    itemsChanged();
    m_isLoading = false;
    Q_EMIT isLoadingChanged();
}

void TaskListDetailViewModel::subscribeToTaskUpdates()
{
    // One subscription is enough for the object's life: the handler compares with m_taskList.id
    // when an event comes, so it follows a change of list by itself.
    if (m_subscribed)
        return;
    m_subscribed = true;
    TaskSyncService::shared().subscribe(
        this, [this](const TaskSyncService::TaskUpdateEvent &event) {
            // updateTaskItem publishes with this source after it has replaced the row, so handling
            // the event would repeat finished work.
            if (event.source == TaskSyncService::UpdateSource::taskList)
                return;
            if (event.task.listId != m_taskList.id)
                return;
            const int row = m_taskItems->indexOf(event.task.id);
            switch (event.action) {
            case TaskSyncService::UpdateAction::created: {
                // A task already held is not added twice.
                if (row >= 0)
                    return;
                QList<TaskItem> items = taskItems();
                items.push_back(event.task);
                // The sorted copy only serves to find the row, so the model sees one insertion and
                // no reset. With positions 0, 2, 5 and a new task at 2, the new one sorts after
                // its equal and goes in at row 2.
                std::stable_sort(items.begin(), items.end(),
                    [](const TaskItem &a, const TaskItem &b) { return a.position < b.position; });
                const auto at = std::find_if(items.cbegin(), items.cend(),
                    [&](const TaskItem &task) { return task.id == event.task.id; });
                m_taskItems->insert(int(at - items.cbegin()), event.task);
                break;
            }
            case TaskSyncService::UpdateAction::updated:
            case TaskSyncService::UpdateAction::statusChanged:
                if (row < 0)
                    return;
                m_taskItems->replace(row, event.task);
                break;
            case TaskSyncService::UpdateAction::deleted:
                // Runs from the end so that a removal does not shift the rows still to be visited.
                for (int i = int(taskItems().size()) - 1; i >= 0; --i) {
                    if (taskItems().at(i).id == event.task.id)
                        m_taskItems->removeAt(i);
                }
                break;
            }
            itemsChanged();
        });
}

// ---------------------------------------------------------------------------------------------
// Tasks
// ---------------------------------------------------------------------------------------------

TaskItem TaskListDetailViewModel::makeTask(const QString &title, qint64 position) const
{
    TaskItem task;
    task.id = QUuid::createUuid();
    task.listId = m_taskList.id;
    task.title = title;
    task.priority = TaskPriority::medium;
    task.status = TaskStatus::pending;
    task.isImportant = false;
    task.position = position;
    task.createdAt = Clock::now();
    task.updatedAt = Clock::now();
    // Comes after the fields are set, so the Status and Priority properties start out saying the
    // same. The task is only built here; adding and saving it is up to the caller.
    task.syncTaskFieldsToProperties();
    return task;
}

QString TaskListDetailViewModel::createTaskItem(const QString &title)
{
    // Tracing for those who ask for it (the detail category); the title stays out of ordinary
    // lines.
    qCDebug(lcDetail).noquote()
        << QStringLiteral("DEBUG: TaskListDetailViewModel.createTaskItem called with title: '")
            + logSafeText(title) + u'\'';
    // A task without a title could not be saved by later edits (the bus refuses it), so none
    // is made; the field that asked stays open.
    if (title.trimmed().isEmpty())
        return {};

    // Starting at -1 gives the first task of an empty list position 0. Gaps are not filled:
    // positions 0 and 4 lead to 5.
    qint64 largest = -1;
    for (const TaskItem &task : taskItems())
        largest = std::max(largest, task.position);
    const TaskItem task = makeTask(title, largest + 1);
    qCDebug(lcDetail).noquote()
        << QStringLiteral("DEBUG: Created TaskItem with id: ") + uuidText(task.id);
    m_taskItems->append(task);
    itemsChanged();
    qCDebug(lcDetail).noquote()
        << QStringLiteral("DEBUG: Task count after append: ") + QString::number(taskItems().size());
    m_localStorage.saveTaskItem(task);
    qCDebug(lcDetail).noquote() << QStringLiteral("DEBUG: Task saved to localStorage");
    TaskUndoActions::registerTaskCreation(task, this);
    return uuidText(task.id);
}

QString TaskListDetailViewModel::createTaskItemAtPosition(const QString &title, int position)
{
    if (title.trimmed().isEmpty())
        return {};
    // A negative place means the top. The value serves both as the task's position and, further
    // down, as its row.
    position = std::max(position, 0);
    const TaskItem task = makeTask(title, position);
    const int count = int(taskItems().size());
    QList<TaskItem> shifted;
    for (int i = 0; i < count; ++i) {
        TaskItem later = taskItems().at(i);
        // Makes room by moving everything at or after the place down by one. Inserting at 1 into
        // positions 0, 1, 2 turns them into 0, 2, 3, and the new task takes 1.
        if (later.position >= position) {
            later.position += 1;
            m_taskItems->replace(i, later);
            shifted << later;
        }
    }
    // The row is capped at the end, the position is not: place 10 in a list of three gives row 3,
    // while the task keeps position 10.
    m_taskItems->insert(std::min(position, count), task);
    itemsChanged();
    shifted << task;
    saveTogether(shifted);
    TaskUndoActions::registerTaskCreation(task, this);
    return uuidText(task.id);
}

void TaskListDetailViewModel::updateTaskItem(const TaskItem &given)
{
    // A task that is no longer held is ignored: no row, no save and no undo step.
    const int row = m_taskItems->indexOf(given.id);
    if (row < 0)
        return;
    // Copied before the row is replaced, because the title fallback, the due date check, the
    // choice of action and the undo step all need the earlier state.
    const TaskItem old = taskItems().at(row);
    TaskItem task = given;
    // Emptying the title of a rename means "never mind": the previous title stays.
    if (task.title.trimmed().isEmpty() && !old.title.trimmed().isEmpty())
        task.title = old.title;
    // The held task is what the file will hold: its Status, Priority and Due Date properties
    // say what its fields say, so the row's chips, the editor and a later save of this task
    // (a reorder writes the held tasks) all agree with the edit.
    if (old.dueDate && !task.dueDate) {
        // The property goes only if it still repeats the date just removed. One that holds a
        // different date is a value of its own and stays.
        const auto stale = task.properties.constFind(QStringLiteral("Due Date"));
        if (stale != task.properties.cend() && *stale == PropertyValue::date(*old.dueDate))
            task.properties.remove(QStringLiteral("Due Date"));
    }
    task.syncTaskFieldsToProperties();

    m_taskItems->replace(row, task);
    itemsChanged();
    // A changed status is published as its own kind of event; any other edit, even of several
    // fields, counts as a plain update.
    const TaskSyncService::UpdateAction action = old.status == task.status
        ? TaskSyncService::UpdateAction::updated
        : TaskSyncService::UpdateAction::statusChanged;
    if (task.title.isEmpty())
        m_localStorage.saveTaskItem(task); // an untitled task from older files; the bus refuses it
    else
        TaskSyncService::shared().updateTask(task, TaskSyncService::UpdateSource::taskList, action);
    TaskUndoActions::registerTaskUpdate(old, task, this);
}

bool TaskListDetailViewModel::updateTaskItem(const QVariant &value)
{
    const std::optional<TaskItem> task = TaskItemGadget::fromVariant(value);
    // The typed overload silently ignores an unknown id, so the row is checked here to give the
    // caller an answer.
    if (!task || m_taskItems->indexOf(task->id) < 0)
        return false;
    updateTaskItem(*task);
    return true;
}

QVariant TaskListDetailViewModel::editableTask(const QString &id) const
{
    // An unreadable or unknown id gives an invalid QVariant, which QML sees as undefined, rather
    // than an invalid gadget.
    const std::optional<QUuid> uuid = optionalUuid(id);
    const std::optional<TaskItem> task = uuid ? taskItem(*uuid) : std::nullopt;
    return task ? TaskItemGadget::toVariant(*task) : QVariant();
}

QVariant TaskListDetailViewModel::editableTaskList() const
{
    return TaskListGadget::toVariant(m_taskList);
}

bool TaskListDetailViewModel::saveEditedTask(const QVariant &value)
{
    const std::optional<TaskItem> task = TaskItemGadget::fromVariant(value);
    if (!task || m_taskItems->indexOf(task->id) < 0)
        return false;
    updateTaskItem(*task);
    return true;
}

bool TaskListDetailViewModel::updateTaskFields(const QString &id, const QVariantMap &changes)
{
    const std::optional<QUuid> uuid = optionalUuid(id);
    const std::optional<TaskItem> current = uuid ? taskItem(*uuid) : std::nullopt;
    if (!current)
        return false;
    // The changes are laid over the record held now, so fields edited since the view last read the
    // task are kept. One bad key or value yields none, and then nothing at all is applied.
    const std::optional<TaskItem> updated = TaskItemGadget::edited(*current, changes);
    // The edit must stay with the task that was asked for, so a result with another id is refused.
    if (!updated || updated->id != current->id)
        return false;
    updateTaskItem(*updated);
    return true;
}

bool TaskListDetailViewModel::editField(const QString &id, const QString &key, const QVariant &value)
{
    // A single field takes the same path as a map of one entry, with the same checks and one undo
    // step.
    return updateTaskFields(id, QVariantMap {{key, value}});
}

bool TaskListDetailViewModel::setTaskTitle(const QString &id, const QString &title)
{
    return editField(id, QStringLiteral("title"), title);
}

bool TaskListDetailViewModel::setTaskStatus(const QString &id, const QString &status)
{
    const std::optional<QUuid> uuid = optionalUuid(id);
    std::optional<TaskItem> task = uuid ? taskItem(*uuid) : std::nullopt;
    // The text must be a raw value such as "In Progress"; anything else returns false and leaves
    // the task alone.
    const std::optional<TaskStatus> parsed = fromRawValue<TaskStatus>(QStringView(status));
    if (!task || !parsed)
        return false;
    task->status = *parsed;
    updateTaskItem(*task);
    return true;
}

bool TaskListDetailViewModel::setTaskPriority(const QString &id, const QString &priority)
{
    const std::optional<QUuid> uuid = optionalUuid(id);
    std::optional<TaskItem> task = uuid ? taskItem(*uuid) : std::nullopt;
    const std::optional<TaskPriority> parsed = fromRawValue<TaskPriority>(QStringView(priority));
    if (!task || !parsed)
        return false;
    task->priority = *parsed;
    updateTaskItem(*task);
    return true;
}

bool TaskListDetailViewModel::setTaskImportant(const QString &id, bool important)
{
    return editField(id, QStringLiteral("isImportant"), important);
}

void TaskListDetailViewModel::deleteTaskItem(const TaskItem &given)
{
    // A copy: the caller's reference may be one of the rows removed below.
    const TaskItem task = given;
    // Archived before any row or file is touched, together with the list the task belonged to.
    DeletedTasksArchive::shared().archiveTask(task, m_taskList, ArchivedTask::DeletionSource::user);

    const QList<TaskItem> stored = m_localStorage.loadTaskItems(m_taskList.id);
    // Has to be asked before the deletion below. A task may be in the file without being a row
    // here, and its deletion must still be undoable.
    const bool wasStored = std::any_of(
        stored.cbegin(), stored.cend(), [&](const TaskItem &each) { return each.id == task.id; });
    bool wasHeld = false;
    int heldRow = -1;
    // Goes from the end so removals do not disturb the rows still to come; if several rows match,
    // heldRow ends as the lowest. It stays -1 when none did, and restoreTaskItem takes a negative
    // row as a request to place the task by its position.
    for (int i = int(taskItems().size()) - 1; i >= 0; --i) {
        if (taskItems().at(i).id == task.id) {
            m_taskItems->removeAt(i);
            wasHeld = true;
            heldRow = i;
        }
    }
    if (wasHeld)
        itemsChanged();
    m_localStorage.deleteTaskItem(task.id, m_taskList.id);
    // QSet::remove tells whether the id was selected, so the signal is sent only for a real
    // change.
    if (m_selectedItems.remove(task.id))
        Q_EMIT selectedItemsChanged();
    // Undoing a deletion that removed nothing would bring back a task that was not there.
    if (wasHeld || wasStored)
        TaskUndoActions::registerTaskDeletion(task, this, heldRow);
}

void TaskListDetailViewModel::deleteTaskItem(const QString &id)
{
    const std::optional<QUuid> uuid = optionalUuid(id);
    if (const std::optional<TaskItem> task = uuid ? taskItem(*uuid) : std::nullopt)
        deleteTaskItem(*task);
}

void TaskListDetailViewModel::deleteSelectedItems()
{
    // A copy, because each deleteTaskItem takes its id out of m_selectedItems while this loop
    // runs.
    const QSet<QUuid> selected = m_selectedItems;
    for (const QUuid &id : selected) {
        if (const std::optional<TaskItem> task = taskItem(id))
            deleteTaskItem(*task);
    }
    // Clears ids that had no task left to delete; when all were deleted the selection is already
    // empty and nothing more is announced.
    setSelectedItems({});
}

void TaskListDetailViewModel::duplicateTaskItem(const TaskItem &source)
{
    const int sourceRow = m_taskItems->indexOf(source.id);
    if (sourceRow < 0)
        return;
    // The held record is copied rather than the caller's, which may be older. The copy also
    // outlives the row replacements below.
    const TaskItem held = taskItems().at(sourceRow);
    // Fields are taken over one by one. The sub-list link is not among them, so two tasks do not
    // end up containing the same sub-list.
    TaskItem copy;
    copy.id = QUuid::createUuid();
    copy.listId = held.listId;
    copy.title = held.title + QStringLiteral(" (Copy)");
    copy.description = held.description;
    copy.dueDate = held.dueDate;
    copy.priority = held.priority;
    copy.status = TaskStatus::pending;
    copy.isImportant = false;
    copy.tags = held.tags;
    copy.properties = held.properties;
    copy.createdAt = Clock::now();
    // The copied Status property would still say what the source's status is.
    copy.syncTaskFieldsToProperties();

    // Just after its source: the later tasks move one place down, so no position is shared and
    // none runs past the others.
    copy.position = held.position + 1;
    QList<TaskItem> shifted;
    for (int i = 0; i < int(taskItems().size()); ++i) {
        TaskItem later = taskItems().at(i);
        // With positions 0, 1, 2 and the middle task as source, the copy takes 2, the last task
        // moves to 3, and the copy is inserted at row 2.
        if (later.id != held.id && later.position >= copy.position) {
            later.position += 1;
            m_taskItems->replace(i, later);
            shifted << later;
        }
    }
    m_taskItems->insert(sourceRow + 1, copy);
    itemsChanged();
    shifted << copy;
    saveTogether(shifted);
    TaskUndoActions::registerTaskCreation(copy, this);
}

void TaskListDetailViewModel::duplicateTaskItem(const QString &id)
{
    const std::optional<QUuid> uuid = optionalUuid(id);
    if (const std::optional<TaskItem> task = uuid ? taskItem(*uuid) : std::nullopt)
        duplicateTaskItem(*task);
}

void TaskListDetailViewModel::renumberAndSave()
{
    // The row order decides, and positions are made to follow it as 0, 1, 2 and so on. After
    // moving the last of four rows up to row 1, the first keeps its position, the moved task gets
    // 1 and the two after it get 2 and 3. Rows already right are not replaced, which spares the
    // views a refresh.
    for (int i = 0; i < int(taskItems().size()); ++i) {
        TaskItem task = taskItems().at(i);
        if (task.position != i) {
            task.position = i;
            m_taskItems->replace(i, task);
        }
    }
    // Every held task is written, not just the renumbered ones, so the file agrees with the rows
    // as a whole.
    saveTogether(taskItems());
    itemsChanged();
}

// Tasks whose positions changed together are written in one go. Written one by one, the file
// would hold two tasks with the same position in between, and the storage's repair of such
// files renumbers them by creation date: the order the user just made would be lost.
void TaskListDetailViewModel::saveTogether(const QList<TaskItem> &tasks)
{
    // Starts from the file as it is now, so tasks another view added are kept.
    QList<TaskItem> stored = m_localStorage.loadTaskItems(m_taskList.id);
    // Maps each id to its place in the file, so merging takes one pass instead of a search for
    // every task.
    QHash<QUuid, qsizetype> storedIndex;
    storedIndex.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i)
        storedIndex.insert(stored[i].id, i);
    for (const TaskItem &task : tasks) {
        const auto found = storedIndex.constFind(task.id);
        // A known task is overwritten where it stands and a new one goes to the end. Nothing is
        // removed here, so deletions need their own call.
        if (found != storedIndex.cend())
            stored[*found] = task;
        else
            stored.push_back(task);
    }
    m_localStorage.saveTaskItems(stored, m_taskList.id);
}

bool TaskListDetailViewModel::moveTaskItem(const TaskItem &task, int destination)
{
    const int current = m_taskItems->indexOf(task.id);
    if (current < 0)
        return false;
    const int count = int(taskItems().size());
    destination = std::clamp(destination, 0, count);
    // The destination is a gap between rows, counted before the task is taken out, so a move
    // downwards ends one row earlier. Row 1 with destination 3 goes to row 2, while destinations 1
    // and 2 both mean no move.
    const int target = current < destination ? destination - 1 : destination;
    if (target == current)
        return false;
    // The held task moves, not the caller's copy: a row's copy may predate the latest edit.
    const TaskItem held = taskItems().at(current);
    m_taskItems->move(current, target);
    renumberAndSave();
    TaskUndoActions::registerTaskMove(held, current, target, this);
    return true;
}

bool TaskListDetailViewModel::moveTaskItem(const QString &id, int destination)
{
    const std::optional<QUuid> uuid = optionalUuid(id);
    const std::optional<TaskItem> task = uuid ? taskItem(*uuid) : std::nullopt;
    return task && moveTaskItem(*task, destination);
}

void TaskListDetailViewModel::moveTaskFromIndex(int from, int to)
{
    const int count = int(taskItems().size());
    // Here the second index is the final row itself, not a gap, so it needs no adjustment. Indexes
    // out of range are refused, not clamped, and an empty list refuses them all.
    if (from < 0 || from == to || from >= count || to < 0 || to >= count)
        return;
    const TaskItem task = taskItems().at(from);
    m_taskItems->move(from, to);
    renumberAndSave();
    TaskUndoActions::registerTaskMove(task, from, to, this);
}

void TaskListDetailViewModel::restoreTaskItem(const TaskItem &task, int row)
{
    // A task that is back already is not inserted again, so repeating the restore does no harm.
    if (m_taskItems->indexOf(task.id) >= 0)
        return;
    const int count = int(taskItems().size());
    // A usable row is taken as given, the end included. Otherwise the task goes after those with a
    // lower or equal position: position 2 among 0, 1, 3 lands at row 2.
    if (row < 0 || row > count) {
        row = 0;
        while (row < count && taskItems().at(row).position <= task.position)
            ++row;
    }
    m_taskItems->insert(row, task);
    itemsChanged();

    // In the file too it goes back among the others by its position, not to the end.
    QList<TaskItem> stored = m_localStorage.loadTaskItems(m_taskList.id);
    // An entry with the same id is dropped first, so the file holds the task once.
    stored.erase(std::remove_if(stored.begin(), stored.end(),
                     [&](const TaskItem &each) { return each.id == task.id; }),
        stored.end());
    // When no stored task has a higher position this is the end, and the insertion appends.
    const auto at = std::find_if(stored.begin(), stored.end(),
        [&](const TaskItem &each) { return each.position > task.position; });
    stored.insert(at, task);
    m_localStorage.saveTaskItems(stored, m_taskList.id);
}

// ---------------------------------------------------------------------------------------------
// Sub-lists
// ---------------------------------------------------------------------------------------------

QString TaskListDetailViewModel::allocateChildListColor(
    const TaskList &parentList, TaskListsViewModel *parentViewModel)
{
    // Only lists directly under the parent count as siblings; a colour used elsewhere on the board
    // may be taken again.
    QList<TaskList> siblings;
    for (const TaskList &list : parentViewModel->taskLists()) {
        if (list.parentListId == parentList.id)
            siblings << list;
    }
    // The first palette colour that no sibling uses wins, so the outcome depends only on palette
    // order and the siblings.
    for (const QString &color : ColorTheme::categoryColorHexes()) {
        const bool used = std::any_of(siblings.cbegin(), siblings.cend(),
            [&](const TaskList &sibling) { return sibling.color == color; });
        if (!used)
            return color;
    }
    // Reached when the siblings have used up the whole palette.
    return TaskListsViewModel::leastUsedPaletteColor(siblings);
}

void TaskListDetailViewModel::toggleSubList(
    const QUuid &taskId, bool enable, TaskListsViewModel *parentViewModel)
{
    const int row = m_taskItems->indexOf(taskId);
    if (row < 0 || !parentViewModel)
        return;
    if (!enable) {
        // foldSubList does not register an undo step itself, so it is done here, and only when
        // something was folded.
        if (const std::optional<SubListFold> fold = foldSubList(taskId, parentViewModel))
            TaskUndoActions::registerSubListFold(*fold, this, parentViewModel);
        return;
    }
    TaskItem task = taskItems().at(row);
    // A task holds at most one sub-list; switching on again keeps the one it has.
    if (task.childListId)
        return;
    QPointer<TaskListsViewModel> parent(parentViewModel);
    const QString color = allocateChildListColor(m_taskList, parentViewModel);
    // The link runs both ways: the child is created with this list and the task as its parents,
    // and the task receives the child's id and colour below.
    const TaskList child = TaskList::create(task.title, std::nullopt, QStringLiteral("folder"),
        color, qint64(parentViewModel->taskLists().size()), m_taskList.id, task.id, false);
    task.childListId = child.id;
    task.childListColorHex = child.color;
    m_taskItems->replace(row, task);
    itemsChanged();
    parentViewModel->createTaskList(child);
    m_localStorage.saveTaskItem(task);
    // Reloading waits for the event loop, so it starts after this call has returned, with the
    // child and its container already handed over.
    QTimer::singleShot(0, parentViewModel, [parent] {
        if (parent)
            parent->startLoadTaskLists();
    });
}

// Dissolves a sub-list into this list: its tasks are added here as copies with new ids, its own
// sub-lists are hung under this list, the container loses its link, and the sub-list is removed.
// The result records the earlier state for unfoldSubList. None is returned, and nothing changed,
// when the task is not held, has no sub-list or there is no lists view model.
std::optional<TaskListDetailViewModel::SubListFold> TaskListDetailViewModel::foldSubList(
    const QUuid &taskId, TaskListsViewModel *parentViewModel)
{
    const int row = m_taskItems->indexOf(taskId);
    if (row < 0 || !parentViewModel)
        return std::nullopt;
    TaskItem task = taskItems().at(row);
    if (!task.childListId)
        return std::nullopt;
    QPointer<TaskListDetailViewModel> self(this);
    QPointer<TaskListsViewModel> parent(parentViewModel);
    SubListFold fold;
    // Kept with its link still in place; unfoldSubList reads the child's id and colour from here.
    fold.container = task;
    const QUuid childId = *task.childListId;
    // May be none when the lists view model does not know the sub-list. Its stored tasks are still
    // moved, but there is then no list to remove or restore.
    fold.subList = parentViewModel->taskList(childId);
    const QList<TaskItem> childTasks = m_localStorage.loadTaskItems(childId);
    fold.subListTasks = childTasks;
    QHash<QUuid, QUuid> containerIds; // the child task's id -> its moved copy's id
    for (const TaskItem &childTask : childTasks) {
        // A new identity in this list; what the user gave the task (tags, property values,
        // its age) comes along. Placed after the highest position: a position already in use
        // would make the storage renumber the file by creation date.
        qint64 largest = -1;
        for (const TaskItem &held : taskItems())
            largest = std::max(largest, held.position);
        TaskItem moved = childTask;
        moved.id = QUuid::createUuid();
        moved.listId = m_taskList.id;
        // The highest position is searched again for each task, after the one before was appended:
        // with 0, 1, 4 held, two child tasks get 5 and 6 and keep their order.
        moved.position = largest + 1;
        moved.updatedAt = Clock::now();
        // A task that contains a list of its own keeps it: the deeper list moves up with it.
        containerIds.insert(childTask.id, moved.id);
        fold.movedIds << moved.id;
        m_taskItems->append(moved);
        // Written to this list before it is deleted from the other, so a stop in between leaves
        // the task twice rather than not at all.
        m_localStorage.saveTaskItem(moved);
        m_localStorage.deleteTaskItem(childTask.id, childId);
    }
    itemsChanged();
    // The sub-list's own sub-lists now hang under this list, linked to their moved containers,
    // so deleting the folded sub-list below takes none of them with it.
    for (const TaskList &deeper : parentViewModel->getChildLists(childId)) {
        // Recorded before it is changed, so undo can write the earlier parent and container back
        // as they were.
        fold.deeperLists << deeper;
        TaskList reattached = deeper;
        reattached.parentListId = m_taskList.id;
        if (deeper.parentContainerTaskId) {
            // A container that was not among the moved tasks has no new id, and the deeper list
            // then keeps the one it names.
            const auto container = containerIds.constFind(*deeper.parentContainerTaskId);
            if (container != containerIds.cend())
                reattached.parentContainerTaskId = *container;
        }
        reattached.updatedAt = Clock::now();
        m_localStorage.saveTaskList(reattached);
        parentViewModel->adoptTaskList(reattached);
    }
    // Unlinked before the sub-list goes, so its removal finds no container to unlink and the
    // undo has only this one link to restore.
    const int containerRow = m_taskItems->indexOf(taskId);
    if (containerRow >= 0) {
        // The record is read afresh from the row, because handlers of the signals sent above may
        // have changed it since the start.
        task = taskItems().at(containerRow);
        task.childListId.reset();
        task.childListColorHex.reset();
        m_taskItems->replace(containerRow, task);
        itemsChanged();
        m_localStorage.saveTaskItem(task);
    }
    // The deletion record is kept in the fold, as restoreTaskList needs it to bring the sub-list
    // back.
    if (fold.subList)
        fold.deletion = parentViewModel->removeTaskList(*fold.subList).deletion;
    // The reload is put off until control returns to the event loop. Either object may be gone by
    // then, so each is checked through its QPointer.
    QTimer::singleShot(0, this, [self, parent] {
        if (self)
            self->loadTaskItems();
        if (parent)
            parent->startLoadTaskLists();
    });
    return fold;
}

// Reverses foldSubList in steps that depend on each other: the moved copies leave this list, the
// container is linked again, the sub-list returns with its original tasks, and the deeper lists go
// back under it.
void TaskListDetailViewModel::unfoldSubList(
    const SubListFold &fold, TaskListsViewModel *parentViewModel)
{
    if (!parentViewModel)
        return;
    // The copies go without a trace: the originals they stood for come back below.
    const QSet<QUuid> moved(fold.movedIds.cbegin(), fold.movedIds.cend());
    // From the end, so that removing a row leaves the indexes still to be visited valid.
    for (int i = int(taskItems().size()) - 1; i >= 0; --i) {
        if (moved.contains(taskItems().at(i).id))
            m_taskItems->removeAt(i);
    }
    QList<TaskItem> stored = m_localStorage.loadTaskItems(m_taskList.id);
    stored.removeIf([&](const TaskItem &task) { return moved.contains(task.id); });

    // The container links its sub-list again; this list's file is written once, with it.
    const int containerRow = m_taskItems->indexOf(fold.container.id);
    if (containerRow >= 0) {
        // Starts from the record held now and takes only the two link fields from the fold, so
        // edits made to the container since then survive.
        TaskItem container = taskItems().at(containerRow);
        container.childListId = fold.container.childListId;
        container.childListColorHex = fold.container.childListColorHex;
        m_taskItems->replace(containerRow, container);
        // The stored entry is replaced by the held record, so the file and the row agree once the
        // list is written below.
        for (TaskItem &each : stored) {
            if (each.id == container.id)
                each = container;
        }
    }
    m_localStorage.saveTaskItems(stored, m_taskList.id);
    itemsChanged();

    // Follows the save of this list, so the copies have left the file before the originals return.
    if (fold.subList)
        parentViewModel->restoreTaskList(*fold.subList, fold.subListTasks, fold.deletion);
    // These records still carry their earlier parent and container ids. They go back last, when
    // the list they belong under has been restored.
    for (const TaskList &deeper : fold.deeperLists) {
        m_localStorage.saveTaskList(deeper);
        parentViewModel->adoptTaskList(deeper);
    }
}

void TaskListDetailViewModel::toggleSubList(
    const QString &taskId, bool enable, TaskListsViewModel *parentViewModel)
{
    if (const std::optional<QUuid> uuid = optionalUuid(taskId))
        toggleSubList(*uuid, enable, parentViewModel);
}

// ---------------------------------------------------------------------------------------------
// Schema and list
// ---------------------------------------------------------------------------------------------

void TaskListDetailViewModel::addProperty(const PropertyDefinition &definition)
{
    // The change is made on a copy and passed through setTaskList, so the chips and the sort order
    // see the new definition before it is saved and announced. The tasks stay untouched: they
    // simply have no value for it yet.
    TaskList list = m_taskList;
    list.propertyDefinitions.push_back(definition);
    list.updatedAt = Clock::now();
    setTaskList(list);
    m_localStorage.saveTaskList(m_taskList);
    Q_EMIT taskListEdited(m_taskList);
}

bool TaskListDetailViewModel::addProperty(const QVariantMap &definition)
{
    const std::optional<PropertyDefinition> decoded = TaskListGadget::definitionFromMap(definition);
    if (!decoded)
        return false;
    addProperty(*decoded);
    return true;
}

void TaskListDetailViewModel::removeProperty(const QUuid &definitionId)
{
    // The name has to be found before the definition is removed, because tasks store their values
    // under the name and not the id.
    const auto found = std::find_if(m_taskList.propertyDefinitions.cbegin(),
        m_taskList.propertyDefinitions.cend(),
        [&](const PropertyDefinition &each) { return each.id == definitionId; });
    // The name is copied, since the iterator points into the definitions that setTaskList replaces
    // below.
    const std::optional<QString> name = found != m_taskList.propertyDefinitions.cend()
        ? std::optional(found->name)
        : std::nullopt;

    TaskList list = m_taskList;
    list.removePropertyDefinition(definitionId);
    list.updatedAt = Clock::now();
    setTaskList(list);
    m_localStorage.saveTaskList(m_taskList);
    Q_EMIT taskListEdited(m_taskList);

    // An id that matched no definition gives no name, so there are no task values to clear.
    if (!name)
        return;
    // Without this the tasks would keep values that no definition describes, and a later property
    // of the same name would pick them up. Saving one by one is fine here because no position
    // changes.
    for (int i = 0; i < int(taskItems().size()); ++i) {
        TaskItem task = taskItems().at(i);
        task.properties.remove(*name);
        m_taskItems->replace(i, task);
        m_localStorage.saveTaskItem(task);
    }
    itemsChanged();
}

void TaskListDetailViewModel::removeProperty(const QString &definitionId)
{
    if (const std::optional<QUuid> uuid = optionalUuid(definitionId))
        removeProperty(*uuid);
}

void TaskListDetailViewModel::updateTaskList(const TaskList &list)
{
    // Saved exactly as given: the caller decides about updatedAt, which is not renewed here.
    setTaskList(list);
    m_localStorage.saveTaskList(list);
    Q_EMIT taskListEdited(m_taskList);
}

bool TaskListDetailViewModel::updateTaskList(const QVariantMap &changes)
{
    const std::optional<TaskList> updated = TaskListGadget::edited(m_taskList, changes);
    // The edit is built on the list held now, and one that would turn it into another list is
    // refused.
    if (!updated || updated->id != m_taskList.id)
        return false;
    updateTaskList(*updated);
    return true;
}

void TaskListDetailViewModel::setFilter(const std::optional<FilterConfiguration> &configuration)
{
    // A chosen configuration takes the place of the two quick filters, so both are switched off
    // first; passing none clears the configuration as well. The list changes only in memory here,
    // until something such as addProperty next saves it.
    setActiveFilterOnly(false);
    setCompletedFilterOnly(false);
    TaskList list = m_taskList;
    list.filterConfiguration = configuration;
    setTaskList(list);
}

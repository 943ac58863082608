/*
 * Keeps the task lists in memory as model rows and writes changes through to local storage. A load
 * fills the rows; creating, updating, deleting and moving then edit them, save, emit the list
 * signals and register an undo action. Restoring a deleted list skips the undo step, and adopting
 * a list skips saving too. Overloads taking text ids parse them and forward to the QUuid ones.
 * Queries read the rows afresh, but m_selectedList and m_cachedAvailableColors are copies that
 * each change has to refresh itself.
 */
#include "Features/TaskLists/TaskListsViewModel.h"

#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskBoardRules.h"
#include "Features/TaskLists/TaskStore.h"
#include "Features/TaskLists/TaskUndoActions.h"
#include "Services/DeletedTasksArchive.h"
#include "Services/TaskSyncService.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <algorithm>
#include <chrono>

namespace {

// Empty text means "no id" and is answered before parsing. Callers treat that the same as an id
// that cannot be read.
std::optional<QUuid> optionalUuid(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return uuidFromText(QStringView(text));
}

// Stable, so lists that share a sortOrder keep their stored order and do not swap places between
// two reads.
void stableSortBySortOrder(QList<TaskList> &lists)
{
    std::stable_sort(lists.begin(), lists.end(),
        [](const TaskList &a, const TaskList &b) { return a.sortOrder < b.sortOrder; });
}

} // namespace

TaskListsViewModel::TaskListsViewModel(QObject *parent)
    : QObject(parent), m_taskLists(new TaskListListModel(this))
{ }

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

void TaskListsViewModel::setSelectedTaskListId(const std::optional<QUuid> &id)
{
    // Stops here when nothing changes, so a view that writes the value back from its own change
    // handler does not set off another signal.
    if (m_selectedTaskListId == id)
        return;
    m_selectedTaskListId = id;
    Q_EMIT selectedTaskListIdChanged();
}

// Empty or unreadable text clears the selected id.
void TaskListsViewModel::setSelectedTaskListId(const QString &id)
{
    setSelectedTaskListId(optionalUuid(id));
}

QString TaskListsViewModel::selectedTaskListIdText() const
{
    return m_selectedTaskListId ? uuidText(*m_selectedTaskListId) : QString();
}

// Lists made during a search are shown whether they match or not, but only until the text changes.
// The set is cleared before the signals because views read the filter again as soon as they hear
// them.
void TaskListsViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    m_listsMadeDuringSearch.clear();
    Q_EMIT searchTextChanged();
    Q_EMIT filteredTaskListsChanged();
}

// Returns a copy, which stays usable after the row is replaced or removed.
std::optional<TaskList> TaskListsViewModel::taskList(const QUuid &id) const
{
    const int row = m_taskLists->indexOf(id);
    if (row < 0)
        return std::nullopt;
    return taskLists().at(row);
}

QVariant TaskListsViewModel::selectedListValue() const
{
    return TaskListGadget::toVariant(m_selectedList);
}

QString TaskListsViewModel::selectedListIdText() const
{
    return m_selectedList ? uuidText(m_selectedList->id) : QString();
}

// Stores a copy and signals on every call, even for an equal list. It does not touch
// m_selectedTaskListId, which is set separately.
void TaskListsViewModel::setSelectedList(const std::optional<TaskList> &list)
{
    m_selectedList = list;
    Q_EMIT selectedListChanged();
}

// Makes the store on first use. The constructor call's result is not kept because the store is
// expected to register itself, which leaves m_taskStore set for the return below.
TaskStore *TaskListsViewModel::taskStore()
{
    if (!m_taskStore)
        new TaskStore(this, this); // attaches itself
    return m_taskStore;
}

// Unlike taskStore(), never creates a store, so the result is null until one has been attached.
TaskStore *TaskListsViewModel::attachedTaskStore() const
{
    return m_taskStore;
}

void TaskListsViewModel::setTaskStore(TaskStore *store)
{
    m_taskStore = store;
}

// Takes in a newer version of a list without saving it or registering undo; updateTaskList is the
// one that does both. An unknown id is ignored rather than added, and an equal record stops here
// so no signals go out for nothing.
void TaskListsViewModel::adoptTaskList(const TaskList &list)
{
    const int row = m_taskLists->indexOf(list.id);
    if (row < 0 || taskLists().at(row) == list)
        return;
    m_taskLists->replace(row, list);
    listsChanged();
    if (m_selectedList && m_selectedList->id == list.id)
        setSelectedList(list);
    updateCachedAvailableColors();
}

void TaskListsViewModel::setTaskLists(const QList<TaskList> &lists)
{
    m_taskLists->setItems(lists);
    listsChanged();
}

// Both signals go out together because filteredTaskLists is computed from the rows, so a change to
// the rows can change it as well.
void TaskListsViewModel::listsChanged()
{
    Q_EMIT taskListsChanged();
    Q_EMIT filteredTaskListsChanged();
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

QCoro::Task<void> TaskListsViewModel::loadTaskLists()
{
    // The view model may be destroyed while the coroutine is suspended. This pointer turns null
    // then, and it has to be checked before any member is used again.
    QPointer<TaskListsViewModel> self(this);
    m_isLoading = true;
    Q_EMIT isLoadingChanged();
    if (m_errorMessage) {
        m_errorMessage.reset();
        Q_EMIT errorMessageChanged();
    }

    // Lets pending main-thread work (a save another view is finishing) run before the read.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;

    // Nothing suspends from here on, so the rows, the renumbering and the default list are all in
    // place before other main-thread work runs.
    QList<TaskList> lists = m_localStorage.loadTaskLists();
    m_isLoading = false;
    Q_EMIT isLoadingChanged();

    // The first list with sortOrder 0 keeps it; later ones with 0 (lists from before ordering
    // existed) take their index, so new lists appended after them sort last.
    bool changed = false;
    bool seenZero = false;
    // For example, stored orders 0, 0, 5, 0 become 0, 1, 5, 3: the first 0 stays, the second and
    // fourth take their index, and the 5 is left alone.
    for (qsizetype i = 0; i < lists.size(); ++i) {
        if (lists[i].sortOrder == 0) {
            if (seenZero) {
                lists[i].sortOrder = i;
                changed = true;
            }
            seenZero = true;
        }
    }
    setTaskLists(lists);
    // Writes every list back once any has been renumbered. On later loads at most one 0 is left,
    // so this step is skipped.
    if (changed) {
        for (const TaskList &list : lists)
            m_localStorage.saveTaskList(list);
    }
    updateCachedAvailableColors();

    // A first start, or a store with no lists, gets one default list. It goes through
    // createTaskList, so it is also saved and selected; the 0 passed as its order is replaced
    // there by nextSortOrder, which is 0 for an empty model as well.
    if (taskLists().isEmpty()) {
        createTaskList(TaskList::create(QStringLiteral("My Tasks"),
            QStringLiteral("Personal task management"), QStringLiteral("checklist"),
            QStringLiteral("#007bff"), 0, std::nullopt, std::nullopt, false));
    }
}

void TaskListsViewModel::startLoadTaskLists()
{
    // Nobody awaits this load, so a failure is reported here: logged, and shown through
    // errorMessage, never dropped with the task.
    DetachedTask::start(loadTaskLists(), lcTaskLists, QStringLiteral("Loading the task lists"),
        this, [this](const QString &failure) { reportLoadFailure(failure); });
}

void TaskListsViewModel::reportLoadFailure(const QString &failure)
{
    // A load that failed partway never reached its own reset, so the flag is cleared here or the
    // view would show loading forever. If the failure came after the reset, the flag is already
    // false and no signal is sent.
    if (m_isLoading) {
        m_isLoading = false;
        Q_EMIT isLoadingChanged();
    }
    m_errorMessage = QStringLiteral("Failed to load task lists: ") + failure;
    Q_EMIT errorMessageChanged();
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

QList<TaskList> TaskListsViewModel::filteredTaskLists() const
{
    // Nested lists are left out even when they match the search; getChildLists gives those. The
    // result is sorted by sortOrder, because stored rows need not be in that order: restored
    // sub-lists, for one, are appended at the end.
    QList<TaskList> result;
    for (const TaskList &list : taskLists()) {
        if (list.parentListId)
            continue;
        if (!matchesSearch(list))
            continue;
        result << list;
    }
    stableSortBySortOrder(result);
    return result;
}

// An empty search matches every list. Otherwise a list passes if it was made during this search,
// or if its name or description contains the text in either case.
bool TaskListsViewModel::matchesSearch(const TaskList &list) const
{
    return m_searchText.isEmpty() || m_listsMadeDuringSearch.contains(list.id)
        || list.name.contains(m_searchText, Qt::CaseInsensitive)
        || list.description.value_or(QString()).contains(m_searchText, Qt::CaseInsensitive);
}

QVariantList TaskListsViewModel::filteredTaskListsVariant() const
{
    return TaskListGadget::toVariantList(filteredTaskLists());
}

// Built on filteredTaskLists, so the current search narrows this result too.
QList<TaskList> TaskListsViewModel::getTopLevelLists() const
{
    QList<TaskList> lists = filteredTaskLists();
    lists.removeIf([](const TaskList &list) { return list.parentListId.has_value(); });
    return lists;
}

// Direct children only, and the search text plays no part. A top-level list has no parent id and
// so never equals parentId.
QList<TaskList> TaskListsViewModel::getChildLists(const QUuid &parentId) const
{
    QList<TaskList> children;
    for (const TaskList &list : taskLists()) {
        if (list.parentListId == parentId)
            children << list;
    }
    stableSortBySortOrder(children);
    return children;
}

QVariantList TaskListsViewModel::getChildLists(const QString &parentId) const
{
    const std::optional<QUuid> id = optionalUuid(parentId);
    return id ? TaskListGadget::toVariantList(getChildLists(*id)) : QVariantList();
}

// An unreadable or unknown id gives an invalid gadget, not a null value.
QVariant TaskListsViewModel::taskListById(const QString &id) const
{
    const std::optional<QUuid> uuid = optionalUuid(id);
    return TaskListGadget::toVariant(uuid ? taskList(*uuid) : std::nullopt);
}

QSet<QString> TaskListsViewModel::usedColors() const
{
    QSet<QString> colors;
    for (const TaskList &list : taskLists())
        colors.insert(list.color);
    return colors;
}

// Gives the first palette colour that no list uses, in palette order. The list being edited is
// left out of the count, so its present colour is still on offer unless another list has it too.
// None means the whole palette is taken. Colours are compared as exact text, so "#ABCDEF" and
// "#abcdef" count as different.
std::optional<QString> TaskListsViewModel::getAvailableColorForTaskList(
    const std::optional<QUuid> &editingId) const
{
    QSet<QString> inUse;
    for (const TaskList &list : taskLists()) {
        if (!editingId || list.id != *editingId)
            inUse.insert(list.color);
    }
    for (const QString &color : ColorTheme::categoryColorHexes()) {
        if (!inUse.contains(color))
            return color;
    }
    return std::nullopt;
}

QString TaskListsViewModel::getAvailableColorForTaskList(const QString &editingId) const
{
    return getAvailableColorForTaskList(optionalUuid(editingId)).value_or(QString());
}

// Appends two hex digits of opacity, losing a tenth per level with a floor of 0.3. Depth 0 gives
// 255, "FF"; depth 1 gives 229.5, cut to 229, "E5"; from depth 7 on it stays at 76, "4C". Only the
// added digits are upper-cased, the colour itself is passed on as it came.
QString TaskListsViewModel::getDepthShade(const QString &color, int depth)
{
    const double opacity = 1.0 + double(depth) * (-0.1);
    const double alpha = opacity >= 0.3 ? opacity * 255.0 : 76.5;
    return color + QStringLiteral("%1").arg(int(alpha), 2, 16, QLatin1Char('0')).toUpper();
}

// The cache does not follow the rows by itself. Call this after any change that adds or removes a
// list or alters a colour, or views keep offering the old choice.
void TaskListsViewModel::updateCachedAvailableColors()
{
    const QSet<QString> used = usedColors();
    QStringList available;
    for (const QString &color : ColorTheme::categoryColorHexes()) {
        if (!used.contains(color))
            available << color;
    }
    m_cachedAvailableColors = available;
    Q_EMIT cachedAvailableColorsChanged();
}

// The fallback for when every palette colour is taken. Ties go to the earlier colour: with use
// counts 2, 1, 1 the second colour wins, since the third is not strictly lower.
QString TaskListsViewModel::leastUsedPaletteColor(const QList<TaskList> &lists)
{
    const QStringList &palette = ColorTheme::categoryColorHexes();
    if (palette.isEmpty())
        return ColorTheme::defaultCategoryColorHex();
    QString best;
    // -1 marks that no colour has been counted yet, so the first one is always accepted.
    qsizetype bestCount = -1;
    for (const QString &color : palette) {
        const qsizetype count = std::count_if(lists.cbegin(), lists.cend(),
            [&](const TaskList &list) { return list.color == color; });
        if (bestCount < 0 || count < bestCount) {
            best = color;
            bestCount = count;
        }
    }
    return best;
}

// Looks at all lists, nested ones included, and starts from -1 so that an empty model yields 0.
// Orders 0, 4, 2 give 5; gaps are not filled.
qint64 TaskListsViewModel::nextSortOrder() const
{
    qint64 largest = -1;
    for (const TaskList &list : taskLists())
        largest = std::max(largest, list.sortOrder);
    return largest + 1;
}

// ---------------------------------------------------------------------------------------------
// Changes
// ---------------------------------------------------------------------------------------------

void TaskListsViewModel::createTaskList(TaskList list)
{
    // Whatever order the caller set is overwritten, so a new list sorts last. This comes first
    // because the row, the saved record, the selection and the undo action must all carry the same
    // order.
    list.sortOrder = nextSortOrder();
    m_taskLists->append(list);
    listsChanged();
    m_localStorage.saveTaskList(list);
    setSelectedList(list);
    updateCachedAvailableColors();
    TaskUndoActions::registerTaskListCreation(list, this);
}

// Picks a free name and colour, then lets createTaskList do the adding, saving and selecting. The
// parent id is taken as given and is not checked against the held lists.
QUuid TaskListsViewModel::createQuickTaskList(const std::optional<QUuid> &parentListId)
{
    const auto nameTaken = [this](const QString &name) {
        return std::any_of(taskLists().cbegin(), taskLists().cend(),
            [&](const TaskList &list) { return list.name == name; });
    };
    QString name = QStringLiteral("New List");
    // Tries "New List", then "New List 1", "New List 2" and so on until one is free. The
    // comparison covers nested lists and is case-sensitive, so "new list" does not block "New
    // List".
    for (int counter = 1; nameTaken(name); ++counter)
        name = QStringLiteral("New List ") + QString::number(counter);

    const QString color
        = getAvailableColorForTaskList(std::nullopt).value_or(leastUsedPaletteColor(taskLists()));

    TaskList list = TaskList::create(name, std::nullopt, QStringLiteral("checklist"), color,
        nextSortOrder(), parentListId, std::nullopt, false);
    // Marked before it is added, so the views filter it in as it arrives.
    if (!m_searchText.isEmpty())
        m_listsMadeDuringSearch.insert(list.id);
    // Read before the move below, after which the list's contents can no longer be relied on.
    const QUuid id = list.id;
    createTaskList(std::move(list));
    return id;
}

// Empty or unreadable parent text makes a top-level list rather than failing.
QString TaskListsViewModel::createQuickTaskList(const QString &parentListId)
{
    return uuidText(createQuickTaskList(optionalUuid(parentListId)));
}

void TaskListsViewModel::updateTaskList(const TaskList &list)
{
    const int row = m_taskLists->indexOf(list.id);
    if (row < 0)
        return;
    // A copy, not a reference: the row is overwritten on the next line, and undo needs the record
    // as it was before.
    const TaskList old = taskLists().at(row);
    m_taskLists->replace(row, list);
    listsChanged();
    m_localStorage.saveTaskList(list);
    if (m_selectedList && m_selectedList->id == list.id)
        setSelectedList(list);
    updateCachedAvailableColors();
    TaskUndoActions::registerTaskListUpdate(old, list, this);
}

// "id" in the map says which list to change, and the other keys replace its fields. It is all or
// nothing: an unknown list, an unknown key or a value of the wrong kind returns false, with
// nothing changed or saved.
bool TaskListsViewModel::updateTaskList(const QVariantMap &changes)
{
    const std::optional<QUuid> id = optionalUuid(changes.value(QStringLiteral("id")).toString());
    const std::optional<TaskList> current = id ? taskList(*id) : std::nullopt;
    if (!current)
        return false;
    const std::optional<TaskList> updated = TaskListGadget::edited(*current, changes);
    if (!updated || updated->id != current->id)
        return false;
    updateTaskList(*updated);
    return true;
}

// Loads each sub-list's tasks along with it, so the result holds all that is needed to archive,
// count or restore them. It reads the current rows and storage, so it must run before either is
// deleted from. The starting list is not in the result.
QList<TaskListsViewModel::DeletedDescendant> TaskListsViewModel::collectDescendants(
    const QUuid &listId)
{
    // Breadth first, nearest first; a parent chain that loops back is walked once.
    QList<DeletedDescendant> descendants;
    // The starting list counts as visited from the outset. If A is the parent of B and B the
    // parent of A, starting at A gives just B and then stops.
    QSet<QUuid> visited {listId};
    QList<QUuid> frontier {listId};
    while (!frontier.isEmpty()) {
        const QUuid parent = frontier.takeFirst();
        for (const TaskList &list : taskLists()) {
            if (list.parentListId != parent || visited.contains(list.id))
                continue;
            visited.insert(list.id);
            frontier << list.id;
            descendants.push_back({list, m_localStorage.loadTaskItems(list.id)});
        }
    }
    return descendants;
}

// Finds the task in the parent list that links to this list and saves it without the link. What it
// returns is the task as it was, link included, which restoreDeletion needs to put the link back.
// None when the list is top-level or no task points to it.
std::optional<TaskItem> TaskListsViewModel::unlinkContainerTask(const TaskList &list)
{
    if (!list.parentListId)
        return std::nullopt;
    const QList<TaskItem> parentTasks = m_localStorage.loadTaskItems(*list.parentListId);
    const auto container = std::find_if(parentTasks.cbegin(), parentTasks.cend(),
        [&](const TaskItem &task) { return task.childListId == list.id; });
    if (container == parentTasks.cend())
        return std::nullopt;

    // Changes a copy, so the original in parentTasks keeps its link for the return value.
    TaskItem unlinked = *container;
    unlinked.childListId.reset();
    unlinked.childListColorHex.reset();
    // Through the bus, so the parent list's open views drop the link too.
    if (unlinked.title.isEmpty())
        m_localStorage.saveTaskItem(unlinked);
    else
        TaskSyncService::shared().updateTask(unlinked, TaskSyncService::UpdateSource::external,
            TaskSyncService::UpdateAction::updated);
    return *container;
}

// Removal and undo are kept apart: removeTaskList alone does the deleting, and only this method
// registers an action for it.
void TaskListsViewModel::deleteTaskList(const TaskList &list)
{
    const ListRemoval removal = removeTaskList(list);
    TaskUndoActions::registerTaskListDeletion(list, removal.tasks, this, removal.deletion);
}

// Deletes a list with everything nested under it and returns what is needed to bring it back. The
// order matters: tasks are read and archived while they are still in storage, sub-lists are
// collected while their rows still exist, and only then are rows and files removed.
TaskListsViewModel::ListRemoval TaskListsViewModel::removeTaskList(const TaskList &list)
{
    const QList<TaskItem> tasks = m_localStorage.loadTaskItems(list.id);
    if (!tasks.isEmpty()) {
        DeletedTasksArchive::shared().archiveTasks(
            tasks, list, ArchivedTask::DeletionSource::listDeletion);
    }

    // Sub-lists go with their list: left behind, they would be stored lists no view can reach.
    ListDeletion deletion;
    deletion.descendants = collectDescendants(list.id);
    QSet<QUuid> removed {list.id};
    for (const DeletedDescendant &descendant : std::as_const(deletion.descendants)) {
        if (!descendant.tasks.isEmpty()) {
            DeletedTasksArchive::shared().archiveTasks(
                descendant.tasks, descendant.list, ArchivedTask::DeletionSource::listDeletion);
        }
        removed.insert(descendant.list.id);
    }

    // Runs from the last row to the first, since removing a row shifts those after it; counting
    // upwards would skip the row that moves into the gap.
    for (int row = int(taskLists().size()) - 1; row >= 0; --row) {
        if (removed.contains(taskLists().at(row).id))
            m_taskLists->removeAt(row);
    }
    listsChanged();

    m_localStorage.deleteTaskList(list.id);
    m_localStorage.deleteTaskItems(list.id);
    for (const DeletedDescendant &descendant : std::as_const(deletion.descendants)) {
        m_localStorage.deleteTaskList(descendant.list.id);
        m_localStorage.deleteTaskItems(descendant.list.id);
    }
    // Only the top list's container task needs unlinking. Tasks that link to deeper sub-lists sit
    // in lists that have just been deleted.
    deletion.containerTask = unlinkContainerTask(list);

    // If the selected list went, or was nested under the one that did, the first remaining row is
    // selected, or nothing when no list is left. A selection elsewhere stays.
    if (m_selectedList && removed.contains(m_selectedList->id)) {
        setSelectedList(
            taskLists().isEmpty() ? std::nullopt : std::optional<TaskList>(taskLists().first()));
    }
    updateCachedAvailableColors();
    return {tasks, deletion};
}

// Words the warning from the same collectDescendants walk the deletion uses, so the counts cover
// nested lists at every depth. With T for the task count text and S for the sub-list one, the
// ending is "the list.", "the list and its T.", "the list and its S." or "the list, its S and T."
// An unknown id gives an empty text.
QString TaskListsViewModel::deletionMessage(const QString &listId)
{
    const std::optional<QUuid> id = optionalUuid(listId);
    const std::optional<TaskList> list = id ? taskList(*id) : std::nullopt;
    if (!list)
        return {};
    const QList<DeletedDescendant> descendants = collectDescendants(list->id);
    qsizetype tasks = m_localStorage.loadTaskItems(list->id).size();
    for (const DeletedDescendant &descendant : descendants)
        tasks += descendant.tasks.size();
    const QString taskText = TaskBoardRules::countText(
        int(tasks), QStringLiteral("task"), QStringLiteral("tasks"));
    QString message = QStringLiteral("This will permanently delete the list");
    if (descendants.isEmpty())
        return message + (tasks == 0 ? QString() : QStringLiteral(" and its ") + taskText) + u'.';
    message += tasks == 0 ? QStringLiteral(" and its ") : QStringLiteral(", its ");
    message += TaskBoardRules::countText(
        int(descendants.size()), QStringLiteral("sub-list"), QStringLiteral("sub-lists"));
    if (tasks > 0)
        message += QStringLiteral(" and ") + taskText;
    return message + u'.';
}

void TaskListsViewModel::deleteTaskList(const QString &id)
{
    const std::optional<QUuid> uuid = optionalUuid(id);
    if (const std::optional<TaskList> list = uuid ? taskList(*uuid) : std::nullopt)
        deleteTaskList(*list);
}

// Puts back the sub-lists and the container task's link, but not the deleted list itself;
// restoreTaskList does that before calling here.
void TaskListsViewModel::restoreDeletion(const ListDeletion &deletion)
{
    LocalStorage storage;
    for (const DeletedDescendant &descendant : deletion.descendants) {
        // Back in their old places among their siblings, not renumbered like a new list.
        if (m_taskLists->indexOf(descendant.list.id) < 0)
            m_taskLists->append(descendant.list);
        storage.saveTaskList(descendant.list);
        for (const TaskItem &task : descendant.tasks)
            storage.saveTaskItem(task);
    }
    if (!deletion.descendants.isEmpty()) {
        listsChanged();
        updateCachedAvailableColors();
    }

    if (!deletion.containerTask)
        return;
    const TaskItem &linked = *deletion.containerTask;
    // Reads the task again instead of saving the remembered copy, so edits made to it since the
    // deletion survive. Only the two link fields are taken from the copy. If the task has been
    // deleted meanwhile, there is nothing to link.
    const QList<TaskItem> parentTasks = storage.loadTaskItems(linked.listId);
    const auto current = std::find_if(parentTasks.cbegin(), parentTasks.cend(),
        [&](const TaskItem &task) { return task.id == linked.id; });
    if (current == parentTasks.cend())
        return;
    TaskItem relinked = *current;
    relinked.childListId = linked.childListId;
    relinked.childListColorHex = linked.childListColorHex;
    if (relinked.title.isEmpty())
        storage.saveTaskItem(relinked);
    else
        TaskSyncService::shared().updateTask(relinked, TaskSyncService::UpdateSource::external,
            TaskSyncService::UpdateAction::updated);
}

// The reverse of removeTaskList. It does not go through createTaskList, which would give the list
// a new order and register an undo action of its own. If the list is already held, nothing
// happens, and its current tasks are not overwritten.
void TaskListsViewModel::restoreTaskList(
    const TaskList &list, const QList<TaskItem> &tasks, const ListDeletion &deletion)
{
    if (m_taskLists->indexOf(list.id) >= 0)
        return;
    // The tasks first: the list's model is made as soon as a view sees the list again, and it
    // reads the file then.
    m_localStorage.saveTaskItems(tasks, list.id);
    // Back where it was: before the first list that sorted after it.
    int row = 0;
    // With rows ordered 0, 1, 3, a list of order 2 goes in at row 2, before the 3. One with an
    // equal order goes after the list that has it, and the largest goes to the end.
    while (row < taskLists().size() && taskLists().at(row).sortOrder <= list.sortOrder)
        ++row;
    m_taskLists->insert(row, list);
    m_localStorage.saveTaskList(list);
    listsChanged();
    setSelectedList(list);
    updateCachedAvailableColors();
    restoreDeletion(deletion);
}

// Copies the list's look and schema, not its tasks or sub-lists. The copy is top-level even when
// the source is nested, and it takes a free colour if there is one, otherwise the source's. The 0
// given as its order is replaced in createTaskList.
void TaskListsViewModel::duplicateTaskList(const TaskList &source)
{
    const QString color = getAvailableColorForTaskList(std::nullopt).value_or(source.color);
    TaskList copy = TaskList::create(source.name + QStringLiteral(" (Copy)"), source.description,
        source.icon, color, 0, std::nullopt, std::nullopt, false);
    copy.propertyDefinitions = source.propertyDefinitions;
    // New ids for definitions and tags, so that an id belongs to one list's schema and a lookup by
    // id cannot confuse the copy with its source.
    for (PropertyDefinition &definition : copy.propertyDefinitions)
        definition.id = QUuid::createUuid();
    copy.tagDefinitions = source.tagDefinitions;
    for (TagDefinition &tag : copy.tagDefinitions)
        tag.id = QUuid::createUuid();
    createTaskList(copy);
}

void TaskListsViewModel::duplicateTaskList(const QString &id)
{
    const std::optional<QUuid> uuid = optionalUuid(id);
    if (const std::optional<TaskList> list = uuid ? taskList(*uuid) : std::nullopt)
        duplicateTaskList(*list);
}

// destination is a gap between rows, from 0 to count, counted with the moved row still in place.
// The gaps right before and right after that row would leave it where it is, so both are ignored.
void TaskListsViewModel::moveTaskList(const QUuid &id, int destination)
{
    const int source = m_taskLists->indexOf(id);
    if (source < 0)
        return;
    const int count = int(taskLists().size());
    if (destination < 0 || destination == source || destination > count
        || destination == source + 1)
        return;
    // Moving down, the row's own removal shifts the gap up by one: of four lists, row 1 dropped at
    // gap 4 ends at row 3. Moving up needs no correction: row 3 dropped at gap 1 ends at row 1.
    const int target
        = std::clamp(source < destination ? destination - 1 : destination, 0, count - 1);
    moveTaskListToIndex(id, target);
}

// Here the index is where the row ends up, not a gap. Moving back is therefore the same call with
// the old row as target.
void TaskListsViewModel::moveTaskListToIndex(const QUuid &id, int to)
{
    const int source = m_taskLists->indexOf(id);
    const int count = int(taskLists().size());
    if (source < 0 || to < 0 || to >= count || to == source)
        return;
    // Read before the move, after which this row holds a different list.
    const QString name = taskLists().at(source).name;
    m_taskLists->move(source, to);
    // Makes every sortOrder equal its row, so the sorted queries agree with the new order. Only
    // rows whose number differs are replaced and saved: with orders 0, 1, 2, 3, moving row 0 to
    // row 2 rewrites the first three and leaves the fourth alone.
    for (int i = 0; i < count; ++i) {
        TaskList list = taskLists().at(i);
        if (list.sortOrder == i)
            continue;
        list.sortOrder = i;
        m_taskLists->replace(i, list);
        m_localStorage.saveTaskList(list);
    }
    listsChanged();
    TaskUndoActions::registerTaskListMove(id, name, source, to, this);
}

void TaskListsViewModel::moveTaskList(const QString &id, int destination)
{
    if (const std::optional<QUuid> uuid = optionalUuid(id))
        moveTaskList(*uuid, destination);
}

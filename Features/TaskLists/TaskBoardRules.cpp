/*
 * The decisions behind the task list screen and its board, kept apart from the views: which
 * content to show, how colours and symbols follow from status, priority and depth, and what an
 * edit changes. Ids and enum values arrive as text and are read by the small helpers at the top.
 * The static functions work on plain values, while the members taking a view model fetch the lists
 * or task from it and pass them on. Edits change a copy of the record and reach the view model
 * only when that copy is handed back.
 */
#include "Features/TaskLists/TaskBoardRules.h"

#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskStatusStyle.h"
#include "Utilities/Clock.h"
#include "Utilities/ColorHex.h"
#include "Utilities/ColorTheme.h"

#include <algorithm>

namespace {

// Empty text and text that is not an id both give none; a caller that must tell them apart has to
// look at the text itself, as screenContent does.
std::optional<QUuid> optionalId(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return uuidFromText(QStringView(text));
}

// Gives a copy, so a change to it has no effect until it goes through updateTaskItem. A null view
// model gives none too, which lets callers use the pointer once they hold a task.
std::optional<TaskItem> heldTask(TaskListDetailViewModel *viewModel, const QString &taskId)
{
    const std::optional<QUuid> id = optionalId(taskId);
    if (!viewModel || !id)
        return std::nullopt;
    return viewModel->taskItem(*id);
}

// Text that names no status reads as pending rather than failing.
TaskStatus statusOf(const QString &status)
{
    return fromRawValue<TaskStatus>(QStringView(status)).value_or(TaskStatus::pending);
}

} // namespace

TaskBoardRules::TaskBoardRules(QObject *parent) : QObject(parent)
{ }

// ---------------------------------------------------------------------------------------------
// The screen
// ---------------------------------------------------------------------------------------------

QList<TaskList> TaskBoardRules::scopedLists(const QList<TaskList> &lists,
    const std::optional<QUuid> &rootId, const QString &search,
    const QSet<QUuid> &madeDuringSearch)
{
    QList<TaskList> result;
    for (const TaskList &list : lists) {
        // With no root both sides must be empty to be equal, so only top-level lists pass; with a
        // root only its direct children do, not deeper ones.
        if (list.parentListId != rootId)
            continue;
        // A list made while the search is on stays visible even if neither its name nor its
        // description matches, so it does not vanish right after being made.
        if (!search.isEmpty() && !madeDuringSearch.contains(list.id)
            && !list.name.contains(search, Qt::CaseInsensitive)
            && !list.description.value_or(QString()).contains(search, Qt::CaseInsensitive))
            continue;
        result << list;
    }
    return result;
}

QString TaskBoardRules::screenContent(bool isLoading, const std::optional<QUuid> &rootId,
    const QList<TaskList> &lists, const QString &search,
    const QSet<QUuid> &madeDuringSearch)
{
    // A reload (after a sub-list conversion, say) keeps what is shown: the placeholder would
    // tear down the presentation and the place the user had reached in it.
    if (isLoading && lists.isEmpty())
        return QStringLiteral("loading");
    // Counts only with a search text: a root without sub-lists is still "rooted", not "noResults".
    const bool noMatch
        = scopedLists(lists, rootId, search, madeDuringSearch).isEmpty() && !search.isEmpty();
    if (rootId) {
        const bool rootExists = std::any_of(
            lists.cbegin(), lists.cend(), [&](const TaskList &list) { return list.id == *rootId; });
        // Checked before the search result, because a root that is gone has no children either and
        // would otherwise read as "noResults".
        if (!rootExists)
            return QStringLiteral("missingRoot");
        return noMatch ? QStringLiteral("noResults") : QStringLiteral("rooted");
    }
    // Comes before the empty check, so a search over no lists at all says "noResults" and not
    // "empty".
    if (noMatch)
        return QStringLiteral("noResults");
    if (lists.isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("presentation");
}

// The two unnamed arguments are not read, since the state comes from the view model; a QML binding
// that passes them is evaluated again when they change.
QString TaskBoardRules::screenContent(TaskListsViewModel *viewModel, const QString &rootId,
    const QString &search, bool /*isLoading*/, int /*listsRevision*/) const
{
    if (!viewModel)
        return QStringLiteral("loading");
    std::optional<QUuid> root = optionalId(rootId);
    // An id that is not an id names no list: the screen goes back to all lists.
    if (!rootId.isEmpty() && !root)
        root = QUuid();
    // The lists made during a search belong to the view model's own search text. For a different
    // text the set is left empty, and each list has to match by itself.
    return screenContent(viewModel->isLoading(), root, viewModel->taskLists(), search,
        search == viewModel->searchText() ? viewModel->listsMadeDuringSearch() : QSet<QUuid>());
}

QList<TaskList> TaskBoardRules::breadcrumbAncestors(
    const QList<TaskList> &lists, const QUuid &listId)
{
    const auto found = std::find_if(
        lists.cbegin(), lists.cend(), [&](const TaskList &list) { return list.id == listId; });
    if (found == lists.cend())
        return {};
    QList<TaskList> chain = found->ancestors(lists);
    // A chain that loops back to the list itself must not show it among its own ancestors.
    chain.removeIf([&](const TaskList &list) { return list.id == listId; });
    std::reverse(chain.begin(), chain.end());
    return chain;
}

QVariantList TaskBoardRules::breadcrumbAncestors(
    TaskListsViewModel *viewModel, const QString &listId) const
{
    const std::optional<QUuid> id = optionalId(listId);
    if (!viewModel || !id)
        return {};
    QVariantList items;
    for (const TaskList &list : breadcrumbAncestors(viewModel->taskLists(), *id)) {
        // The id crosses over as text, the form the functions here take back as `listId`.
        items << QVariantMap {{QStringLiteral("id"), uuidText(list.id)},
            {QStringLiteral("name"), list.name}, {QStringLiteral("color"), list.color}};
    }
    return items;
}

// ---------------------------------------------------------------------------------------------
// The nested navigator
// ---------------------------------------------------------------------------------------------

QStringList TaskBoardRules::pathAfterPicking(const QStringList &path, int level, const QString &id)
{
    // Keeps the entries up to and including `level`, then adds the pick: a, b, c with level 0 and
    // pick x gives a, x. Level -1 or lower starts a new path with x alone, and a level past the
    // end just appends.
    QStringList result = path.mid(0, std::max(level + 1, 0));
    result << id;
    return result;
}

// The position itself is kept: position 1 of a, b, c gives a, b. A negative position gives an
// empty path.
QStringList TaskBoardRules::pathUpTo(const QStringList &path, int position)
{
    return path.mid(0, std::max(position + 1, 0));
}

// Depth 4 gives 4 marks and depth 9 gives 6, so deep rows do not run out of room.
int TaskBoardRules::depthMarkCount(int depth)
{
    return std::clamp(depth, 0, 6);
}

// A tenth per level: depth 3 gives 0.3, and from depth 10 on the bar is fully opaque.
double TaskBoardRules::depthBarOpacity(int depth)
{
    return std::clamp(depth, 0, 10) * 0.1;
}

// ---------------------------------------------------------------------------------------------
// Colours and looks
// ---------------------------------------------------------------------------------------------

QColor TaskBoardRules::depthShadeColor(const QString &color, int depth)
{
    // The shade text is "#RRGGBB" + "AA"; the hex reader takes eight digits as AARRGGBB, so
    // the alpha byte is read here and applied to the list colour itself.
    const QString shade = TaskListsViewModel::getDepthShade(color, std::max(depth, 0));
    QColor result = colorFromHex(QStringView(color));
    bool ok = false;
    // The last two digits are read as hexadecimal, so "80" gives an alpha of 128. If they are not
    // hexadecimal, the list colour keeps the alpha it was read with.
    const int alpha = shade.right(2).toInt(&ok, 16);
    if (ok)
        result.setAlpha(alpha);
    return result;
}

QColor TaskBoardRules::colorFromHexText(const QString &hex)
{
    return colorFromHex(QStringView(hex));
}

// Pending, in progress and completed form a ring. Cancelled and blocked are outside it and lead
// back to pending, so cycling never reaches them. Unknown text counts as pending and therefore
// gives in progress.
QString TaskBoardRules::nextStatus(const QString &status)
{
    switch (statusOf(status)) {
    case TaskStatus::pending: return rawValue(TaskStatus::inProgress);
    case TaskStatus::inProgress: return rawValue(TaskStatus::completed);
    case TaskStatus::completed:
    case TaskStatus::cancelled:
    case TaskStatus::blocked: return rawValue(TaskStatus::pending);
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new status is not handled.
    return rawValue(TaskStatus::pending);
}

QString TaskBoardRules::statusSymbol(const QString &status)
{
    return TaskStatusStyle::symbol(status);
}

QColor TaskBoardRules::statusColor(const QString &status)
{
    return TaskStatusStyle::color(status);
}

QString TaskBoardRules::prioritySymbol(const QString &priority)
{
    if (priority == rawValue(TaskPriority::low))
        return QStringLiteral("arrow.down.circle");
    if (priority == rawValue(TaskPriority::high))
        return QStringLiteral("exclamationmark.circle.fill");
    // Any other priority, known or not, has no symbol, though priorityColor still gives it the
    // secondary text colour.
    return {};
}

QColor TaskBoardRules::priorityColor(const QString &priority)
{
    if (priority == rawValue(TaskPriority::low))
        return ColorTheme::taskLow();
    if (priority == rawValue(TaskPriority::high))
        return ColorTheme::taskHigh();
    return ColorTheme::secondaryText();
}

// Everything not completed counts, cancelled and blocked tasks included: one pending, one
// cancelled and one completed give 2.
int TaskBoardRules::openCount(const QList<TaskItem> &tasks)
{
    return int(std::count_if(tasks.cbegin(), tasks.cend(),
        [](const TaskItem &task) { return task.status != TaskStatus::completed; }));
}

// Makes the same skips as PropertyChips::displayedProperties but returns name and shown text. A
// change to the skips is needed in both places for them to agree.
QVariantList TaskBoardRules::displayedProperties(const TaskList &list, const TaskItem &task)
{
    QVariantList chips;
    for (const PropertyDefinition &definition : list.propertyDefinitions) {
        if (definition.name == QLatin1String("Important"))
            continue;
        const auto value = task.properties.constFind(definition.name);
        if (value == task.properties.cend())
            continue;
        const QString shown = value->displayValue();
        if (shown.isEmpty() || shown == QLatin1String("-"))
            continue;
        chips << QVariantMap {
            {QStringLiteral("name"), definition.name}, {QStringLiteral("value"), shown}};
    }
    return chips;
}

QVariantList TaskBoardRules::displayedProperties(
    const QVariant &taskList, TaskListDetailViewModel *viewModel, const QString &taskId) const
{
    const std::optional<TaskList> list = TaskListGadget::fromVariant(taskList);
    const std::optional<TaskItem> task = heldTask(viewModel, taskId);
    if (!list || !task)
        return {};
    return displayedProperties(*list, *task);
}

QStringList TaskBoardRules::chipTexts(TaskListDetailViewModel *viewModel, const QString &taskId,
    const QVariant & /*values*/, const QVariant & /*taskList*/) const
{
    const std::optional<TaskItem> task = heldTask(viewModel, taskId);
    if (!task)
        return {};
    QStringList texts;
    // The definitions come from the view model's own list; the two unnamed arguments are not read.
    for (const QVariant &chip : displayedProperties(viewModel->taskList(), *task)) {
        const QVariantMap map = chip.toMap();
        texts << map.value(QStringLiteral("name")).toString() + QStringLiteral(": ")
                + map.value(QStringLiteral("value")).toString();
    }
    return texts;
}

// ---------------------------------------------------------------------------------------------
// Edits
// ---------------------------------------------------------------------------------------------

bool TaskBoardRules::cycleStatus(TaskListDetailViewModel *viewModel, const QString &taskId) const
{
    std::optional<TaskItem> task = heldTask(viewModel, taskId);
    if (!task)
        return false;
    // Goes through the text form so that the order of statuses is written down only in nextStatus.
    task->status = statusOf(nextStatus(rawValue(task->status)));
    viewModel->updateTaskItem(*task);
    // True means the task was found and handed over; the outcome of the update is not looked at.
    return true;
}

bool TaskBoardRules::toggleImportance(
    TaskListDetailViewModel *viewModel, const QString &taskId) const
{
    std::optional<TaskItem> task = heldTask(viewModel, taskId);
    if (!task)
        return false;
    task->isImportant = !task->isImportant;
    task->updatedAt = Clock::now();
    viewModel->updateTaskItem(*task);
    return true;
}

bool TaskBoardRules::renameTask(
    TaskListDetailViewModel *viewModel, const QString &taskId, const QString &title) const
{
    std::optional<TaskItem> task = heldTask(viewModel, taskId);
    if (!task)
        return false;
    // Trimming serves only the blank check. The title is compared and stored as typed, with its
    // outer blanks, unlike a list's name in renameList.
    if (title.trimmed().isEmpty() || title == task->title)
        return false;
    task->title = title;
    viewModel->updateTaskItem(*task);
    return true;
}

bool TaskBoardRules::duplicateTask(TaskListDetailViewModel *viewModel, const QString &taskId) const
{
    const std::optional<TaskItem> source = heldTask(viewModel, taskId);
    if (!source)
        return false;
    const qsizetype before = viewModel->taskItems().size();
    viewModel->duplicateTaskItem(*source);
    // Success is read from the number of tasks: with 4 before, only 5 counts. This relies on the
    // copy being in the list when duplicateTaskItem returns.
    return viewModel->taskItems().size() == before + 1;
}

bool TaskBoardRules::renameList(
    TaskListsViewModel *viewModel, const QString &listId, const QString &name) const
{
    const std::optional<QUuid> id = optionalId(listId);
    std::optional<TaskList> list = viewModel && id ? viewModel->taskList(*id) : std::nullopt;
    // Trimmed before the comparison, so "Home " for a list named "Home" is no change and nothing
    // is updated.
    const QString trimmed = name.trimmed();
    if (!list || trimmed.isEmpty() || trimmed == list->name)
        return false;
    list->name = trimmed;
    viewModel->updateTaskList(*list);
    return true;
}

// An empty name, icon or colour means "keep the current one", as a list needs these, while an
// empty description clears it. So an empty name with the description "Food" changes the
// description alone.
TaskList TaskBoardRules::editedList(const TaskList &current, const QString &name,
    const QString &description, const QString &icon, const QString &color)
{
    TaskList list = current;
    if (!name.isEmpty())
        list.name = name;
    list.description = description.isEmpty() ? std::nullopt : std::optional<QString>(description);
    if (!icon.isEmpty())
        list.icon = icon;
    if (!color.isEmpty())
        list.color = color;
    return list;
}

QVariant TaskBoardRules::saveListEdits(TaskListsViewModel *viewModel, const QString &listId,
    const QString &name, const QString &description, const QString &icon,
    const QString &color) const
{
    const std::optional<QUuid> id = optionalId(listId);
    const std::optional<TaskList> list = viewModel && id ? viewModel->taskList(*id) : std::nullopt;
    // An unknown list gives a default-made value instead of an invalid variant, so the caller gets
    // the same type either way.
    if (!list)
        return QVariant::fromValue(TaskListGadget());
    const TaskList edited = editedList(*list, name, description, icon, color);
    // An edit that changes nothing is not sent on, but the record is still returned below.
    if (edited != *list)
        viewModel->updateTaskList(edited);
    return TaskListGadget::toVariant(edited);
}

// Only exactly 1 takes the singular, so 0 reads like "0 tasks".
QString TaskBoardRules::countText(int count, const QString &singular, const QString &plural)
{
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}

/*
 * Keeps the tasks shown inside calendar blocks in step with the task lists and the events. Changes
 * to either side end in the scheduling service packing the affected days again; its signal then
 * raises a revision number that tells the views to look anew. Rows are built on request from the
 * packed times and the store's current tasks, and edits made on a row go to the store first and
 * are followed by a repack or a new revision. The store can be exchanged or absent, so each use
 * checks for it.
 */
#include "Features/Calendar/Rooms/TaskBlockScheduler.h"

#include "Features/Calendar/Model/CalendarEventGadget.h"
#include "Features/Calendar/Model/CalendarMessages.h"
#include "Features/Calendar/Rooms/CalendarEventIndex.h"
#include "Features/Calendar/Rooms/CalendarNavigator.h"
#include "Features/Calendar/Rooms/CalendarSelection.h"
#include "Features/Calendar/Rooms/CalendarWriteRouter.h"
#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskStatusStyle.h"
#include "Features/TaskLists/TaskStore.h"
#include "Models/JSONCoding.h"
#include "Services/TaskSchedulingService.h"
#include "Utilities/Clock.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/Console.h"

namespace {

// One click moves pending to in progress, in progress to completed, and completed back to pending.
// Cancelled and blocked tasks also start over at pending. The switch has no default label, so a
// compiler can warn when a new status is not handled.
TaskStatus nextStatus(TaskStatus status)
{
    switch (status) {
    case TaskStatus::pending:
        return TaskStatus::inProgress;
    case TaskStatus::inProgress:
        return TaskStatus::completed;
    case TaskStatus::completed:
    case TaskStatus::cancelled:
    case TaskStatus::blocked:
        break;
    }
    return TaskStatus::pending;
}

std::optional<QUuid> idFrom(const QString &text)
{
    return uuidFromText(QStringView(text));
}

} // namespace

TaskBlockScheduler::TaskBlockScheduler(QObject *parent) : TaskBlockScheduler(Context(), parent) { }

TaskBlockScheduler::TaskBlockScheduler(Context context, QObject *parent)
    : QObject(parent), m_context(context)
{
    // Either partner may be null; its connection is then left out and the rest still works.
    if (m_context.scheduling)
        connect(m_context.scheduling, &TaskSchedulingService::scheduledTasksChanged, this,
            &TaskBlockScheduler::bump);
    if (m_context.router)
        connect(m_context.router, &CalendarWriteRouter::eventWritten, this,
            &TaskBlockScheduler::eventChanged);
}

TaskBlockScheduler::~TaskBlockScheduler() = default;

TaskStore *TaskBlockScheduler::taskStore() const
{
    return m_store;
}

TaskSchedulingService *TaskBlockScheduler::service() const
{
    return m_context.scheduling;
}

// Without a selection no event counts as the user's own.
bool TaskBlockScheduler::isOwnEvent(const CalendarEvent &event) const
{
    return m_context.selection && m_context.selection->isOwnEvent(event);
}

// The context must hold both an index and a navigator by the time a day is packed, as both are
// used here directly.
QList<CalendarEvent> TaskBlockScheduler::eventsOn(Date day) const
{
    return m_context.index->eventsOn(m_context.navigator->dayOf(day));
}

void TaskBlockScheduler::setTaskStore(TaskStore *store)
{
    if (m_store == store)
        return;
    // The old store's lists must stop triggering repacks before the new store takes over. The
    // order further down matters too: the service gets its new sources before everything is
    // packed, or the packing would still read the old lists.
    disconnect(m_listsConnection);
    m_store = store;
    // Lists loaded, renamed, made or deleted: the blocks are packed again from what they hold.
    if (store && store->taskListsViewModel())
        m_listsConnection = connect(store->taskListsViewModel(),
            &TaskListsViewModel::taskListsChanged, this, &TaskBlockScheduler::rescheduleAll);
    useStoreForScheduling();
    Q_EMIT taskStoreChanged();
    rescheduleAll();
}

// The packing reads what the lists hold now, in memory, instead of their files; the calendar's
// own rule for trusted events stays in force.
void TaskBlockScheduler::useStoreForScheduling()
{
    TaskSchedulingService *scheduling = service();
    if (!scheduling || !m_store)
        return;
    // The service keeps these functions for later calls, so they hold a guarded pointer: once the
    // store is destroyed they yield empty lists instead of reaching into freed memory.
    QPointer<TaskStore> store = m_store;
    TaskSchedulingService::Sources sources;
    sources.taskLists = [store] {
        return store && store->taskListsViewModel() ? store->taskListsViewModel()->taskLists()
                                                    : QList<TaskList>();
    };
    sources.tasks = [store](const QUuid &listId) {
        TaskListDetailViewModel *model = store ? store->detailViewModel(listId) : nullptr;
        return model ? model->taskItems() : QList<TaskItem>();
    };
    scheduling->setSources(std::move(sources));
}

void TaskBlockScheduler::bump()
{
    // Tells that some row may look different, not which one; views compare or re-read by the
    // number.
    ++m_revision;
    Q_EMIT revisionChanged();
}

QCoro::Task<bool> TaskBlockScheduler::createTaskBlockEvent(
    CalendarEvent event, std::optional<QUuid> taskListId)
{
    // Writing can outlast this object. The guard decides only whether the week is packed
    // afterwards; the caller gets the result either way.
    QPointer<TaskBlockScheduler> self(this);
    CalendarEvent block = std::move(event);
    // Annotations already on the event are kept, and the block's marks are added to them.
    if (!block.metadata)
        block.metadata = QHash<QString, QString> {};
    block.metadata->insert(QStringLiteral("isTaskBlock"), QStringLiteral("true"));
    if (taskListId)
        block.metadata->insert(QStringLiteral("taskListId"), CalendarMessages::idText(*taskListId));
    if (block.title.isEmpty())
        block.title = QStringLiteral("Task Block");
    block.isLocalOnly = false;
    block.needsMigration = false;
    block.localId.reset();
    auto creation = m_context.router->createEventAndSync(std::move(block));
    const CalendarWriteRouter::CreationResult result = co_await std::move(creation);
    // One calendar taking the event is enough: a block written to only one of the two still counts
    // as created and is packed.
    const bool written = result.appleSuccess || result.googleSuccess;
    if (self && written)
        self->loadScheduledTasks();
    co_return written;
}

void TaskBlockScheduler::loadScheduledTasks()
{
    TaskSchedulingService *scheduling = service();
    if (!scheduling || !m_context.navigator)
        return;
    // Covers the navigator's current week, including days that have no tasks packed yet, which a
    // repack of the known days would pass over.
    for (const Date &day : m_context.navigator->daysInWeek())
        scheduling->loadAndScheduleTasksForEvents(day, eventsOn(day));
}

void TaskBlockScheduler::rescheduleAll()
{
    TaskSchedulingService *scheduling = service();
    if (!scheduling)
        return;
    // The keys are copied into a list first, because packing a day can change the very map they
    // come from. Only days the service already knows are visited; a day with a new block enters
    // through the other packing methods.
    const QList<Date> days = scheduling->scheduledTasks().keys();
    for (const Date &day : days)
        scheduling->loadAndScheduleTasksForEvents(day, eventsOn(day));
}

// Gathers the days worth packing from two sides: those that have tasks now, whose block may have
// vanished, and those on which a loaded or local event is a block. If Monday still lists tasks but
// its block is gone, and Tuesday has a new block, both are packed: Monday to clear its rows,
// Tuesday to fill them.
void TaskBlockScheduler::packShownBlocks()
{
    TaskSchedulingService *scheduling = service();
    if (!scheduling || !m_context.index)
        return;
    const QList<TaskList> lists = scheduling->taskLists();
    QList<Date> days;
    // A day with several blocks is still packed once, since packing takes all its events together.
    const auto addDay = [&days](Date day) {
        if (!days.contains(day))
            days.append(day);
    };
    // A day that showed tasks keeps them only while it still holds their block.
    for (auto it = scheduling->scheduledTasks().cbegin(); it != scheduling->scheduledTasks().cend();
         ++it) {
        if (!it.value().isEmpty())
            addDay(it.key());
    }
    for (const QList<CalendarEvent> *shown : {&m_context.index->loaded(), &m_context.index->local()}) {
        for (const CalendarEvent &event : *shown) {
            if (isBlock(event, lists))
                addDay(dayKey(event.startTime));
        }
    }
    // Starts only after both searches are done, so the service's map is not changed while it is
    // being walked.
    for (const Date &day : std::as_const(days))
        scheduling->loadAndScheduleTasksForEvents(day, eventsOn(day));
}

Date TaskBlockScheduler::dayKey(Date date) const
{
    // As the calendar packs its days: the start of the day in the calendar's time zone.
    const QTimeZone zone = m_context.navigator ? m_context.navigator->calendar().timeZone
                                               : QTimeZone::systemTimeZone();
    // Equal days must give equal keys whatever the time of day. With a calendar two hours ahead of
    // UTC, an event at 22:30 UTC is at 00:30 on the next local day, so its key is that day's
    // midnight, 22:00 UTC. Where no valid start can be computed, the date itself serves as the
    // key.
    const QDateTime local = date.toDateTime().toTimeZone(zone);
    const QDateTime start = local.date().startOfDay(zone);
    return start.isValid() ? Date::fromDateTime(start) : date;
}

bool TaskBlockScheduler::isBlock(const CalendarEvent &event, const QList<TaskList> &lists) const
{
    // The list lookup is told whether the event is the user's own, which needs the selection;
    // without one nothing is taken for a block.
    return m_context.selection
        && TaskSchedulingService::blockList(event, lists, isOwnEvent(event)).has_value();
}

void TaskBlockScheduler::eventChanged(
    const std::optional<CalendarEvent> &before, const CalendarEvent &after)
{
    TaskSchedulingService *scheduling = service();
    if (!scheduling)
        return;
    const QList<TaskList> lists = scheduling->taskLists();
    // The earlier state counts as well: an event that has just stopped being a block still has
    // rows to clear. Ordinary events end here without any packing.
    if (!isBlock(after, lists) && !(before && isBlock(*before, lists)))
        return;
    // Each block is packed from the top of its list on its own, so only the block's own days
    // change: the one it left (its old rows go) and the one it is on now.
    QList<Date> days;
    // A block moved from Monday to Tuesday gives two days, one moved within Monday gives one. A
    // newly made event has no earlier state and gives only the day it is on.
    if (before)
        days.append(dayKey(before->startTime));
    const Date reached = dayKey(after.startTime);
    if (!days.contains(reached))
        days.append(reached);
    for (const Date &day : std::as_const(days))
        scheduling->loadAndScheduleTasksForEvents(day, eventsOn(day));
}

QString TaskBlockScheduler::blockListId(const QVariant &value) const
{
    // A value that holds no event yields an empty answer, so a view may ask before it has one.
    const std::optional<CalendarEvent> event = CalendarEventGadget::fromVariant(value);
    return event ? blockListId(*event) : QString();
}

QVariantList TaskBlockScheduler::tasksForBlock(const QVariant &value) const
{
    const std::optional<CalendarEvent> event = CalendarEventGadget::fromVariant(value);
    return event ? tasksForBlock(*event) : QVariantList();
}

QString TaskBlockScheduler::blockListId(const CalendarEvent &event) const
{
    const TaskSchedulingService *scheduling = service();
    // Without the service the lookup still runs, but with no lists to match against.
    const QList<TaskList> lists = scheduling ? scheduling->taskLists() : QList<TaskList>();
    const std::optional<TaskList> list = TaskSchedulingService::blockList(
        event, lists, isOwnEvent(event));
    return list ? uuidText(list->id) : QString();
}

QVariantList TaskBlockScheduler::tasksForBlock(const CalendarEvent &event) const
{
    // Goes through the same lookup the views use, so the rows and the list id shown for a block
    // agree.
    const std::optional<QUuid> listId = idFrom(blockListId(event));
    if (!listId)
        return {};
    const Date dayStart = dayKey(event.startTime);
    TaskListDetailViewModel *model = m_store ? m_store->detailViewModel(*listId) : nullptr;
    QVariantList rows;
    const TaskSchedulingService *scheduling = service();
    if (!scheduling)
        return {};
    for (const ScheduledTask &entry : scheduling->tasksInBlock(event, *listId, dayStart)) {
        // The list's own copy, never the one packed earlier: a row must show (and build its
        // changes on) the task as it is now.
        const std::optional<TaskItem> current
            = model ? model->taskItem(entry.task.id) : std::optional<TaskItem>(entry.task);
        // A task deleted from its list since the packing gets no row. When the list has no model
        // at all, the packed copy is used instead.
        if (!current)
            continue;
        // Text, status and priority come from the current task, while the times and the list's
        // name and color are those of the last packing.
        rows.append(QVariantMap {{QStringLiteral("taskId"), uuidText(current->id)},
            {QStringLiteral("listId"), uuidText(*listId)},
            {QStringLiteral("title"), current->title},
            {QStringLiteral("status"), rawValue(current->status)},
            {QStringLiteral("priority"), rawValue(current->priority)},
            {QStringLiteral("isImportant"), current->isImportant},
            {QStringLiteral("listColor"), entry.taskList.color},
            {QStringLiteral("listName"), entry.taskList.name},
            {QStringLiteral("startTime"), entry.startTime.toDateTime()},
            {QStringLiteral("endTime"), entry.endTime.toDateTime()},
            {QStringLiteral("justCompleted"), m_recentlyCompleted.contains(current->id)}});
    }
    return rows;
}

// Shared end of the edits to an existing task. The caller passes the status from before the edit,
// since that alone shows whether the task was completed just now. If the store refuses the task,
// nothing is marked and no revision is raised.
bool TaskBlockScheduler::storeTask(const TaskItem &task, TaskStatus previousStatus)
{
    if (!m_store || !m_store->updateTask(task))
        return false;
    // The list logs the completion itself (once per change to "Completed").
    if (task.status == TaskStatus::completed && previousStatus != TaskStatus::completed) {
        // Shown as done for a moment, then packed out, unless it was reopened meanwhile.
        const QUuid listId = task.listId;
        const QUuid taskId = task.id;
        m_recentlyCompleted.insert(taskId);
        ClockTimer::singleShot(completionDelaySeconds, this, [this, listId, taskId] {
            m_recentlyCompleted.remove(taskId);
            // Looked up again, as the task may have been reopened or deleted, or the store
            // exchanged, during the delay.
            const std::optional<TaskItem> now = m_store ? m_store->task(listId, taskId) : std::nullopt;
            if (now && now->status == TaskStatus::completed)
                rescheduleAll();
            // Needed even without a repack: a reopened task must lose its just completed look.
            bump();
        });
    }
    // Raised at once, so the row shows the new state, including the just completed mark, before
    // the delay is over.
    bump();
    return true;
}

bool TaskBlockScheduler::cycleTaskStatus(const QString &listId, const QString &taskId)
{
    const auto list = idFrom(listId);
    const auto id = idFrom(taskId);
    // A malformed id, an absent store and an unknown task all end in the same empty result, which
    // makes the call return false.
    std::optional<TaskItem> task = list && id && m_store ? m_store->task(*list, *id) : std::nullopt;
    if (!task)
        return false;
    const TaskStatus previous = task->status;
    task->status = nextStatus(previous);
    task->syncTaskFieldsToProperties();
    // For a task in progress this passes completed along with the earlier in progress, which
    // starts the delayed packing; for a completed one it passes pending, and no timer starts.
    return storeTask(*task, previous);
}

bool TaskBlockScheduler::renameTask(const QString &listId, const QString &taskId, const QString &title)
{
    const QString trimmed = title.trimmed();
    const auto list = idFrom(listId);
    const auto id = idFrom(taskId);
    std::optional<TaskItem> task = list && id && m_store ? m_store->task(*list, *id) : std::nullopt;
    // A title of nothing but spaces is refused, so the task keeps its old name.
    if (!task || trimmed.isEmpty())
        return false;
    task->title = trimmed;
    task->syncTaskFieldsToProperties();
    // The status is given as its own predecessor, so renaming a completed task does not show it as
    // just completed again.
    return storeTask(*task, task->status);
}

bool TaskBlockScheduler::deleteTask(const QString &listId, const QString &taskId)
{
    if (!m_store || !m_store->deleteTask(listId, taskId))
        return false;
    // The block must be packed anew, as the removed task still takes up time in the last packing.
    rescheduleAll();
    return true;
}

bool TaskBlockScheduler::addTask(const QString &listId, const QString &title)
{
    const std::optional<QUuid> list = idFrom(listId);
    if (!m_store || !list || !m_store->detailViewModel(*list)) {
        Console::print(QStringLiteral("EventView: Cannot add task - no task list found for event"));
        return false;
    }
    // The store answers with text that is empty on failure; the blocks are then left as they are.
    if (m_store->addTask(listId, title).isEmpty())
        return false;
    rescheduleAll();
    return true;
}

QVariant TaskBlockScheduler::editableTask(const QString &listId, const QString &taskId) const
{
    const auto list = idFrom(listId);
    const auto id = idFrom(taskId);
    const std::optional<TaskItem> task
        = list && id && m_store ? m_store->task(*list, *id) : std::nullopt;
    if (!task)
        return {};
    // The properties are brought in line on a copy, so opening the editor changes nothing in the
    // store.
    TaskItem synced = *task;
    synced.syncTaskFieldsToProperties();
    return TaskItemGadget::toVariant(synced);
}

QVariant TaskBlockScheduler::taskList(const QString &listId) const
{
    const auto list = idFrom(listId);
    TaskListDetailViewModel *model = list && m_store ? m_store->detailViewModel(*list) : nullptr;
    return model ? TaskListGadget::toVariant(model->taskList()) : QVariant();
}

bool TaskBlockScheduler::saveEditedTask(const QVariant &value)
{
    const std::optional<TaskItem> edited = TaskItemGadget::fromVariant(value);
    if (!edited || !m_store)
        return false;
    // Read before storing, because the edited value no longer tells the earlier status. The task
    // must still exist in the list the edited value names, or the edit is refused.
    const std::optional<TaskItem> before = m_store->task(edited->listId, edited->id);
    if (!before)
        return false;
    return storeTask(*edited, before->status);
}

QString TaskBlockScheduler::rowStatusSymbol(const QString &status)
{
    return TaskStatusStyle::symbol(status, TaskStatusStyle::Presentation::block);
}

QString TaskBlockScheduler::rowStatusTooltip(const QString &status)
{
    // Text that names no known status gets the hint for a pending task.
    switch (fromRawValue<TaskStatus>(status).value_or(TaskStatus::pending)) {
    case TaskStatus::pending: return QStringLiteral("Click to start task");
    case TaskStatus::inProgress: return QStringLiteral("Click to complete task");
    case TaskStatus::completed: return QStringLiteral("Task completed");
    case TaskStatus::cancelled: return QStringLiteral("Task cancelled");
    case TaskStatus::blocked: return QStringLiteral("Task blocked");
    }
    return {};
}

QColor TaskBlockScheduler::rowStatusColor(const QString &status)
{
    return TaskStatusStyle::color(status, TaskStatusStyle::Presentation::block);
}

// Importance lifts a row by one level, up to urgent. An important medium task gives high, an
// important high one gives urgent, and urgent stays urgent. Without the flag only high and urgent
// are returned; low and medium give an empty text. An unknown priority counts as medium, so it
// shows a level only when important.
QString TaskBlockScheduler::rowPriorityLevel(const QString &priority, bool isImportant)
{
    const TaskPriority level = fromRawValue<TaskPriority>(priority).value_or(TaskPriority::medium);
    const bool highOrUrgent = level == TaskPriority::high || level == TaskPriority::urgent;
    if (isImportant)
        return rawValue(highOrUrgent ? TaskPriority::urgent : TaskPriority::high);
    return highOrUrgent ? rawValue(level) : QString();
}

QColor TaskBlockScheduler::rowPriorityColor(const QString &level)
{
    if (level == rawValue(TaskPriority::urgent))
        return ColorTheme::error();
    if (level == rawValue(TaskPriority::high))
        return ColorTheme::taskHigh();
    if (level == rawValue(TaskPriority::medium))
        return ColorTheme::taskMedium();
    // Also the answer for an empty or unknown level.
    return ColorTheme::taskLow();
}

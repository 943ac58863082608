/*
 * Turns one day's calendar events into timed task entries. loadAndScheduleTasksForEvents picks the
 * blocks among the events, finds each block's list, sorts that list's open tasks and packs them
 * from the block's start; the result replaces what m_scheduledTasks holds under that date, and
 * tasksInBlock reads it back by the same key. Lists, tasks and the ownership rule come through the
 * callbacks in m_sources. The first two may be empty and then count as no lists and no tasks, but
 * isOwnEvent is called unchecked, so both constructors and both setters keep it filled.
 */
#include "Services/TaskSchedulingService.h"

#include "Services/LocalStorage.h"
#include "Utilities/Console.h"
#include "Utilities/LogCategories.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

const QString marker = QStringLiteral("🔍 TaskSchedulingService: ");

// The date as the console lines write it: "2025-01-13 08:00:00 +0000".
QString dateText(Date date)
{
    // The conversion to UTC has to come before the formatting, since the offset is appended as
    // fixed text.
    return date.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString metadataText(const CalendarEvent &event)
{
    if (!event.metadata || event.metadata->isEmpty())
        return QStringLiteral("[:]");
    QStringList entries;
    for (auto it = event.metadata->cbegin(); it != event.metadata->cend(); ++it)
        entries.append(u'"' + it.key() + QStringLiteral("\": \"") + it.value() + u'"');
    // Sorting makes the text independent of the container's order, so equal metadata gives equal
    // log lines.
    entries.sort();
    return u'[' + entries.join(QStringLiteral(", ")) + u']';
}

bool isOpen(const TaskItem &task)
{
    return task.status == TaskStatus::pending || task.status == TaskStatus::inProgress;
}

} // namespace

TaskSchedulingService::TaskSchedulingService(QObject *parent)
    : QObject(parent), m_ownStorage(std::make_unique<LocalStorage>())
{
    // The callbacks below hold a raw pointer into m_ownStorage. It stays valid as long as the
    // service does, even after setSources, so a copy of these callbacks must not outlive the
    // service.
    LocalStorage *storage = m_ownStorage.get();
    m_sources.taskLists = [storage] { return storage->loadTaskLists(); };
    m_sources.tasks = [storage](const QUuid &listId) { return storage->loadTaskItems(listId); };
    m_sources.isOwnEvent = &TaskSchedulingService::isLocalEvent;
}

TaskSchedulingService::TaskSchedulingService(Sources sources, QObject *parent)
    : QObject(parent), m_sources(std::move(sources))
{
    if (!m_sources.isOwnEvent)
        m_sources.isOwnEvent = &TaskSchedulingService::isLocalEvent;
}

// Defined here because the header only forward-declares LocalStorage, and the unique_ptr needs the
// complete type to delete it.
TaskSchedulingService::~TaskSchedulingService() = default;

void TaskSchedulingService::setSources(Sources sources)
{
    // The assignment below replaces all three callbacks, so the rule in force has to be copied
    // over first; an empty isOwnEvent would throw at its next call.
    if (!sources.isOwnEvent)
        sources.isOwnEvent = m_sources.isOwnEvent;
    m_sources = std::move(sources);
}

void TaskSchedulingService::setOwnEventRule(std::function<bool(const CalendarEvent &)> isOwnEvent)
{
    // An empty rule brings back isLocalEvent, not the rule set before.
    m_sources.isOwnEvent = isOwnEvent ? std::move(isOwnEvent) : &TaskSchedulingService::isLocalEvent;
}

bool TaskSchedulingService::isLocalEvent(const CalendarEvent &event)
{
    // An event without a calendar id counts as local; that test must stay ahead of the
    // comparisons, which dereference the id.
    return event.isLocalOnly || !event.calendarId || *event.calendarId == u"local"
        || *event.calendarId == u"local-offline-calendar";
}

// Lower means more urgent, from 0 to 3. Importance lifts a task: an important low one scores 1,
// level with a plain high one, and an important high one scores 0, level with a plain urgent one.
int TaskSchedulingService::urgencyScore(const TaskItem &task)
{
    const bool highOrUrgent
        = task.priority == TaskPriority::high || task.priority == TaskPriority::urgent;
    if (task.isImportant)
        return highOrUrgent ? 0 : 1;
    switch (task.priority) {
    case TaskPriority::urgent:
        return 0;
    case TaskPriority::high:
        return 1;
    case TaskPriority::medium:
        return 2;
    case TaskPriority::low:
        break;
    }
    return 3;
}

QList<TaskItem> TaskSchedulingService::sortTasks(QList<TaskItem> tasks)
{
    // The score outranks dates, so a high task without a due date comes before a medium one due
    // today. The stable sort leaves full ties in the order they were given.
    std::stable_sort(tasks.begin(), tasks.end(), [](const TaskItem &a, const TaskItem &b) {
        const int urgencyA = urgencyScore(a);
        const int urgencyB = urgencyScore(b);
        if (urgencyA != urgencyB)
            return urgencyA < urgencyB;
        if (a.dueDate && b.dueDate && *a.dueDate != *b.dueDate)
            return *a.dueDate < *b.dueDate;
        // A dated task goes before an undated one. Equal due dates, or none on either side, fall
        // through to the creation time, oldest first.
        if (a.dueDate.has_value() != b.dueDate.has_value())
            return a.dueDate.has_value();
        return a.createdAt < b.createdAt;
    });
    return tasks;
}

double TaskSchedulingService::durationSeconds(const TaskItem &task)
{
    const auto it = task.properties.constFind(QStringLiteral("Estimated Time"));
    if (it == task.properties.cend())
        return defaultDurationSeconds;
    const double *hours = it->ifNumber();
    // An estimate of nothing (or less) is no estimate: such a task still needs its hour, and a
    // negative one would move the next task's start back into this one.
    if (!hours || !std::isfinite(*hours) || *hours <= 0.0)
        return defaultDurationSeconds;
    // 1.5 hours gives 5400 seconds and 5 hours gives the fixed 7200. The comparison is strict, so
    // an estimate of exactly 4 hours is not shortened.
    return *hours > longEstimateHours ? longEstimateDurationSeconds : *hours * 3600.0;
}

// Expects tasks already sorted and lays them end to end. In a block from 9:00 to 11:00, tasks of
// 60, 30 and 60 minutes get 9:00 to 10:00, 10:00 to 10:30 and, cut short, 10:30 to 11:00. With
// just 10 minutes left the third would be dropped, being under minimumStretchSeconds. A block that
// ends at or before its start yields no entries.
QList<ScheduledTask> TaskSchedulingService::packTasks(const QList<TaskItem> &orderedTasks,
    Date blockStart, Date blockEnd, const TaskList &taskList, const QUuid &blockId)
{
    QList<ScheduledTask> entries;
    double current = blockStart.timeIntervalSinceReferenceDate();
    const double end = blockEnd.timeIntervalSinceReferenceDate();
    for (const TaskItem &task : orderedTasks) {
        const double taskEnd = current + durationSeconds(task);
        // Strictly greater, so a task that ends exactly with the block is kept whole.
        if (taskEnd > end) {
            // The last task is cut short when a useful stretch is left; packing stops either
            // way, so a shorter task further down never jumps the queue.
            if (end - current >= minimumStretchSeconds)
                entries.append({task, taskList, Date::fromTimeIntervalSinceReferenceDate(current),
                    blockEnd, blockId});
            break;
        }
        entries.append({task, taskList, Date::fromTimeIntervalSinceReferenceDate(current),
            Date::fromTimeIntervalSinceReferenceDate(taskEnd), blockId});
        current = taskEnd;
    }
    return entries;
}

std::optional<TaskList> TaskSchedulingService::blockList(
    const CalendarEvent &event, const QList<TaskList> &lists, bool isOwnEvent)
{
    if (!isOwnEvent)
        return std::nullopt;
    const bool tagged = event.isTaskBlock();
    const auto byName = [&]() -> std::optional<TaskList> {
        for (const TaskList &list : lists) {
            if (list.name == event.title)
                return list;
        }
        return std::nullopt;
    };
    // This comes before the id lookup, so a list id on an event that is neither tagged nor named
    // like a list is not followed. Once past it, the id wins over the title.
    if (!tagged && !byName())
        return std::nullopt;
    // A tag naming a list decides alone, even when that list is gone and another one carries
    // the event's title.
    if (const std::optional<QUuid> listId = event.taskListId()) {
        for (const TaskList &list : lists) {
            if (list.id == *listId)
                return list;
        }
        return std::nullopt;
    }
    return byName();
}

void TaskSchedulingService::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void TaskSchedulingService::loadAndScheduleTasksForEvents(
    Date date, const QList<CalendarEvent> &events)
{
    setLoading(true);
    if (m_errorMessage) {
        m_errorMessage.reset();
        Q_EMIT errorMessageChanged();
    }
    Console::print(marker + QStringLiteral("Loading tasks for %1 events on %2")
                                .arg(events.size())
                                .arg(dateText(date)));
    const QList<TaskList> lists = m_sources.taskLists ? m_sources.taskLists() : QList<TaskList>();
    Console::print(marker + QStringLiteral("Found %1 task lists").arg(lists.size()));
    qCDebug(lcDetail).noquote() << marker + QStringLiteral("All events for date:");
    for (const CalendarEvent &event : events)
        qCDebug(lcDetail).noquote() << QStringLiteral("🔍   - '%1' metadata: %2 isTaskBlock: %3")
                                           .arg(logSafeText(event.title),
                                               logSafeText(metadataText(event)),
                                               event.isTaskBlock() ? u"true"_qs : u"false"_qs);

    // Points into the caller's events, which is fine because the blocks are used up before the
    // function returns; the list is a copy.
    struct Block
    {
        const CalendarEvent *event;
        TaskList list;
    };
    QList<Block> blocks;
    int blockCount = 0;
    for (const CalendarEvent &event : events) {
        const bool own = m_sources.isOwnEvent(event);
        // The same test as in blockList, repeated so that a tagged block whose list can't be found
        // is still counted, though it gets no entries.
        const bool isBlock = own
            && (event.isTaskBlock()
                || std::any_of(lists.cbegin(), lists.cend(),
                    [&](const TaskList &list) { return list.name == event.title; }));
        if (!isBlock)
            continue;
        ++blockCount;
        qCDebug(lcDetail).noquote() << marker
                + QStringLiteral("Processing event '%1' with metadata: %2")
                      .arg(logSafeText(event.title), logSafeText(metadataText(event)));
        if (std::optional<TaskList> list = blockList(event, lists, own)) {
            blocks.append({&event, *list});
            qCDebug(lcDetail).noquote()
                << marker + QStringLiteral("Found task list '%1' for event").arg(logSafeText(list->name));
        } else {
            qCDebug(lcDetail).noquote()
                << marker + QStringLiteral("No task list found for event '%1'").arg(logSafeText(event.title));
        }
    }
    Console::print(marker + QStringLiteral("Found %1 task block events").arg(blockCount));

    QList<ScheduledTask> entries;
    // Two blocks of one list take the list's candidates from the top alike; read and order them
    // once per run.
    QHash<QUuid, QList<TaskItem>> candidatesByList;
    for (const Block &block : std::as_const(blocks)) {
        auto candidates = candidatesByList.find(block.list.id);
        // Looked up anew for every block, because an insert into a QHash can invalidate iterators
        // taken earlier.
        if (candidates == candidatesByList.end()) {
            const QList<TaskItem> tasks
                = m_sources.tasks ? m_sources.tasks(block.list.id) : QList<TaskItem>();
            Console::print(marker + QStringLiteral("Loaded %1 total tasks for task list").arg(tasks.size()));
            QList<TaskItem> open;
            std::copy_if(tasks.cbegin(), tasks.cend(), std::back_inserter(open), isOpen);
            Console::print(marker
                + QStringLiteral("Filtered to %1 pending/in-progress tasks").arg(open.size()));
            candidates = candidatesByList.insert(block.list.id, sortTasks(std::move(open)));
        }
        // Each block gets a new id on every run, so a blockId must not be kept across runs.
        entries.append(packTasks(*candidates, block.event->startTime, block.event->endTime,
            block.list, QUuid::createUuid()));
        Console::print(marker + QStringLiteral("Scheduled %1 tasks into block").arg(candidates->size()));
    }
    Console::print(marker + QStringLiteral("Total scheduled tasks for %1: %2")
                                .arg(dateText(date))
                                .arg(entries.size()));
    // Replaces the day's earlier entries, with an empty list when no block was found, so stale
    // ones vanish. The schedule and the revision must both change before the signal, because
    // bindings read them again when it arrives.
    m_scheduledTasks.insert(date, std::move(entries));
    ++m_revision;
    Q_EMIT scheduledTasksChanged();
    setLoading(false);
}

QList<ScheduledTask> TaskSchedulingService::tasksInBlock(
    const CalendarEvent &block, const QUuid &listId, Date dayStart) const
{
    QList<ScheduledTask> inBlock;
    for (const ScheduledTask &entry : m_scheduledTasks.value(dayStart)) {
        // Both bounds are inclusive: the first entry starts with the block, and a shortened one
        // ends with it. A dayStart that differs from the date given to the scheduling run finds
        // nothing.
        if (entry.taskList.id == listId && entry.startTime >= block.startTime
            && entry.endTime <= block.endTime)
            inBlock.append(entry);
    }
    return inBlock;
}

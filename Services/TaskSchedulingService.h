#pragma once

#include "Models/CalendarEvent.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"
#include "Services/ScheduledTask.h"
#include "Utilities/Date.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class LocalStorage;

// Packs the open tasks of each task block's list into the block, one day at a time: the most
// urgent first, then by due date and age, each for its estimated time (an hour by default, at
// most two for long estimates), until the block is full. The schedule lives only in memory and
// is recomputed from the events and the lists' tasks on every run.
class TaskSchedulingService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    // Grows with every change of the schedule, so views can bind to it.
    Q_PROPERTY(int revision READ revision NOTIFY scheduledTasksChanged)

public:
    // Where the lists and their tasks come from, and which events are the user's own. A task
    // block's tag (or a title naming a list) is trusted only on the user's own events: an
    // invitation or a subscribed calendar must never turn into a block of someone's tasks.
    struct Sources
    {
        std::function<QList<TaskList>()> taskLists;
        std::function<QList<TaskItem>(const QUuid &listId)> tasks;
        std::function<bool(const CalendarEvent &)> isOwnEvent;
    };

    static constexpr double defaultDurationSeconds = 3600.0;
    static constexpr double longEstimateDurationSeconds = 7200.0;
    static constexpr double longEstimateHours = 4.0;
    static constexpr double minimumStretchSeconds = 900.0;

    // Reads lists and tasks through a LocalStorage of its own; trusts only events that live in
    // this program (local and offline events) until the calendar sets a finer rule.
    explicit TaskSchedulingService(QObject *parent = nullptr);
    explicit TaskSchedulingService(Sources sources, QObject *parent = nullptr);
    ~TaskSchedulingService() override;

    // Keeps the current rule for own events when `sources` brings none.
    void setSources(Sources sources);
    void setOwnEventRule(std::function<bool(const CalendarEvent &)> isOwnEvent);

    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_errorMessage.value_or(QString()); }
    int revision() const { return m_revision; }

    // Recomputes the schedule kept under `date` (as given; not reduced to the day's start) from
    // the task blocks among `events`; other days stay as they are. It finishes before it
    // returns, so no view ever sees a day half packed.
    void loadAndScheduleTasksForEvents(Date date, const QList<CalendarEvent> &events);

    const QHash<Date, QList<ScheduledTask>> &scheduledTasks() const { return m_scheduledTasks; }
    QList<ScheduledTask> scheduledTasks(Date date) const { return m_scheduledTasks.value(date); }
    // The entries a block shows: those kept under `dayStart` that belong to the block's list and
    // lie within its times.
    QList<ScheduledTask> tasksInBlock(
        const CalendarEvent &block, const QUuid &listId, Date dayStart) const;

    // The pieces of the packing, for tests and benchmarks.
    static int urgencyScore(const TaskItem &task);
    static QList<TaskItem> sortTasks(QList<TaskItem> tasks);
    static double durationSeconds(const TaskItem &task);
    static QList<ScheduledTask> packTasks(const QList<TaskItem> &orderedTasks, Date blockStart,
        Date blockEnd, const TaskList &taskList, const QUuid &blockId);
    // The list a block belongs to: by its "taskListId" tag when that reads as an identifier
    // (with no fallback), else the first list named like the event. Nothing for an event that
    // is not a block or not the user's own.
    static std::optional<TaskList> blockList(
        const CalendarEvent &event, const QList<TaskList> &lists, bool isOwnEvent);
    static bool isLocalEvent(const CalendarEvent &event);
    // The lists the packing reads now.
    QList<TaskList> taskLists() const
    {
        return m_sources.taskLists ? m_sources.taskLists() : QList<TaskList>();
    }
    // The rule in force for this service.
    bool isOwnEvent(const CalendarEvent &event) const { return m_sources.isOwnEvent(event); }

Q_SIGNALS:
    void isLoadingChanged();
    void errorMessageChanged();
    void scheduledTasksChanged();

private:
    void setLoading(bool loading);

    Sources m_sources;
    QHash<Date, QList<ScheduledTask>> m_scheduledTasks;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    int m_revision = 0;
    std::unique_ptr<LocalStorage> m_ownStorage;
};

#pragma once

#include "Models/CalendarEvent.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class CalendarEventIndex;
class CalendarNavigator;
class CalendarSelection;
class CalendarWriteRouter;
class TaskSchedulingService;
class TaskStore;
Q_MOC_INCLUDE("Features/TaskLists/TaskStore.h")

// Time blocking for one calendar view model (which owns it): the view model's task scheduling
// service reads the lists and their tasks from the one task store, and the rows of a block act
// on those tasks. A task completed in a block is completed on the Task Lists screen and in its
// file at once, and undo reverts what the user sees. The blocks are packed again after each
// write the calendar's router tells of.
class TaskBlockScheduler : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TaskStore *taskStore READ taskStore WRITE setTaskStore NOTIFY taskStoreChanged)
    // Grows with every change of the schedule or of a shown task, so views can bind to it.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    // How long a task completed in a block stays there, shown as done.
    static constexpr double completionDelaySeconds = 3.0;

    // The calendar's rooms it reads; all are the calendar view model's, and live as long.
    struct Context
    {
        TaskSchedulingService *scheduling = nullptr;
        // The events shown, by day as the navigator counts days.
        const CalendarEventIndex *index = nullptr;
        const CalendarNavigator *navigator = nullptr;
        // Which events are the user's own (only those can be blocks).
        const CalendarSelection *selection = nullptr;
        // Where new blocks are written, and which tells of every write.
        CalendarWriteRouter *router = nullptr;
    };

    explicit TaskBlockScheduler(QObject *parent = nullptr);
    explicit TaskBlockScheduler(Context context, QObject *parent = nullptr);
    ~TaskBlockScheduler() override;

    TaskStore *taskStore() const;
    void setTaskStore(TaskStore *store);
    int revision() const { return m_revision; }

    // A block of the list (of none when absent) made from event where new events go, then
    // synchronised; the shown week is packed once it is written. False when nothing took it.
    QCoro::Task<bool> createTaskBlockEvent(CalendarEvent event, std::optional<QUuid> taskListId);
    // Packs each day of the week of the calendar's current date, whichever day or range the
    // calling view shows.
    void loadScheduledTasks();
    // Packs again every day packed before, after a task changed.
    Q_INVOKABLE void rescheduleAll();
    // The calendar's events changed (another week or month shown, a reload, an edit): every
    // day that holds one of the user's blocks now, or showed packed tasks before, is packed
    // from what the day holds now. Days without blocks are left alone.
    void packShownBlocks();
    // An event was written with new fields (moved, resized, edited, or such a change undone):
    // when it is a block, before or after, the days it left and reached are packed again, so
    // its rows are those of its new times.
    void eventChanged(const std::optional<CalendarEvent> &before, const CalendarEvent &after);

    // The block's list ("" when the event is no block of the user's own).
    QString blockListId(const CalendarEvent &event) const;
    // For QML: of a CalendarEventGadget; "" for anything else.
    Q_INVOKABLE QString blockListId(const QVariant &event) const;
    // The tasks a block shows, in packing order, each as the list holds it now: maps of
    // "taskId", "listId", "title", "status", "priority", "isImportant", "listColor",
    // "listName", "startTime", "endTime", and "justCompleted" for a task completed here in the
    // last few seconds (it leaves the block once that time is up).
    QVariantList tasksForBlock(const CalendarEvent &event) const;
    Q_INVOKABLE QVariantList tasksForBlock(const QVariant &event) const;

    // Pending -> In Progress -> Completed -> Pending; Cancelled and Blocked go to Pending. One
    // update of the live list, undoable; a change to "Completed" is logged once.
    Q_INVOKABLE bool cycleTaskStatus(const QString &listId, const QString &taskId);
    // A blank title changes nothing.
    Q_INVOKABLE bool renameTask(const QString &listId, const QString &taskId, const QString &title);
    Q_INVOKABLE bool deleteTask(const QString &listId, const QString &taskId);
    // A new task of the list; false for a blank title or an unknown list.
    Q_INVOKABLE bool addTask(const QString &listId, const QString &title);
    // The property editor's form of the task as the list holds it now.
    Q_INVOKABLE QVariant editableTask(const QString &listId, const QString &taskId) const;
    Q_INVOKABLE QVariant taskList(const QString &listId) const;
    Q_INVOKABLE bool saveEditedTask(const QVariant &task);

    // The looks of a row inside a block.
    Q_INVOKABLE static QString rowStatusSymbol(const QString &status);
    Q_INVOKABLE static QString rowStatusTooltip(const QString &status);
    Q_INVOKABLE static QColor rowStatusColor(const QString &status);
    // An important task counts one level up (high or urgent), others at their priority; the dot
    // shows for high and urgent only ("" otherwise).
    Q_INVOKABLE static QString rowPriorityLevel(const QString &priority, bool isImportant);
    Q_INVOKABLE static QColor rowPriorityColor(const QString &level);

Q_SIGNALS:
    void taskStoreChanged();
    void revisionChanged();

private:
    void bump();
    void useStoreForScheduling();
    TaskSchedulingService *service() const;
    bool storeTask(const TaskItem &task, TaskStatus previousStatus);
    // The key the packing keeps a day's tasks under: the start of the day of `date`.
    Date dayKey(Date date) const;
    bool isBlock(const CalendarEvent &event, const QList<TaskList> &lists) const;
    bool isOwnEvent(const CalendarEvent &event) const;
    QList<CalendarEvent> eventsOn(Date day) const;

    Context m_context;
    QPointer<TaskStore> m_store;
    QMetaObject::Connection m_listsConnection;
    QSet<QUuid> m_recentlyCompleted;
    int m_revision = 0;
};

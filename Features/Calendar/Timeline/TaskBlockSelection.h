#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class IdealWeekViewModel;
class TaskListsViewModel;

// The list new task blocks go to, as the timelines' drag-to-create reads it: a chosen list
// colour turns the drag into a task-block drag; the list is the ideal week's selected list, or
// else the list with exactly that colour (none when no list has it).
class TaskBlockSelection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(IdealWeekViewModel *idealWeekViewModel READ idealWeekViewModel WRITE
            setIdealWeekViewModel NOTIFY changed)
    Q_PROPERTY(TaskListsViewModel *taskListsViewModel READ taskListsViewModel WRITE
            setTaskListsViewModel NOTIFY changed)
    Q_PROPERTY(bool hasColor READ hasColor NOTIFY changed)
    Q_PROPERTY(QString color READ color NOTIFY changed)
    Q_PROPERTY(QString taskListId READ taskListId NOTIFY changed)
    Q_PROPERTY(QString listName READ listName NOTIFY changed)

public:
    explicit TaskBlockSelection(QObject *parent = nullptr);
    ~TaskBlockSelection() override;

    IdealWeekViewModel *idealWeekViewModel() const { return m_idealWeek; }
    void setIdealWeekViewModel(IdealWeekViewModel *model);
    TaskListsViewModel *taskListsViewModel() const { return m_taskLists; }
    void setTaskListsViewModel(TaskListsViewModel *model);

    bool hasColor() const;
    QString color() const;
    QString taskListId() const;
    QString listName() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<IdealWeekViewModel> m_idealWeek;
    QPointer<TaskListsViewModel> m_taskLists;
};

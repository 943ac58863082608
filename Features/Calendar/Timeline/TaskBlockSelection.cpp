/*
 * Works out which list and colour a dragged task block gets, by reading two view models on demand.
 * No answer is stored: each getter recomputes it, and the single changed() signal, fed by both
 * models, tells bindings to read again. The colour gates the rest, so with no colour selected the
 * id and the name are empty too.
 */
#include "Features/Calendar/Timeline/TaskBlockSelection.h"

#include "Features/IdealWeek/IdealWeekViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Models/JSONCoding.h"

TaskBlockSelection::TaskBlockSelection(QObject *parent) : QObject(parent) { }

void TaskBlockSelection::setIdealWeekViewModel(IdealWeekViewModel *model)
{
    if (m_idealWeek == model)
        return;
    // Cuts every connection from the old model to this object, so a replaced model can no longer
    // raise changed().
    if (m_idealWeek)
        disconnect(m_idealWeek, nullptr, this, nullptr);
    m_idealWeek = model;
    if (model) {
        connect(model, &IdealWeekViewModel::selectedColorChanged, this, &TaskBlockSelection::changed);
        connect(model, &IdealWeekViewModel::selectedTaskListIdChanged, this,
            &TaskBlockSelection::changed);
        connect(model, &IdealWeekViewModel::colorsChanged, this, &TaskBlockSelection::changed);
    }
    Q_EMIT changed();
}

void TaskBlockSelection::setTaskListsViewModel(TaskListsViewModel *model)
{
    if (m_taskLists == model)
        return;
    if (m_taskLists)
        disconnect(m_taskLists, nullptr, this, nullptr);
    m_taskLists = model;
    if (model)
        connect(model, &TaskListsViewModel::taskListsChanged, this, &TaskBlockSelection::changed);
    Q_EMIT changed();
}

bool TaskBlockSelection::hasColor() const
{
    return m_idealWeek && m_idealWeek->selectedColor().has_value();
}

QString TaskBlockSelection::color() const
{
    return hasColor() ? *m_idealWeek->selectedColor() : QString();
}

QString TaskBlockSelection::taskListId() const
{
    if (!hasColor())
        return QString();
    // An explicit selection wins, then the ideal week's own match for the colour, then the first
    // task list whose colour text is equal.
    if (const auto &selected = m_idealWeek->selectedTaskListId())
        return uuidText(*selected);
    if (const auto list = m_idealWeek->taskListForColor(color()))
        return uuidText(list->id);
    if (!m_taskLists)
        return QString();
    for (const TaskList &list : m_taskLists->taskLists()) {
        if (list.color == color())
            return uuidText(list.id);
    }
    return QString();
}

QString TaskBlockSelection::listName() const
{
    const auto id = uuidFromText(QStringView(taskListId()));
    if (!id)
        return QString();
    // A parsed id means hasColor() held, so m_idealWeek is set here. The ids are compared because
    // an explicitly selected list need not be the colour's list.
    if (const auto list = m_idealWeek->taskListForColor(color()); list && list->id == *id)
        return list->name;
    if (!m_taskLists)
        return QString();
    for (const TaskList &list : m_taskLists->taskLists()) {
        if (list.id == *id)
            return list.name;
    }
    return QString();
}

TaskBlockSelection::~TaskBlockSelection() = default;

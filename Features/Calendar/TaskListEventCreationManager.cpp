/*
 * Turns a drag over the calendar into a task block event. A start call fixes the range, list,
 * colour and name, updates move the end, and finishing hands out the event with its list and
 * clears everything for the next drag. The optional start and end are the shared state: while
 * either is empty, updates do nothing and finishing returns nothing. The preview is built by the
 * same function as the final event, so both carry the same times, title and colour.
 */
#include "Features/Calendar/TaskListEventCreationManager.h"

#include "Features/Calendar/CalendarViewModel.h"
#include "Models/JSONCoding.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/DateFunctions.h"

TaskListEventCreationManager::TaskListEventCreationManager(QObject *parent) : QObject(parent) { }

void TaskListEventCreationManager::startCreating(Date date, const std::optional<QUuid> &taskListId,
    const std::optional<QString> &color, const QString &listName)
{
    // A start during a running drag replaces its range and list without signalling again. On a
    // fresh start the signal goes out before the range is set, so its handlers find no preview
    // yet.
    if (!m_isCreating) {
        m_isCreating = true;
        Q_EMIT isCreatingChanged();
    }
    // Rounding down keeps the pressed time inside the block: a press at 10:07 starts it at 10:00,
    // and it ends at 11:00 until the drag moves it.
    const Date start = roundedToNearest(date, 15, RoundingRule::down);
    m_creationStartDate = start;
    m_creationEndDate = start.addingTimeInterval(60 * 60.0);
    m_selectedTaskListId = taskListId;
    m_selectedColor = color;
    m_listName = listName;
    updatePreviewEvent();
}

void TaskListEventCreationManager::updateCreating(Date date)
{
    if (!m_creationStartDate)
        return;
    // The end never comes closer than 15 minutes to the start, even when dragged above it. With a
    // start of 10:00, a drag to 10:50 rounds up to 11:00, and one to 9:40 gives 10:15.
    const Date minimum = m_creationStartDate->addingTimeInterval(15 * 60.0);
    const Date rounded = roundedToNearest(date, 15, RoundingRule::up);
    m_creationEndDate = minimum >= rounded ? minimum : rounded;
    updatePreviewEvent();
}

std::optional<std::pair<CalendarEvent, std::optional<QUuid>>>
TaskListEventCreationManager::finishCreating()
{
    std::optional<std::pair<CalendarEvent, std::optional<QUuid>>> result;
    // Built before the resets below, because blockEvent reads the fields they clear.
    if (m_creationStartDate && m_creationEndDate)
        result.emplace(blockEvent(), m_selectedTaskListId);
    const bool hadPreview = m_previewEvent.has_value();
    if (m_isCreating) {
        m_isCreating = false;
        Q_EMIT isCreatingChanged();
    }
    m_previewEvent.reset();
    m_creationStartDate.reset();
    m_creationEndDate.reset();
    m_selectedTaskListId.reset();
    m_selectedColor.reset();
    m_listName.clear();
    // Sent after every field is cleared, so handlers that read the preview see none.
    if (hadPreview)
        Q_EMIT previewEventChanged();
    return result;
}

void TaskListEventCreationManager::startCreating(const QDateTime &date, const QString &taskListId,
    const QString &color, const QString &listName)
{
    // An empty colour text becomes an absent one, which lets blockEvent fall back to the default
    // category colour.
    startCreating(Date::fromDateTime(date), uuidFromText(QStringView(taskListId)),
        color.isEmpty() ? std::nullopt : std::optional<QString>(color), listName);
}

QVariantMap TaskListEventCreationManager::finish()
{
    const auto result = finishCreating();
    // QML gets an empty map when no drag was running, and an empty "taskListId" when the block has
    // no list.
    if (!result)
        return {};
    return {{QStringLiteral("event"), CalendarViewModel::eventToMap(result->first)},
        {QStringLiteral("taskListId"), result->second ? uuidText(*result->second) : QString()}};
}

QDateTime TaskListEventCreationManager::previewStart() const
{
    return m_previewEvent ? m_previewEvent->startTime.toDateTime().toLocalTime() : QDateTime();
}

QDateTime TaskListEventCreationManager::previewEnd() const
{
    return m_previewEvent ? m_previewEvent->endTime.toDateTime().toLocalTime() : QDateTime();
}

QString TaskListEventCreationManager::previewColor() const
{
    return m_previewEvent ? m_previewEvent->color.value_or(QString()) : QString();
}

// Start and end must both be set, as they are dereferenced unchecked; both callers test them
// first.
CalendarEvent TaskListEventCreationManager::blockEvent() const
{
    CalendarEvent event;
    event.title = m_listName.isEmpty() ? QStringLiteral("Task Block") : m_listName;
    event.startTime = *m_creationStartDate;
    event.endTime = *m_creationEndDate;
    event.color = m_selectedColor.value_or(ColorTheme::defaultCategoryColorHex());
    event.markAsTaskBlock(m_selectedTaskListId);
    return event;
}

void TaskListEventCreationManager::updatePreviewEvent()
{
    if (!m_creationStartDate || !m_creationEndDate)
        return;
    m_previewEvent = blockEvent();
    Q_EMIT previewEventChanged();
}

/*
 * Carries one task-block drag from press to release. Starting stores the span with the list's id,
 * colour and name, each move extends the span and rebuilds the preview, and finishing returns the
 * block and clears all of it. Preview and result are both built by blockEvent(), so they follow
 * the same rules.
 */
#include "Features/Calendar/Timeline/TaskListEventCreationManager.h"

#include "Features/Calendar/Model/CalendarEventGadget.h"
#include "Models/JSONCoding.h"
#include "Utilities/ColorTheme.h"

TaskListEventCreationManager::TaskListEventCreationManager(QObject *parent) : QObject(parent) { }

void TaskListEventCreationManager::startCreating(Date date, const std::optional<QUuid> &taskListId,
    const std::optional<QString> &color, const QString &listName)
{
    // A second start during a drag replaces the span and the list but sends no signal here, as the
    // flag has not changed.
    if (!m_isCreating) {
        m_isCreating = true;
        Q_EMIT isCreatingChanged();
    }
    m_span.begin(date, 60 * 60.0);
    m_selectedTaskListId = taskListId;
    m_selectedColor = color;
    m_listName = listName;
    updatePreviewEvent();
}

void TaskListEventCreationManager::updateCreating(Date date)
{
    if (!m_span.isActive())
        return;
    m_span.extend(date);
    updatePreviewEvent();
}

std::optional<std::pair<CalendarEvent, std::optional<QUuid>>>
TaskListEventCreationManager::finishCreating()
{
    std::optional<std::pair<CalendarEvent, std::optional<QUuid>>> result;
    // Must come before the resets below: blockEvent() reads the span, colour, name and list id
    // that they clear.
    if (m_span.isActive())
        result.emplace(blockEvent(), m_selectedTaskListId);
    const bool hadPreview = m_previewEvent.has_value();
    if (m_isCreating) {
        m_isCreating = false;
        Q_EMIT isCreatingChanged();
    }
    m_previewEvent.reset();
    m_span.clear();
    m_selectedTaskListId.reset();
    m_selectedColor.reset();
    m_listName.clear();
    // Sent after the reset, so listeners read an empty preview; isCreatingChanged above goes out
    // while the preview is still set.
    if (hadPreview)
        Q_EMIT previewEventChanged();
    return result;
}

void TaskListEventCreationManager::startCreating(const QDateTime &date, const QString &taskListId,
    const QString &color, const QString &listName)
{
    startCreating(Date::fromDateTime(date), uuidFromText(QStringView(taskListId)),
        color.isEmpty() ? std::nullopt : std::optional<QString>(color), listName);
}

QVariant TaskListEventCreationManager::finish()
{
    const auto result = finishCreating();
    // Only the event is passed on; the list id travels inside it, put there by markAsTaskBlock().
    return CalendarEventGadget::toVariant(
        result ? std::optional<CalendarEvent>(result->first) : std::nullopt);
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

// Dereferences both ends of the span unchecked, so a caller must test m_span.isActive() first, as
// finishCreating() and updatePreviewEvent() do.
CalendarEvent TaskListEventCreationManager::blockEvent() const
{
    CalendarEvent event;
    event.title = m_listName.isEmpty() ? QStringLiteral("Task Block") : m_listName;
    event.startTime = *m_span.start();
    event.endTime = *m_span.end();
    event.color = m_selectedColor.value_or(ColorTheme::defaultCategoryColorHex());
    event.markAsTaskBlock(m_selectedTaskListId);
    return event;
}

void TaskListEventCreationManager::updatePreviewEvent()
{
    if (!m_span.isActive())
        return;
    m_previewEvent = blockEvent();
    Q_EMIT previewEventChanged();
}

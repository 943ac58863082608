/*
 * Tracks an event while the user is still choosing its time. startCreating sets a start and end,
 * updateCreating moves the end, and both rebuild the preview event that the view draws.
 * finishCreating returns the resulting event and cancelCreating drops it; both leave the manager
 * empty for the next round. Nothing is saved here: the caller receives the event.
 */
#include "Features/Calendar/EventCreationManager.h"

#include "Features/Calendar/CalendarViewModel.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/DateFunctions.h"

EventCreationManager::EventCreationManager(QObject *parent) : QObject(parent) { }

void EventCreationManager::startCreating(Date date)
{
    setCreating(true);
    // Starting at 10:07 gives a preview from 10:00 to 10:30.
    const Date start = roundedToNearest(date, 15, RoundingRule::down);
    m_creationStartDate = start;
    m_creationEndDate = start.addingTimeInterval(30 * 60.0);
    updatePreviewEvent();
}

void EventCreationManager::updateCreating(Date date)
{
    if (!m_creationStartDate)
        return;
    // The end never comes closer than 15 minutes to the start, even when the pointer is above it.
    // With a 10:00 start, 10:20 gives an end of 10:30 and 9:40 gives 10:15.
    const Date minimum = m_creationStartDate->addingTimeInterval(15 * 60.0);
    const Date rounded = roundedToNearest(date, 15, RoundingRule::up);
    m_creationEndDate = minimum >= rounded ? minimum : rounded;
    updatePreviewEvent();
}

std::optional<CalendarEvent> EventCreationManager::finishCreating()
{
    std::optional<CalendarEvent> result;
    // The event must be built before cancelCreating, which clears both dates. Without a start the
    // result is empty.
    if (m_creationStartDate && m_creationEndDate)
        result = newEvent(*m_creationStartDate, *m_creationEndDate);
    cancelCreating();
    return result;
}

QVariantMap EventCreationManager::finish()
{
    const auto event = finishCreating();
    return event ? CalendarViewModel::eventToMap(*event) : QVariantMap();
}

void EventCreationManager::cancelCreating()
{
    setCreating(false);
    // Remembered before the reset so that the signal is sent only when a preview disappears, and
    // only after everything is cleared; a handler then reads empty values.
    const bool hadPreview = m_previewEvent.has_value();
    m_previewEvent.reset();
    m_creationStartDate.reset();
    m_creationEndDate.reset();
    if (hadPreview)
        Q_EMIT previewEventChanged();
}

QDateTime EventCreationManager::previewStart() const
{
    return m_previewEvent ? m_previewEvent->startTime.toDateTime().toLocalTime() : QDateTime();
}

QDateTime EventCreationManager::previewEnd() const
{
    return m_previewEvent ? m_previewEvent->endTime.toDateTime().toLocalTime() : QDateTime();
}

QString EventCreationManager::previewColor() const
{
    return m_previewEvent ? m_previewEvent->color.value_or(QString()) : QString();
}

CalendarEvent EventCreationManager::newEvent(Date start, Date end)
{
    CalendarEvent event;
    event.title = QStringLiteral("New Event");
    event.startTime = start;
    event.endTime = end;
    event.status = EventStatus::confirmed;
    event.visibility = EventVisibility::default_;
    event.color = ColorTheme::defaultCategoryColorHex();
    return event;
}

void EventCreationManager::setCreating(bool creating)
{
    if (m_isCreating == creating)
        return;
    m_isCreating = creating;
    Q_EMIT isCreatingChanged();
}

void EventCreationManager::updatePreviewEvent()
{
    if (!m_creationStartDate || !m_creationEndDate)
        return;
    m_previewEvent = newEvent(*m_creationStartDate, *m_creationEndDate);
    Q_EMIT previewEventChanged();
}

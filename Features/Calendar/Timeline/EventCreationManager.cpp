/*
 * Carries a new event from the first press to its end: startCreating, then updates, then finishing
 * or cancelling. m_span holds the chosen range and decides whether a creation is active; the
 * preview is rebuilt from it after each step. Finishing also goes through cancelCreating, so both
 * ways out leave the same empty state.
 */
#include "Features/Calendar/Timeline/EventCreationManager.h"

#include "Features/Calendar/Model/CalendarEventGadget.h"
#include "Utilities/ColorTheme.h"

EventCreationManager::EventCreationManager(QObject *parent) : QObject(parent) { }

void EventCreationManager::startCreating(Date date)
{
    setCreating(true);
    m_span.begin(date, 30 * 60.0);
    updatePreviewEvent();
}

void EventCreationManager::updateCreating(Date date)
{
    // An update that arrives before a start or after the end is ignored.
    if (!m_span.isActive())
        return;
    m_span.extend(date);
    updatePreviewEvent();
}

std::optional<CalendarEvent> EventCreationManager::finishCreating()
{
    std::optional<CalendarEvent> result;
    if (m_span.isActive())
        result = newEvent(*m_span.start(), *m_span.end());
    // The result has to be taken before this call, which clears the span it is built from. Without
    // an active span it stays empty.
    cancelCreating();
    return result;
}

QVariant EventCreationManager::finish()
{
    return CalendarEventGadget::toVariant(finishCreating());
}

void EventCreationManager::cancelCreating()
{
    setCreating(false);
    // Remembered so that cancelling with no preview sends no previewEventChanged. The signal waits
    // until preview and span are both cleared, so its receivers read the empty state.
    const bool hadPreview = m_previewEvent.has_value();
    m_previewEvent.reset();
    m_span.clear();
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
    // Starting again during a creation replaces the preview but sends no second isCreatingChanged.
    if (m_isCreating == creating)
        return;
    m_isCreating = creating;
    Q_EMIT isCreatingChanged();
}

void EventCreationManager::updatePreviewEvent()
{
    if (!m_span.isActive())
        return;
    // Built by the same function as the finished event, so the preview shows the title, colour and
    // times that finishing will return.
    m_previewEvent = newEvent(*m_span.start(), *m_span.end());
    Q_EMIT previewEventChanged();
}

/*
 * Keeps the id of the one open popover; toggling, showing, hiding and clearing all go through
 * setActivePopoverId, which signals only a real change.
 */
#include "Features/Calendar/Editor/EventPopoverManager.h"

EventPopoverManager::EventPopoverManager(QObject *parent) : QObject(parent) { }

void EventPopoverManager::setActivePopoverId(const QString &id)
{
    if (m_activePopoverId == id)
        return;
    m_activePopoverId = id;
    Q_EMIT activePopoverIdChanged();
}

void EventPopoverManager::toggle(const QString &eventId)
{
    setActivePopoverId(isShowing(eventId) ? QString() : eventId);
}

bool EventPopoverManager::isShowing(const QString &eventId) const
{
    // An empty id never counts as shown, even while no popover is open.
    return !eventId.isEmpty() && m_activePopoverId == eventId;
}

void EventPopoverManager::clearIfActive(const QString &eventId)
{
    if (isShowing(eventId))
        setActivePopoverId(QString());
}

void EventPopoverManager::clearIfActiveLater(const QString &eventId)
{
    // With this as context, Qt drops the queued call if the manager is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, eventId] { clearIfActive(eventId); }, Qt::QueuedConnection);
}

#include "Features/Calendar/CalendarViewModel.h"

#include "Services/GoogleAuthManager.h"
#include "Utilities/Clock.h"

CalendarViewModel::CalendarViewModel(QObject *parent)
    : CalendarViewModel(&GoogleAuthManager::shared(), parent)
{ }

CalendarViewModel::CalendarViewModel(GoogleAuthManager *authManager, QObject *parent)
    : QObject(parent), m_authManager(authManager)
{
    m_refreshTimer = new ClockTimer(this);
    m_refreshTimer->setInterval(refreshInterval);
    connect(m_refreshTimer, &ClockTimer::timeout, this, &CalendarViewModel::refresh);
    m_refreshTimer->start();

    if (m_authManager) {
        // Delivered on a later turn of the main loop, like every other session observer.
        connect(m_authManager, &GoogleAuthManager::userChanged, this,
            &CalendarViewModel::userDidChange, Qt::QueuedConnection);
    }
    if (m_authManager && m_authManager->isSignedIn()) {
        loadCalendars();
    } else {
        setOfflineMode(true);
        loadOfflineCalendar();
    }
}

bool CalendarViewModel::hasRefreshTimer() const
{
    return m_refreshTimer && m_refreshTimer->isActive();
}

void CalendarViewModel::setOfflineMode(bool offline)
{
    if (m_isOfflineMode == offline)
        return;
    m_isOfflineMode = offline;
    Q_EMIT isOfflineModeChanged();
}

void CalendarViewModel::userDidChange()
{
    if (m_authManager && m_authManager->isSignedIn()) {
        setOfflineMode(false);
        loadCalendars();
    } else {
        setOfflineMode(true);
        loadOfflineCalendar();
    }
}

void CalendarViewModel::loadCalendars()
{
    // No calendar back end is connected yet: there is nothing to list.
}

void CalendarViewModel::loadOfflineCalendar()
{
    // The offline store is not connected yet: there is nothing to list.
}

void CalendarViewModel::refresh()
{
    // Nothing is cached or loaded yet, so there is nothing to reload.
}

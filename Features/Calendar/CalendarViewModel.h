#pragma once

#include "Models/Calendar.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ClockTimer;
class GoogleAuthManager;

// The calendar state every calendar view works through. It follows the Google session: a
// signed-in user switches it online and loads the account's calendars, no user switches it to
// the offline calendar. The calendar back ends are not connected to it yet, so both loads leave
// the calendar list empty and the 300-second refresh has nothing to reload.
class CalendarViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the composition root")
    Q_PROPERTY(bool isOfflineMode READ isOfflineMode NOTIFY isOfflineModeChanged)
    Q_PROPERTY(int calendarCount READ calendarCount NOTIFY calendarsChanged)

public:
    static constexpr double refreshInterval = 300.0;

    // The program's session.
    explicit CalendarViewModel(QObject *parent = nullptr);
    CalendarViewModel(GoogleAuthManager *authManager, QObject *parent = nullptr);

    bool isOfflineMode() const { return m_isOfflineMode; }
    const QList<Calendar> &calendars() const { return m_calendars; }
    int calendarCount() const { return int(m_calendars.size()); }
    bool hasRefreshTimer() const;

    void loadCalendars();
    void loadOfflineCalendar();

Q_SIGNALS:
    void isOfflineModeChanged();
    void calendarsChanged();

private:
    void setOfflineMode(bool offline);
    void userDidChange();
    void refresh();

    QPointer<GoogleAuthManager> m_authManager;
    bool m_isOfflineMode = false;
    QList<Calendar> m_calendars;
    ClockTimer *m_refreshTimer = nullptr;
};

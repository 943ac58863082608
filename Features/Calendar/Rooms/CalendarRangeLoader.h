#pragma once

#include "Models/Calendar.h"
#include "Models/CalendarEvent.h"
#include "Utilities/Date.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class CalendarService;
class GoogleAuthManager;
class GoogleCalendarService;
class LocalCalendarServiceOffline;

// Loads the events of one range from the back ends: the chosen Google calendars one by one,
// the system store once for all its chosen calendars, or the offline store while signed out.
// A calendar that fails does not hide the others: their events are answered, the events it
// showed before stay, and the message names the one that failed. It keeps no state between loads; what to show and cache is the
// caller's.
class CalendarRangeLoader
{
public:
    struct Outcome
    {
        // By start.
        QList<CalendarEvent> events;
        // Every asked calendar answered.
        bool complete = true;
        // For the user when something failed, and the sync status's text.
        QString errorMessage;
        QString statusMessage;
        // The back ends went away while it ran: nothing is to be shown.
        bool abandoned = false;
        // The calendars that did not answer; with none chosen, whether the primary failed.
        QSet<QString> failedCalendars;
        bool primaryFailed = false;

        // What to show: the answered events, and what a calendar that failed showed before
        // (shown: the events on screen now), so a failed reload never blanks the screen.
        QList<CalendarEvent> eventsToShow(const QList<CalendarEvent> &shown) const;
    };

    // auth: the session whose token the Google client sends; without a token at hand a
    // refusal means "sign in", not a permission problem. None counts as no token.
    CalendarRangeLoader(GoogleCalendarService *google, CalendarService *system,
        LocalCalendarServiceOffline *offline, const GoogleAuthManager *auth);

    // calendars: the chosen known calendars; with none, the primary Google calendar (its id
    // given) is asked.
    QCoro::Task<Outcome> load(QList<Calendar> calendars, QString primaryGoogleCalendar, Date from,
        Date to) const;
    // The offline store's events in [from, to], by start.
    QList<CalendarEvent> loadOffline(Date from, Date to) const;

private:
    QPointer<GoogleCalendarService> m_google;
    QPointer<CalendarService> m_system;
    QPointer<LocalCalendarServiceOffline> m_offline;
    QPointer<const GoogleAuthManager> m_auth;
};

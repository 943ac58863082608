#pragma once

#include "Features/Calendar/Rooms/CalendarEventIndex.h"
#include "Models/CalendarEvent.h"

#include <QList>
#include <QObject>
#include <QTimeZone>

#include <functional>

class CalendarEventListModel;
class CalendarRangeDemand;
class LocalCalendarServiceOffline;
class PendingLocalEvents;

// The events one calendar view model shows: the loaded ones (as the session hands them over)
// followed by the local ones (as their file holds them), indexed by day and id for the views'
// queries, and as list models for QML. It tells each change through its signals, and counts
// the events waiting for an upload to Google.
//
// While a navigation is under way the per-day views hear of new events only once the date
// has changed, so that each day model is built once, from its new day and that day's events.
class CalendarShownEvents : public QObject
{
    Q_OBJECT

public:
    // What it reads; all are the view model's, and live as long.
    struct Context
    {
        // The span the views show, which the index covers.
        const CalendarRangeDemand *demand = nullptr;
        const PendingLocalEvents *localEvents = nullptr;
        // Keeps the count of offline events marked for migration.
        const LocalCalendarServiceOffline *offline = nullptr;
    };

    // Days are counted in zone.
    CalendarShownEvents(const QTimeZone &zone, Context context, QObject *parent = nullptr);

    const CalendarEventIndex &index() const { return m_index; }
    CalendarEventListModel *eventsModel() const { return m_eventsModel; }
    CalendarEventListModel *localEventsModel() const { return m_localEventsModel; }
    CalendarEventListModel *shownEventsModel() const { return m_shownEventsModel; }
    // The local events and the offline events marked for migration.
    int pendingUploadCount() const { return m_pendingUploadCount; }

    // The loaded events of the shown span, replacing those before.
    void setLoaded(QList<CalendarEvent> events);
    // Runs navigate, holding the views' notices of new events until it is done. markDaysChanged
    // inside it asks for a notice at the end even when no events changed meanwhile.
    void whileNavigating(const std::function<void()> &navigate);
    void markDaysChanged();

Q_SIGNALS:
    void eventsChanged();
    void localEventsChanged();
    // After every change of the loaded or the local events (held while navigating).
    void shownEventsChanged();
    void pendingUploadCountChanged();

private:
    void showLocalEvents();
    void coverShownSpan();

    Context m_context;
    CalendarEventIndex m_index;
    CalendarEventListModel *m_eventsModel = nullptr;
    CalendarEventListModel *m_localEventsModel = nullptr;
    CalendarEventListModel *m_shownEventsModel = nullptr;
    int m_pendingUploadCount = 0;
    bool m_holdingDayNotices = false;
    bool m_dayNoticePending = false;
};

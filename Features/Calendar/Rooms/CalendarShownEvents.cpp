#include "Features/Calendar/Rooms/CalendarShownEvents.h"

#include "Features/Calendar/Model/CalendarEventListModel.h"
#include "Features/Calendar/Rooms/CalendarRangeDemand.h"
#include "Features/Calendar/Rooms/PendingLocalEvents.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <utility>

CalendarShownEvents::CalendarShownEvents(const QTimeZone &zone, Context context, QObject *parent)
    : QObject(parent), m_context(context), m_index(zone)
{
    m_eventsModel = new CalendarEventListModel(this);
    m_localEventsModel = new CalendarEventListModel(this);
    m_shownEventsModel = new CalendarEventListModel(this);
    // Events made before the last quit and not synced since.
    showLocalEvents();
    connect(m_context.localEvents, &PendingLocalEvents::changed, this,
        &CalendarShownEvents::showLocalEvents);
}

void CalendarShownEvents::coverShownSpan()
{
    const CalendarRange span = m_context.demand->shownSpan();
    m_index.setSpan(span.start, span.end);
}

void CalendarShownEvents::setLoaded(QList<CalendarEvent> events)
{
    // The events shown before are let go once this change is on its way to the screen: freeing
    // a month of a large store takes about as long as reading it.
    QList<CalendarEvent> previous = m_index.loaded();
    QTimer::singleShot(0, this, [previous = std::move(previous)] { });
    coverShownSpan();
    m_index.setLoaded(std::move(events));
    m_eventsModel->setEvents(m_index.loaded());
    m_shownEventsModel->setEvents(m_index.shown());
    Q_EMIT eventsChanged();
    markDaysChanged();
}

void CalendarShownEvents::showLocalEvents()
{
    coverShownSpan();
    m_index.setLocal(m_context.localEvents->events());
    m_localEventsModel->setEvents(m_index.local());
    m_shownEventsModel->setEvents(m_index.shown());
    Q_EMIT localEventsChanged();
    markDaysChanged();
}

void CalendarShownEvents::markDaysChanged()
{
    if (m_holdingDayNotices) {
        m_dayNoticePending = true;
        return;
    }
    Q_EMIT shownEventsChanged();
    // The offline store keeps its own count: nothing is decoded or copied for it here.
    const int pending = int(m_index.local().size()
        + m_context.offline->storage().migrationCount().value_or(0));
    if (pending != m_pendingUploadCount) {
        m_pendingUploadCount = pending;
        Q_EMIT pendingUploadCountChanged();
    }
}

void CalendarShownEvents::whileNavigating(const std::function<void()> &navigate)
{
    {
        const QScopedValueRollback hold(m_holdingDayNotices, true);
        navigate();
    }
    if (std::exchange(m_dayNoticePending, false))
        markDaysChanged();
}

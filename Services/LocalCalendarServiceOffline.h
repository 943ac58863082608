#pragma once

#include "Models/Calendar.h"
#include "Models/CalendarEvent.h"

#include <QCoro/QCoroTask>
#include <QObject>

class LocalCalendarStorage;

// The calendar service of offline mode: the one offline calendar, and events stored in the
// offline store stamped as local events of that calendar that still need migration.
class LocalCalendarServiceOffline : public QObject
{
    Q_OBJECT

public:
    static QString calendarIdentifier() { return QStringLiteral("local-offline-calendar"); }

    static LocalCalendarServiceOffline &shared();

    explicit LocalCalendarServiceOffline(LocalCalendarStorage &storage, QObject *parent = nullptr);

    LocalCalendarStorage &storage() const { return m_storage; }

    // Built anew at each call.
    Calendar getLocalCalendar() const;
    // Stores a local copy of the event (replacing one with the same id) and returns it.
    QCoro::Task<CalendarEvent> createLocalEvent(CalendarEvent event);
    // Puts a deleted event back as it was (same id, flags and markers); false when the store
    // could not be written.
    QCoro::Task<bool> restoreLocalEvent(CalendarEvent event);
    // False when the event is not stored or the store could not be written.
    QCoro::Task<bool> updateLocalEvent(CalendarEvent event);
    QCoro::Task<bool> deleteLocalEvent(CalendarEvent event);
    // Stored events whose needsMigration is true, in stored order.
    QList<CalendarEvent> getEventsForMigration() const;

private:
    LocalCalendarStorage &m_storage;
};

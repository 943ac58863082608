#pragma once

#include "Models/CalendarEvent.h"
#include "Services/Persistence/OfflineStoreFile.h"
#include "Utilities/Date.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The offline event store: Documents/"localCalendarEvents.json" holds every event kept while
// signed out, Documents/"pendingMigrationEvents.json" those waiting to be copied to Google.
// Both are JSON arrays of CalendarEvent with ISO 8601 dates, rewritten whole on every change.
// Failures never reach callers as errors: each is one console line, and reads carry on with
// an empty list. Writes report whether they reached the disk.
class LocalCalendarStorage : public QObject
{
    Q_OBJECT

public:
    static constexpr double cacheValidityDuration = 60.0;
    static QString fileName() { return QStringLiteral("localCalendarEvents.json"); }
    static QString pendingMigrationFileName()
    {
        return QStringLiteral("pendingMigrationEvents.json");
    }

    // The store over the Documents folder; every owner in the process shares it.
    static LocalCalendarStorage &shared();

    explicit LocalCalendarStorage(const QString &directory, QObject *parent = nullptr);

    // From the cache while it is younger than 60 seconds.
    QList<CalendarEvent> loadLocalEvents();
    bool saveLocalEvents(const QList<CalendarEvent> &events);
    // Events whose start lies in [from, to], both ends included.
    QList<CalendarEvent> getLocalEvents(Date from, Date to);
    // Replaces the stored event with the same id in place, or appends.
    bool addLocalEvent(const CalendarEvent &event);
    // False when no event has that id (nothing is written) or the write failed.
    bool updateLocalEvent(const CalendarEvent &event);
    // Removes every event with that id; false when there was none or the write failed.
    bool removeLocalEvent(const QUuid &id);

    // How many stored events have needsMigration set, kept from the last read or write of the
    // store, so asking costs nothing; none before the store was first read.
    std::optional<qsizetype> migrationCount() const { return m_migrationCount; }

    // Copies every stored event (whatever its needsMigration) into the pending file.
    bool markEventsForMigration();
    QList<CalendarEvent> getEventsPendingMigration();
    // Removes these ids from both files; the next load reads the events file again.
    bool clearMigratedEvents(const QList<QUuid> &ids);

private:
    std::optional<QList<CalendarEvent>> readEvents(OfflineStoreFile &file, QString *error);
    bool writeEvents(OfflineStoreFile &file, const QList<CalendarEvent> &events, QString *error);
    void keep(const QList<CalendarEvent> &events);

    OfflineStoreFile m_eventsFile;
    OfflineStoreFile m_pendingFile;
    std::optional<QList<CalendarEvent>> m_eventsCache;
    std::optional<Date> m_cacheTimestamp;
    // The kept events' positions by start, and those of the repeating ones, made at the first
    // range read after each change: a month read walks the month, not the whole store.
    struct StartOrder
    {
        std::vector<std::pair<Date, qsizetype>> byStart;
        std::vector<qsizetype> repeating;
    };
    std::optional<StartOrder> m_startOrder;
    std::optional<qsizetype> m_migrationCount;
    // The missing file is reported once, not at every read that finds it still missing (the
    // screens ask for the offline events again and again).
    bool m_reportedMissingFile = false;
};

#pragma once

#include "Models/Calendar.h"
#include "Models/CalendarEvent.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class GoogleCalendarService;
class LocalCalendarStorage;

// Moves the offline store's pending-migration list into one Google calendar, one event at a
// time, and publishes how far it got. An event leaves the offline store the moment Google has
// accepted it, so a run that fails, is cancelled or dies half way never sends it twice; events
// Google refused go back into the offline store flagged for the next attempt.
class CalendarMigrationService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString migrationStatusDescription READ migrationStatusDescription NOTIFY
            migrationStatusChanged)
    Q_PROPERTY(double migrationProgress READ migrationProgress NOTIFY migrationProgressChanged)
    Q_PROPERTY(bool isMigrating READ isMigrating NOTIFY isMigratingChanged)

public:
    struct MigrationStatus
    {
        enum class Kind { idle, preparing, migrating, completed, failed };

        Kind kind = Kind::idle;
        int current = 0; // migrating
        int total = 0;
        int successCount = 0; // completed
        int failureCount = 0;
        QString error; // failed

        static MigrationStatus idle() { return {}; }
        static MigrationStatus preparing() { return {Kind::preparing, 0, 0, 0, 0, {}}; }
        static MigrationStatus migrating(int current, int total)
        {
            return {Kind::migrating, current, total, 0, 0, {}};
        }
        static MigrationStatus completed(int successCount, int failureCount)
        {
            return {Kind::completed, 0, 0, successCount, failureCount, {}};
        }
        static MigrationStatus failed(QString error)
        {
            return {Kind::failed, 0, 0, 0, 0, std::move(error)};
        }

        // The text of the calendar screen's progress view.
        QString description() const;
        bool operator==(const MigrationStatus &) const = default;
    };

    static constexpr int pauseBetweenEventsMilliseconds = 100;

    static CalendarMigrationService &shared();

    // Takes ownership of the Google client.
    CalendarMigrationService(LocalCalendarStorage &storage, GoogleCalendarService *googleService,
        QObject *parent = nullptr);

    const MigrationStatus &migrationStatus() const { return m_status; }
    QString migrationStatusDescription() const { return m_status.description(); }
    double migrationProgress() const { return m_progress; }
    bool isMigrating() const { return m_running; }

    // Runs one migration into that Google calendar and returns when it has ended. While one
    // runs, another call starts nothing and returns when the running one has ended.
    QCoro::Task<void> startMigration(QString targetCalendarId);
    // The same into the calendar chosen from the user's Google calendar list.
    QCoro::Task<void> startMigration();
    // The running migration stops before its next event.
    void cancelMigration();

    // The primary Google calendar, else the first one the user can write to.
    static std::optional<QString> migrationTargetCalendarId(const QList<Calendar> &calendars);
    // The copy sent to Google: the offline event without its local bookkeeping.
    static CalendarEvent createGoogleEvent(const CalendarEvent &event);

Q_SIGNALS:
    void migrationStatusChanged();
    void migrationProgressChanged();
    void isMigratingChanged();
    void migrationFinished();

private:
    QCoro::Task<void> performMigration(QString targetCalendarId);
    void storeFailedMigrations(const QList<CalendarEvent> &events);
    void setStatus(MigrationStatus status);
    void setProgress(double progress);

    MigrationStatus m_status;
    double m_progress = 0.0;
    bool m_running = false;
    bool m_cancelRequested = false;
    LocalCalendarStorage &m_storage;
    GoogleCalendarService *m_googleService = nullptr;
};

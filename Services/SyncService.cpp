/*
 * Runs the sync steps one after another as coroutines and keeps the outcome for a status line.
 * startFullSync checks for a signed-in user, then awaits the email, calendar and notes steps; a
 * step reports trouble by throwing SyncError, which skips the later steps and ends up in the
 * stored failure. The email and calendar steps count what they fetch and print the count, keeping
 * none of the items. Calendar access comes through a replaceable fetcher function, which has to be
 * set before a sync can get past that step.
 */
#include "Services/SyncService.h"

#include "Services/CalendarError.h"
#include "Services/CalendarService.h"
#include "Services/GmailError.h"
#include "Services/GmailService.h"
#include "Services/GoogleAuthManager.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"

#include <cmath>

SyncService::SyncService(QObject *parent)
    : SyncService(&GoogleAuthManager::shared(), GmailService::defaultBaseURL(), parent)
{ }

SyncService::SyncService(
    GoogleAuthManager *authManager, const QString &gmailBaseURL, QObject *parent)
    : QObject(parent), m_gmailService(std::make_unique<GmailService>(authManager, gmailBaseURL)),
      m_authManager(authManager)
{ }

// Defined here because the header just forward-declares GmailService, and destroying the
// unique_ptr needs the complete type.
SyncService::~SyncService() = default;

namespace {

QCoro::Task<qsizetype> countSystemEvents(QPointer<CalendarService> service, Date from, Date to)
{
    // The service may have been destroyed between building the fetcher and this call; that is
    // reported as refused access, not as zero events.
    if (!service)
        throw CalendarError::accessDenied();
    auto fetch = service->getEventsForDateRange(from, to);
    const QList<CalendarEvent> events = co_await std::move(fetch);
    co_return events.size();
}

} // namespace

SyncService::CalendarEventsFetcher SyncService::systemCalendarFetcher(CalendarService *service)
{
    // The lambda holds a QPointer copy, so the fetcher may outlive the service without keeping a
    // dangling pointer.
    QPointer<CalendarService> guarded(service);
    return [guarded](Date from, Date to) { return countSystemEvents(guarded, from, to); };
}

void SyncService::setSyncing(bool syncing)
{
    if (m_isSyncing == syncing)
        return;
    m_isSyncing = syncing;
    Q_EMIT isSyncingChanged();
}

// Leaving out the failure clears the one from an earlier run. Unlike setSyncing, this signals even
// when the status is unchanged, since the failure may differ.
void SyncService::setStatus(SyncStatus status, std::optional<SyncError> failure)
{
    m_syncStatus = status;
    m_failure = std::move(failure);
    Q_EMIT syncStatusChanged();
}

QCoro::Task<void> SyncService::startFullSync()
{
    // The service can be destroyed while a step is suspended. The QPointer lives in the coroutine
    // frame and turns null then, so it must be checked after each await before a member is
    // touched.
    QPointer<SyncService> self(this);
    setSyncing(true);
    setStatus(SyncStatus::syncing);
    std::optional<SyncError> failure;
    try {
        if (!m_authManager || !m_authManager->user())
            throw SyncError(SyncError::Kind::notAuthenticated);
        co_await syncEmails();
        if (!self)
            co_return;
        co_await syncCalendar();
        if (!self)
            co_return;
        co_await syncNotes();
    } catch (const SyncError &error) {
        failure = error;
    }
    if (!self)
        co_return;
    if (failure) {
        setStatus(SyncStatus::failed, failure);
        Console::print(QStringLiteral("Sync failed: ") + failure->localizedDescription());
    } else {
        // The date is set before the status, so a slot on syncStatusChanged that asks for the
        // status text already finds the new date. A failed run leaves the date of the last
        // completed one in place.
        m_lastSyncDate = Clock::now();
        Q_EMIT lastSyncDateChanged();
        setStatus(SyncStatus::completed);
    }
    setSyncing(false);
}

// Turns a GmailError into the SyncError that startFullSync understands; the fuller debug
// description goes to the console alone.
QCoro::Task<void> SyncService::syncEmails()
{
    std::optional<GmailError> failure;
    qsizetype count = 0;
    try {
        co_await m_gmailService->authenticate();
        const std::optional<QString> noQuery;
        const QList<EmailThread> threads = co_await m_gmailService->fetchMessages(noQuery, 50);
        count = threads.size();
    } catch (const GmailError &error) {
        failure = error;
    }
    if (failure) {
        Console::print(QStringLiteral("Email sync failed: ") + failure->debugDescription());
        // Only a missing sign-in is an access problem; a failed request is reported as such.
        if (failure->kind() == GmailError::Kind::notAuthenticated)
            throw SyncError(SyncError::Kind::gmailAccessDenied);
        throw SyncError(SyncError::Kind::networkError, failure->localizedDescription());
    }
    Console::print(QStringLiteral("Synced %1 email threads").arg(count));
}

std::pair<Date, Date> SyncService::calendarWindow(Date now)
{
    // Months are added in local time, so the wall-clock time is kept, and Qt clamps the day to the
    // month's length: from 31 March the window runs from the end of February to 30 April. An
    // invalid result falls back to now.
    const QDateTime local = now.toDateTime().toLocalTime();
    const QDateTime start = local.addMonths(-1);
    const QDateTime end = local.addMonths(1);
    return {start.isValid() ? Date::fromDateTime(start) : now,
        end.isValid() ? Date::fromDateTime(end) : now};
}

QCoro::Task<void> SyncService::syncCalendar()
{
    const auto [from, to] = calendarWindow(Clock::now());
    // An empty std::function would throw when called, so an unset fetcher is caught first and
    // reported as denied access.
    if (!m_calendarFetcher) {
        Console::print(QStringLiteral("Calendar sync failed: no system calendar service"));
        throw SyncError(SyncError::Kind::calendarAccessDenied);
    }
    qsizetype count = 0;
    std::optional<QString> failure;
    try {
        count = co_await m_calendarFetcher(from, to);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        Console::print(QStringLiteral("Calendar sync failed: ") + *failure);
        throw SyncError(SyncError::Kind::calendarAccessDenied);
    }
    Console::print(QStringLiteral("Synced %1 calendar events").arg(count));
}

QCoro::Task<void> SyncService::syncNotes()
{
    Console::print(QStringLiteral("Notes sync completed"));
    co_return;
}

QCoro::Task<void> SyncService::forceSyncEmails()
{
    co_return;
}

QCoro::Task<void> SyncService::forceSyncCalendar()
{
    co_return;
}

void SyncService::scheduleBackgroundSync()
{ }

void SyncService::cancelSync()
{ }

double SyncService::getSyncProgress() const
{
    return 0.0;
}

QCoro::Task<void> SyncService::resolveConflicts()
{
    co_return;
}

QString SyncService::relativeDescription(Date date, Date now)
{
    const double delta = date.timeIntervalSince(now);
    const double magnitude = std::abs(delta);
    struct Unit
    {
        double seconds;
        const char *name;
    };
    // Ordered from largest to smallest, so the first unit that fits is the largest one. Months and
    // years are fixed lengths of 30 and 365 days.
    static constexpr Unit units[]
        = {{365 * 86400.0, "year"}, {30 * 86400.0, "month"}, {7 * 86400.0, "week"},
            {86400.0, "day"}, {3600.0, "hour"}, {60.0, "minute"}, {1.0, "second"}};
    // Seconds are the fallback when less than one second lies between the dates, which gives "0
    // seconds ago".
    Unit chosen = units[6];
    for (const Unit &unit : units) {
        if (magnitude >= unit.seconds) {
            chosen = unit;
            break;
        }
    }
    // Rounds down: 5400 seconds before now picks the hour, 5400 / 3600 = 1.5 becomes 1, and the
    // result is "1 hour ago". A date 7200 seconds ahead gives "in 2 hours".
    const qint64 count = qint64(std::floor(magnitude / chosen.seconds));
    const QString phrase = QStringLiteral("%1 %2%3")
                               .arg(count)
                               .arg(QLatin1String(chosen.name))
                               .arg(count == 1 ? QString() : QStringLiteral("s"));
    return delta > 0 ? QStringLiteral("in ") + phrase : phrase + QStringLiteral(" ago");
}

// The relative time is worked out at the moment of the call, so a displayed text ages until it is
// asked for again.
QString SyncService::getLastSyncStatus() const
{
    switch (m_syncStatus) {
    case SyncStatus::idle: return QStringLiteral("Ready to sync");
    case SyncStatus::syncing: return QStringLiteral("Syncing...");
    case SyncStatus::completed:
        if (m_lastSyncDate)
            return QStringLiteral("Last synced ")
                + relativeDescription(*m_lastSyncDate, Clock::now());
        return QStringLiteral("Sync completed");
    case SyncStatus::cancelled: return QStringLiteral("Sync cancelled");
    case SyncStatus::failed:
        return QStringLiteral("Sync failed: ")
            + (m_failure ? m_failure->localizedDescription() : QString());
    }
    return {};
}

/*
 * Carries a store's update or deletion from the running task to its end. The task is awaited, a
 * throw becomes a failed signal and a failure result, and only a change that was really written
 * runs the caller's reload. Both coroutines use the object after the first wait only once they
 * have seen that it still exists.
 */
#include "Features/Calendar/Rooms/CalendarBackend.h"

#include "Features/Calendar/Model/CalendarMessages.h"
#include "Services/RecurringEventOccurrences.h"
#include "Utilities/Console.h"

#include <QPointer>

using namespace CalendarMessages;

// Nothing comes back both for an event that belongs to no series and for one whose series is not
// among the stored events.
std::optional<CalendarEvent> CalendarBackend::seriesAmong(
    const QList<CalendarEvent> &stored, const CalendarEvent &occurrence)
{
    const std::optional<QUuid> seriesId = RecurringEventOccurrences::seriesIdOf(occurrence);
    if (!seriesId)
        return std::nullopt;
    for (const CalendarEvent &series : stored) {
        if (series.id == *seriesId)
            return series;
    }
    return std::nullopt;
}

// The report is taken by reference and read after the wait, so the caller keeps it alive until
// this task is done.
QCoro::Task<CalendarBackend::Update> CalendarBackend::finishUpdate(
    QCoro::Task<bool> update, const EventUpdateReport &report, Reload reload)
{
    QPointer<CalendarBackend> self(this);
    bool updated = false;
    try {
        updated = co_await std::move(update);
    } catch (const std::exception &error) {
        if (self)
            Q_EMIT failed(QStringLiteral("Failed to update event: ") + describe(error));
        co_return Update::failed;
    }
    // A plain false result ends as failed without a signal; only a throw is reported here.
    if (!self || !updated)
        co_return Update::failed;
    if (report.notApplied)
        Q_EMIT failed(notAppliedMessage(report.notApplied));
    // Nothing of the user's was written (it already held, or was changed there meanwhile):
    // nothing to show again and nothing to undo.
    if (!report.applied)
        co_return Update::unchanged;
    auto reloading = reload();
    co_await std::move(reloading);
    co_return Update::written;
}

QCoro::Task<bool> CalendarBackend::finishRemoval(
    QCoro::Task<bool> deletion, QString doneLine, Reload reload)
{
    QPointer<CalendarBackend> self(this);
    bool deleted = false;
    try {
        deleted = co_await std::move(deletion);
    } catch (const std::exception &error) {
        if (self) {
            Q_EMIT failed(QStringLiteral("Failed to delete event: ") + describe(error));
            Console::print(QStringLiteral("❌ Delete event error: ") + describe(error));
        }
        co_return false;
    }
    if (!self || !deleted)
        co_return false;
    Console::print(doneLine);
    auto reloading = reload();
    co_await std::move(reloading);
    co_return true;
}

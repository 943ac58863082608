/*
 * Loads the events of a range from the chosen Google and system calendars and gathers them, with
 * any failures, in one Outcome. A calendar that fails does not stop the others: its id and message
 * are recorded, and eventsToShow later fills its place with the events already on screen. When a
 * needed service disappears during the wait, the outcome is marked abandoned and returned without
 * events or messages. The offline store is read separately and without waiting.
 */
#include "Features/Calendar/Rooms/CalendarRangeLoader.h"

#include "Features/Calendar/Model/CalendarMessages.h"
#include "Services/CalendarService.h"
#include "Services/GoogleAuthManager.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"

#include <QStringList>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

using namespace CalendarMessages;

namespace {

QList<CalendarEvent> sortedByStart(QList<CalendarEvent> events)
{
    const auto earlier = [](const CalendarEvent &a, const CalendarEvent &b) {
        return a.startTime < b.startTime;
    };
    if (std::is_sorted(events.cbegin(), events.cend(), earlier))
        return events;
    // The positions are sorted, not the events: an event is large to move about.
    std::vector<qsizetype> order(std::size_t(events.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&all = std::as_const(events)](qsizetype a,
                                                     qsizetype b) {
        return all[a].startTime < all[b].startTime;
    });
    QList<CalendarEvent> sorted;
    sorted.reserve(events.size());
    // Each position occurs once in order, so no event is taken after it was moved out.
    for (const qsizetype at : order)
        sorted.append(std::move(events[at]));
    return sorted;
}

} // namespace

CalendarRangeLoader::CalendarRangeLoader(GoogleCalendarService *google, CalendarService *system,
    LocalCalendarServiceOffline *offline, const GoogleAuthManager *auth)
    : m_google(google), m_system(system), m_offline(offline), m_auth(auth)
{ }

QList<CalendarEvent> CalendarRangeLoader::Outcome::eventsToShow(
    const QList<CalendarEvent> &shown) const
{
    // A complete load replaces what was shown. Otherwise, if calendar A answered and B failed, the
    // result is A's new events plus the shown events of B, sorted together. When the primary
    // calendar failed, nothing was fetched and everything shown is kept.
    if (complete)
        return events;
    QList<CalendarEvent> kept = events;
    for (const CalendarEvent &event : shown) {
        if (primaryFailed || (event.calendarId && failedCalendars.contains(*event.calendarId)))
            kept.append(event);
    }
    return sortedByStart(kept);
}

QList<CalendarEvent> CalendarRangeLoader::loadOffline(Date from, Date to) const
{
    if (!m_offline)
        return {};
    return sortedByStart(m_offline->storage().getLocalEvents(from, to));
}

QCoro::Task<CalendarRangeLoader::Outcome> CalendarRangeLoader::load(
    QList<Calendar> calendars, QString primaryGoogleCalendar, Date from, Date to) const
{
    // Copied: the loader may be gone by the time an answer comes back.
    const QPointer<GoogleCalendarService> google = m_google;
    const QPointer<CalendarService> system = m_system;
    const QPointer<const GoogleAuthManager> auth = m_auth;

    Outcome outcome;
    QList<CalendarEvent> fetched;
    QStringList failures;
    std::optional<QString> firstError;
    bool transportOnly = true;
    std::optional<QList<CalendarEvent>> systemEvents;

    // Both load paths report through this, so the completeness flag, the message list and the
    // first error stay in step. A denied access is worded as a request to sign in only when there
    // is no access token; with a token the error itself is described.
    const auto recordFailure = [&](const QString &name, const std::exception &error) {
        outcome.complete = false;
        const QString description = isAccessDenied(error) && !(auth && auth->accessToken())
            ? QStringLiteral("Please sign in to Google to access your calendar events")
            : describe(error);
        if (isCalendarError(error))
            transportOnly = false;
        failures.append(name.isEmpty() ? description : name + QStringLiteral(": ") + description);
        if (!firstError)
            firstError = description;
    };

    // With no calendars chosen, the primary Google calendar is asked alone, and both loops below
    // have nothing to do.
    if (calendars.isEmpty()) {
        try {
            if (!google) {
                outcome.abandoned = true;
                co_return outcome;
            }
            auto fetch = google->fetchEvents(primaryGoogleCalendar, from, to);
            QList<CalendarEvent> primary = co_await std::move(fetch);
            fetched.append(primary);
        } catch (const std::exception &error) {
            outcome.primaryFailed = true;
            recordFailure(QString(), error);
        }
    }
    // Every Google calendar is asked at once, so one slow calendar does not hold up the others;
    // the answers are taken in the calendars' order.
    std::vector<std::optional<QCoro::Task<QList<CalendarEvent>>>> googleFetches(
        std::size_t(calendars.size()));
    for (qsizetype index = 0; google && index < calendars.size(); ++index) {
        if (calendars[index].googleCalendarId)
            googleFetches[std::size_t(index)].emplace(
                google->fetchEvents(*calendars[index].googleCalendarId, from, to));
    }
    for (qsizetype index = 0; index < calendars.size(); ++index) {
        const Calendar &calendar = calendars[index];
        // Checked on every round, as a service may have gone while the previous answer was
        // awaited.
        if (!google || !system) {
            outcome.abandoned = true;
            co_return outcome;
        }
        try {
            if (std::optional<QCoro::Task<QList<CalendarEvent>>> &fetch
                = googleFetches[std::size_t(index)]) {
                QList<CalendarEvent> list = co_await std::move(*fetch);
                fetched.append(list);
                continue;
            }
            // One store query serves every chosen system calendar of this load.
            if (!systemEvents) {
                auto fetch = system->getEventsForDateRange(from, to);
                QList<CalendarEvent> list = co_await std::move(fetch);
                // Set only once the query succeeded: after a failure the next system calendar asks
                // again, and each one that fails is recorded under its own id.
                systemEvents = std::move(list);
            }
            for (const CalendarEvent &event : std::as_const(*systemEvents)) {
                if (event.calendarId == calendar.id)
                    fetched.append(event);
            }
        } catch (const std::exception &error) {
            outcome.failedCalendars.insert(calendar.id);
            recordFailure(calendar.name, error);
        }
    }
    // The check in the loop comes before each wait, so the last wait, or the one for the primary
    // calendar, still needs its own.
    if (!google || !system) {
        outcome.abandoned = true;
        co_return outcome;
    }

    outcome.events = sortedByStart(fetched);
    if (outcome.complete)
        co_return outcome;
    // A lone failure with at most one calendar is told without the calendar's name. Otherwise 3
    // failures of 3 calendars read as none loaded, and 1 of 3 as some not loaded, each with all
    // the messages joined.
    if (failures.size() == 1 && calendars.size() <= 1) {
        outcome.errorMessage = transportOnly
            ? QStringLiteral("Failed to load events: ") + *firstError
            : *firstError;
    } else if (failures.size() == calendars.size()) {
        outcome.errorMessage = QStringLiteral("No calendar could be loaded: ")
            + failures.join(QStringLiteral("; "));
    } else {
        outcome.errorMessage = QStringLiteral("Some calendars could not be loaded: ")
            + failures.join(QStringLiteral("; "));
    }
    // One calendar error among the failures is enough to put the full message in the status;
    // without any, the first description stands alone.
    outcome.statusMessage = transportOnly ? *firstError : outcome.errorMessage;
    co_return outcome;
}

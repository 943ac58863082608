#include "Features/Calendar/CalendarBackend.h"

#include "Features/Calendar/CalendarMessages.h"
#include "Services/RecurringEventOccurrences.h"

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

CalendarBackend::Update CalendarBackend::reported(bool updated, const EventUpdateReport &report)
{
    if (!updated)
        return Update::failed;
    if (report.notApplied)
        Q_EMIT failed(CalendarMessages::notAppliedMessage(report.notApplied));
    // Nothing of the user's was written (it already held, or was changed there meanwhile):
    // nothing to show again and nothing to undo.
    return report.applied ? Update::written : Update::unchanged;
}

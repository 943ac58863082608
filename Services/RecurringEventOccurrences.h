#pragma once

#include "Models/CalendarEvent.h"
#include "Utilities/Date.h"

#include <QList>
#include <QUuid>

#include <optional>

// The occurrences of repeating events kept on this machine (offline events and local events
// not yet synced), expanded by the system calendar store's own code. Each occurrence is a copy
// of its series with its own times; the first keeps the series' identity, every later one has
// an identity of its own (the same for the same occurrence at every expansion) and the
// series' identifier in recurringEventId. The record holds one rule, so a change made from an
// occurrence is a change of its series.
class RecurringEventOccurrences
{
public:
    RecurringEventOccurrences() = delete;

    // A rule the store's expansion reads.
    static bool isRepeating(const CalendarEvent &event);
    // The occurrences that overlap [from, to), by start.
    static QList<CalendarEvent> occurrences(const CalendarEvent &series, Date from, Date to);
    // Every repeating event replaced by its occurrences in [from, to); the others as they are.
    static QList<CalendarEvent> expanded(const QList<CalendarEvent> &events, Date from, Date to);
    // The same for the same occurrence however the series moves: derived from how far it
    // lies from the series' start.
    static QUuid occurrenceId(const QUuid &seriesId, double secondsFromSeriesStart);
    // The series an occurrence was expanded from, by its recurringEventId.
    static std::optional<QUuid> seriesIdOf(const CalendarEvent &occurrence);
    // The series changed as the occurrence was: its texts, colour, rule and marks, and its
    // times moved by as much as the occurrence moved.
    static CalendarEvent appliedToSeries(CalendarEvent series, const CalendarEvent &occurrence);
};

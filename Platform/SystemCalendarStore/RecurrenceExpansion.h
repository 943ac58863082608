#pragma once

#include "Platform/SystemCalendarStore/CachedFile.h"

#include <QElapsedTimer>

#include <optional>
#include <utility>
#include <vector>

// Recurrence expansion of the system calendar store: the occurrences of a series in a range,
// with its exceptions, extra dates and changed occurrences, within a bounded amount of work.
namespace ics {

using Found = std::vector<std::pair<qint64, SystemEvent>>; // by start, for sorting

// The work one query may do: a series that repeats every minute, or a rule libical expands
// slowly, must not keep a query (and the window waiting for it) busy or fill the memory.
class ExpansionBudget
{
public:
    static constexpr int kOccurrencesPerSeries = 5000; // shown per series and query
    static constexpr qint64 kOccurrencesPerQuery = 50000;
    static constexpr qint64 kSteps = 20000000; // iterator steps per query
    static constexpr qint64 kNanoseconds = 2000000000; // 2 s of expansion per query

    ExpansionBudget() { m_clock.start(); }
    // One iterator step; false once the query has spent its work.
    bool step();
    bool steps(qint64 count);
    bool occurrence();
    bool exhausted() const { return m_exhausted; }

private:
    QElapsedTimer m_clock;
    qint64 m_steps = 0;
    qint64 m_occurrences = 0;
    bool m_exhausted = false;
};

// A rule whose parts name days or times that do not exist (BYDAY=-9SU, BYMONTH=2 with
// BYMONTHDAY=30): libical would search for years before giving up.
bool canNeverMatch(const icalrecurrencetype &rule);
// The first start the rule itself gives (DTSTART when the rule agrees with it).
std::optional<icaltimetype> firstRuleStart(const CachedSeries &series, qint64 &libicalNs);
bool isExcluded(const CachedSeries &series, const QDateTime &occurrence);
// Where an occurrence that starts at `start` (startDate in the series' zone) ends.
QDateTime occurrenceEnd(
    const DecodedEvent &series, const icaltimetype &start, const QDateTime &startDate);
void expand(const CachedSeries &series, const QDateTime &from, const QDateTime &to, qint64 fromMs,
    qint64 toMs, Found &out, ExpansionBudget &budget, qint64 &libicalNs);

} // namespace ics

#pragma once

#include <libical/ical.h>

#include <QDateTime>

#include <optional>
#include <vector>

namespace ics {

// The starts of an HOURLY, MINUTELY or SECONDLY rule in naive wall-clock time (the fields as
// if they were UTC), found without libical's iterator: that one loses the interval when it is
// moved to a later start, and steps second by second through a rule narrowed by BYMONTH to
// BYSECOND. Here days that cannot match are skipped whole, and the range is reached in whole
// intervals from DTSTART.
class SubDailyRecurrence
{
public:
    // True for the rules this expands: sub-daily, without BYSETPOS, BYWEEKNO, RSCALE or an
    // ordinal BYDAY (which the standard does not allow at these frequencies).
    static bool handles(const icalrecurrencetype &rule);

    // `countLimit` is the number of starts the rule itself may give (0: no COUNT); with a
    // count the starts are counted from DTSTART, else the first one looked at is at `from`.
    // Nothing after `latest` is looked at.
    SubDailyRecurrence(const icalrecurrencetype &rule, const icaltimetype &dtstart,
        const QDateTime &from, const QDateTime &latest, int countLimit);

    // The next start at or after `from`; nothing once the rule or `latest` ends it. `steps`
    // grows with the candidates looked at.
    std::optional<QDateTime> next(qint64 &steps);

private:
    bool dayMatches(const QDate &day) const;
    bool onGrid(qint64 seconds) const;

    icalrecurrencetype m_rule;
    qint64 m_start = 0; // DTSTART, seconds of naive time
    qint64 m_gridOrigin = 0; // DTSTART floored to the frequency's unit
    qint64 m_unit = 1;
    qint64 m_step = 1; // seconds between periods
    qint64 m_from = 0;
    qint64 m_latest = 0;
    qint64 m_until = 0;
    bool m_hasUntil = false;
    int m_countLimit = 0;
    int m_counted = 0;
    std::vector<int> m_hours;
    std::vector<int> m_minutes;
    std::vector<int> m_seconds;
    QDate m_day;
    size_t m_hour = 0;
    size_t m_minute = 0;
    size_t m_second = 0;
    bool m_done = false;
};

} // namespace ics

/*
 * Expands a rule by walking days and, inside each day, the sorted candidate hours, minutes and
 * seconds. The constructor turns the rule into candidate lists, a grid and a range, all in seconds
 * of naive time. After that next() is a resumable cursor over m_day, m_hour, m_minute and
 * m_second, giving one start per call. dayMatches() drops whole days, and onGrid() drops times
 * that are not a whole number of intervals from DTSTART. handles() has to accept the rule first,
 * because the arithmetic here relies on an interval of at least 1.
 */
#include "Platform/SystemCalendarStore/SubDailyRecurrence.h"

#include "Platform/SystemCalendarStore/IcsTimeZones.h"

#include <algorithm>

namespace ics {

namespace {

constexpr short kEnd = ICAL_RECURRENCE_ARRAY_MAX;

// libical marks the end of a BY array with this sentinel; the bound N covers an array filled to
// its last slot.
template<size_t N>
std::vector<int> values(const short (&array)[N])
{
    std::vector<int> result;
    for (size_t i = 0; i < N && array[i] != kEnd; ++i)
        result.push_back(array[i]);
    return result;
}

template<size_t N>
bool isSet(const short (&array)[N])
{
    return array[0] != kEnd;
}

// The values of a BY part within [0, size), or every value, or the one DTSTART has.
std::vector<int> candidates(std::vector<int> given, int size, std::optional<int> only)
{
    std::erase_if(given, [size](int value) { return value < 0 || value >= size; });
    if (given.empty() && only)
        given.push_back(*only);
    if (given.empty()) {
        for (int value = 0; value < size; ++value)
            given.push_back(value);
    }
    // next() stops at the first candidate past the range, so the values must ascend. A duplicate
    // would give the same start twice and use up COUNT twice.
    std::sort(given.begin(), given.end());
    given.erase(std::unique(given.begin(), given.end()), given.end());
    return given;
}

qint64 secondsOf(const QDateTime &naiveTime)
{
    return naiveTime.toSecsSinceEpoch();
}

} // namespace

bool SubDailyRecurrence::handles(const icalrecurrencetype &rule)
{
    if (rule.freq != ICAL_HOURLY_RECURRENCE && rule.freq != ICAL_MINUTELY_RECURRENCE
        && rule.freq != ICAL_SECONDLY_RECURRENCE)
        return false;
    if (isSet(rule.by_set_pos) || isSet(rule.by_week_no) || rule.rscale)
        return false;
    for (size_t i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != kEnd; ++i) {
        if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
            return false;
    }
    // onGrid() takes a remainder by the step, so an interval of 0 would divide by zero.
    return rule.interval >= 1;
}

SubDailyRecurrence::SubDailyRecurrence(const icalrecurrencetype &rule,
    const icaltimetype &dtstart, const QDateTime &from, const QDateTime &latest, int countLimit)
    : m_rule(rule), m_countLimit(countLimit)
{
    const QDateTime start = naive(dtstart);
    m_start = secondsOf(start);
    const bool hourly = rule.freq == ICAL_HOURLY_RECURRENCE;
    const bool minutely = rule.freq == ICAL_MINUTELY_RECURRENCE;
    m_unit = hourly ? 3600 : minutely ? 60 : 1;
    m_step = m_unit * rule.interval;
    // The double remainder floors correctly before 1970 too: with hours, a start of -1800 has the
    // remainder 1800 and the origin -3600, not 0.
    m_gridOrigin = m_start - (((m_start % m_unit) + m_unit) % m_unit);
    m_hours = candidates(values(rule.by_hour), 24, std::nullopt);
    // Units finer than the frequency default to DTSTART's value. From 09:30:15 an hourly rule
    // keeps minute 30 and second 15, while a minutely rule tries every minute and keeps only
    // second 15.
    m_minutes = candidates(values(rule.by_minute), 60,
        hourly ? std::optional<int>(dtstart.minute) : std::nullopt);
    m_seconds = candidates(values(rule.by_second), 60,
        hourly || minutely ? std::optional<int>(dtstart.second) : std::nullopt);
    if (!icaltime_is_null_time(rule.until)) {
        m_hasUntil = true;
        m_until = secondsOf(naive(rule.until));
    }
    // With a count every start from DTSTART counts; without one the range is reached directly.
    m_from = countLimit > 0 ? m_start : std::max(m_start, secondsOf(from));
    m_latest = secondsOf(latest);
    // UNTIL is inclusive, since next() refuses only candidates greater than m_latest.
    if (m_hasUntil)
        m_latest = std::min(m_latest, m_until);
    // The walk begins at midnight of this day; next() drops the candidates that lie before m_from.
    m_day = QDateTime::fromSecsSinceEpoch(m_from, Qt::UTC).date();
    m_done = m_from > m_latest;
}

// Every BY part that is present must match, and one matching value is enough within a part. An
// absent part restricts nothing.
bool SubDailyRecurrence::dayMatches(const QDate &day) const
{
    if (isSet(m_rule.by_month)) {
        bool found = false;
        for (size_t i = 0; i < ICAL_BY_MONTH_SIZE && m_rule.by_month[i] != kEnd && !found; ++i)
            found = icalrecurrencetype_month_month(m_rule.by_month[i]) == day.month();
        if (!found)
            return false;
    }
    if (isSet(m_rule.by_month_day)) {
        bool found = false;
        for (size_t i = 0; i < ICAL_BY_MONTHDAY_SIZE && m_rule.by_month_day[i] != kEnd && !found;
             ++i) {
            const int value = m_rule.by_month_day[i];
            // Negative values count back from the month's end: -1 in a 30-day month gives 30 + 1 -
            // 1 = 30.
            found = value == day.day() || (value < 0 && day.daysInMonth() + 1 + value == day.day());
        }
        if (!found)
            return false;
    }
    if (isSet(m_rule.by_year_day)) {
        bool found = false;
        for (size_t i = 0; i < ICAL_BY_YEARDAY_SIZE && m_rule.by_year_day[i] != kEnd && !found;
             ++i) {
            const int value = m_rule.by_year_day[i];
            found = value == day.dayOfYear()
                || (value < 0 && day.daysInYear() + 1 + value == day.dayOfYear());
        }
        if (!found)
            return false;
    }
    if (isSet(m_rule.by_day)) {
        // libical counts Sunday as 1, Qt Monday as 1 and Sunday as 7.
        const int weekday = day.dayOfWeek() % 7 + 1;
        // Sunday becomes 7 % 7 + 1 = 1 and Monday 1 % 7 + 1 = 2.
        bool found = false;
        for (size_t i = 0; i < ICAL_BY_DAY_SIZE && m_rule.by_day[i] != kEnd && !found; ++i)
            found = int(icalrecurrencetype_day_day_of_week(m_rule.by_day[i])) == weekday;
        if (!found)
            return false;
    }
    return true;
}

// Compares whole periods, so minutes and seconds inside the period play no part. With INTERVAL=3
// from 09:30 the origin is 09:00 and the step 10800: 12:30 floors to 12:00, remainder 0, and is
// kept; 13:30 gives 14400 % 10800 = 3600 and is not.
bool SubDailyRecurrence::onGrid(qint64 seconds) const
{
    const qint64 period = seconds - (((seconds % m_unit) + m_unit) % m_unit);
    return period >= m_gridOrigin && (period - m_gridOrigin) % m_step == 0;
}

std::optional<QDateTime> SubDailyRecurrence::next(qint64 &steps)
{
    while (!m_done) {
        const qint64 dayStart = QDateTime(m_day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        // Checked before the day filter, so a rule that matches no day at all, such as 30
        // February, still ends.
        if (dayStart > m_latest) {
            m_done = true;
            break;
        }
        // Only a day not yet begun is tested. A cursor resumed in mid-day is on a day that already
        // passed.
        if (m_hour == 0 && m_minute == 0 && m_second == 0 && !dayMatches(m_day)) {
            ++steps;
            m_day = m_day.addDays(1);
            continue;
        }
        while (m_hour < m_hours.size()) {
            const qint64 candidate = dayStart + m_hours[m_hour] * 3600 + m_minutes[m_minute] * 60
                + m_seconds[m_second];
            // Advances like an odometer before the candidate is judged, so both the `continue` and
            // the return below leave the cursor on the next one.
            if (++m_second == m_seconds.size()) {
                m_second = 0;
                if (++m_minute == m_minutes.size()) {
                    m_minute = 0;
                    ++m_hour;
                }
            }
            ++steps;
            if (candidate > m_latest) {
                m_done = true;
                return std::nullopt;
            }
            if (candidate < m_from || !onGrid(candidate))
                continue;
            // The limit is noticed one start late: with a count of 3, the fourth matching
            // candidate ends the walk.
            if (m_countLimit > 0 && m_counted >= m_countLimit) {
                m_done = true;
                return std::nullopt;
            }
            ++m_counted;
            return QDateTime::fromSecsSinceEpoch(candidate, Qt::UTC);
        }
        // Minute and second have already wrapped to 0 by the time the hours run out.
        m_hour = 0;
        m_day = m_day.addDays(1);
    }
    return std::nullopt;
}

} // namespace ics

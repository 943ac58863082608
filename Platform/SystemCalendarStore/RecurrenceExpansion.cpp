/*
 * Lists the occurrences of a cached series that overlap a range. expand first drops a series whose
 * bounds miss the range, then takes starts from RuleStarts, turns them from naive wall-clock
 * fields into instants, gives each an end through occurrenceEnd and filters out excluded, replaced
 * and repeated ones. Extra dates go through the same filter, and changed occurrences are added
 * last. One ExpansionBudget can be shared by several calls; once it is exhausted it stays so, and
 * later rules stop at their first step.
 */
#include "Platform/SystemCalendarStore/RecurrenceExpansion.h"

#include "Platform/SystemCalendarStore/IcsTimeZones.h"
#include "Platform/SystemCalendarStore/SubDailyRecurrence.h"

#include <QSet>

namespace ics {

namespace {

// A rule such as FREQ=SECONDLY with COUNT is iterated from DTSTART; this bounds one series.
// Work for one series; sub-daily rules count every candidate time they look at.
constexpr qint64 kMaxLibicalStepsPerSeries = 100000;
constexpr qint64 kMaxCandidatesPerSeries = 4000000;

} // namespace

bool ExpansionBudget::step()
{
    ++m_steps;
    // The clock is read on every 1024th step only, as reading it each time would cost more than
    // the count itself.
    if (m_steps > kSteps || ((m_steps & 1023) == 0 && m_clock.nsecsElapsed() > kNanoseconds))
        m_exhausted = true;
    return !m_exhausted;
}

bool ExpansionBudget::steps(qint64 count)
{
    m_steps += count;
    // A bulk count can jump over the multiples of 1024 that step() waits for, so the clock is read
    // on each call here.
    if (m_steps > kSteps || m_clock.nsecsElapsed() > kNanoseconds)
        m_exhausted = true;
    return !m_exhausted;
}

bool ExpansionBudget::occurrence()
{
    if (++m_occurrences > kOccurrencesPerQuery)
        m_exhausted = true;
    return !m_exhausted;
}

bool isExcluded(const CachedSeries &series, const QDateTime &occurrence)
{
    if (series.exceptionDates.isEmpty())
        return false;
    // The set holds two kinds of key: exact instants in milliseconds, and whole days as negative
    // numbers. This is the exact match.
    if (series.exceptionDates.contains(instantKey(occurrence)))
        return true;
    const QDate day = occurrence
                          .toTimeZone(series.master.startContext.kind == TimeContext::Kind::zone
                                  ? series.master.startContext.zone
                                  : QTimeZone::systemTimeZone())
                          .date();
    // A day's key is minus its distance from 1970-01-01, minus one: 1970-01-01 gives -1 and
    // 2024-01-01, 19723 days later, gives -19724. The day is taken in the series' own zone,
    // because the same instant can fall on another date elsewhere.
    return series.exceptionDates.contains(-(QDate(1970, 1, 1).daysTo(day)) - 1);
}

namespace {

// The rule's own starts in the series' naive wall-clock time, from libical's iterator or, for
// rules finer than a day, from SubDailyRecurrence.
class RuleStarts
{
public:
    // Chooses one of three states: nothing to give, a SubDailyRecurrence, or a libical iterator.
    // `earliest` and `latest` are naive times in the series' wall clock, the same form in which
    // the starts come out.
    RuleStarts(const CachedSeries &series, const QDateTime &earliest, const QDateTime &latest,
        qint64 &libicalNs)
        : m_libicalNs(libicalNs)
    {
        const icalrecurrencetype &rule = series.rule;
        const DecodedEvent &master = series.master;
        // DTSTART counts as the first of COUNT even when the rule does not give it.
        const int ruleCount
            = rule.count > 0 && series.startOutsideRule ? rule.count - 1 : rule.count;
        // COUNT=1 with a DTSTART outside the rule leaves nothing for the rule. It must end here,
        // because a count of 0 further on means no limit.
        if ((rule.count > 0 && ruleCount == 0) || canNeverMatch(rule)) {
            m_done = true;
            return;
        }
        if (SubDailyRecurrence::handles(rule)) {
            m_subDaily.emplace(rule, master.start, earliest, latest, ruleCount);
            return;
        }
        // The iterator still works with the rule's full COUNT, so next() stops one earlier:
        // COUNT=5 gives DTSTART and four starts from the rule.
        if (series.startOutsideRule)
            m_countLimit = ruleCount;
        LibicalTimer timer(m_libicalNs);
        m_iterator = icalrecur_iterator_new(rule, master.start);
        // Without COUNT the iterator can start near the range instead of at DTSTART; libical
        // keeps the interval there for daily and coarser rules only.
        if (m_iterator && rule.count == 0 && earliest > naive(master.start)
            && !icalrecur_iterator_set_start(
                m_iterator, fromNaive(earliest, master.event.isAllDay))) {
            // When libical refuses the later start, a new iterator begins at DTSTART. The starts
            // before the range are then given as well, and expand skips them.
            icalrecur_iterator_free(m_iterator);
            m_iterator = icalrecur_iterator_new(rule, master.start);
        }
        m_done = !m_iterator;
    }
    ~RuleStarts()
    {
        if (m_iterator)
            icalrecur_iterator_free(m_iterator);
    }
    // The raw iterator is freed in the destructor, so a copy would free it twice.
    RuleStarts(const RuleStarts &) = delete;
    RuleStarts &operator=(const RuleStarts &) = delete;

    // `steps` grows with the work done.
    std::optional<icaltimetype> next(qint64 &steps, bool isDate)
    {
        if (m_done)
            return std::nullopt;
        if (m_subDaily) {
            // One call may look at many candidate times before it finds a start; `steps` grows by
            // all of them, also when nothing is found.
            const std::optional<QDateTime> found = m_subDaily->next(steps);
            if (!found) {
                m_done = true;
                return std::nullopt;
            }
            return fromNaive(*found, isDate);
        }
        ++steps;
        icaltimetype found;
        {
            LibicalTimer timer(m_libicalNs);
            found = icalrecur_iterator_next(m_iterator);
        }
        // A null time is libical's end of the series. m_given is counted only when a limit is set.
        if (icaltime_is_null_time(found) || (m_countLimit > 0 && ++m_given > m_countLimit)) {
            m_done = true;
            return std::nullopt;
        }
        return found;
    }

private:
    qint64 &m_libicalNs;
    icalrecur_iterator *m_iterator = nullptr;
    std::optional<SubDailyRecurrence> m_subDaily;
    int m_countLimit = 0;
    int m_given = 0;
    bool m_done = false;
};

} // namespace

QDateTime occurrenceEnd(
    const DecodedEvent &series, const icaltimetype &start, const QDateTime &startDate)
{
    // For all-day events wallDuration counts days; for the timed events below it counts seconds.
    if (series.event.isAllDay)
        return startDate.addDays(series.wallDuration);
    if (!series.endInStartZone)
        return startDate.addMSecs(series.exactDuration);
    // The length is added to the wall clock and the zone applied afterwards, so an event from
    // 23:00 to 07:00 still ends at 07:00 on a night when the clocks change, though it then lasts
    // seven or nine hours.
    const QDateTime end = toDateTime(
        fromNaive(naive(start).addSecs(series.wallDuration), false), series.endContext);
    // A start the clock skipped moves later than its end may (02:30 to 03:00 on a night that
    // jumps from 02:00 to 03:00): the event then keeps its length.
    return end < startDate ? startDate.addSecs(series.wallDuration) : end;
}

// Checks the rule's lists one by one against the values that can exist. A single value out of
// range is enough to return true; an empty list passes.
bool canNeverMatch(const icalrecurrencetype &rule)
{
    constexpr short end = ICAL_RECURRENCE_ARRAY_MAX;
    // libical ends a list that is not full with ICAL_RECURRENCE_ARRAY_MAX, so reading stops at
    // that mark or at the array's size.
    const auto each = [](const short *array, size_t size, auto &&test) {
        for (size_t i = 0; i < size && array[i] != end; ++i) {
            if (!test(array[i]))
                return false;
        }
        return true;
    };
    const auto inRange = [](int value, int limit) {
        return value != 0 && value >= -limit && value <= limit;
    };
    // The longest month among BYMONTH (every month without it).
    int longestMonth = 0;
    bool anyMonth = false;
    const bool monthsValid = each(rule.by_month, ICAL_BY_MONTH_SIZE, [&](short month) {
        const int value = icalrecurrencetype_month_month(month);
        anyMonth = true;
        if (value < 1 || value > 12)
            return false;
        // 2024 is a leap year, so February counts 29 days: BYMONTH=2 with BYMONTHDAY=29 passes and
        // with 30 does not.
        longestMonth = std::max(longestMonth, QDate(2024, value, 1).daysInMonth());
        return true;
    });
    if (!monthsValid)
        return true;
    if (!anyMonth)
        longestMonth = 31;
    const bool monthly = rule.freq == ICAL_MONTHLY_RECURRENCE
        || (rule.freq == ICAL_YEARLY_RECURRENCE && anyMonth);
    // A weekday comes at most five times in a month and 53 times in a year. So BYDAY=20MO is valid
    // in a yearly rule without BYMONTH, but not in a monthly one.
    const int weekdayLimit = monthly ? 5 : 53;
    // A numbered weekday ("1SU") counts within a month or a year, so a finer rule has none;
    // libical searches such a rule for minutes, or for ever, within one step.
    const bool numberedWeekdays
        = rule.freq == ICAL_MONTHLY_RECURRENCE || rule.freq == ICAL_YEARLY_RECURRENCE;
    const bool valid = each(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE,
                           [&](short day) { return inRange(day, longestMonth); })
        && each(rule.by_year_day, ICAL_BY_YEARDAY_SIZE, [&](short day) { return inRange(day, 366); })
        && each(rule.by_week_no, ICAL_BY_WEEKNO_SIZE, [&](short week) { return inRange(week, 53); })
        && each(rule.by_day, ICAL_BY_DAY_SIZE, [&](short day) {
               const int position = icalrecurrencetype_day_position(day);
               // Position 0 is a plain weekday such as "SU", which is valid at any frequency.
               return position == 0 || (numberedWeekdays && inRange(position, weekdayLimit));
           })
        && each(rule.by_hour, ICAL_BY_HOUR_SIZE, [](short hour) { return hour >= 0 && hour < 24; })
        && each(rule.by_minute, ICAL_BY_MINUTE_SIZE,
            [](short minute) { return minute >= 0 && minute < 60; })
        && each(rule.by_second, ICAL_BY_SECOND_SIZE,
            [](short second) { return second >= 0 && second <= 60; });
    return !valid;
}

std::optional<icaltimetype> firstRuleStart(const CachedSeries &series, qint64 &libicalNs)
{
    if (!series.hasRule || canNeverMatch(series.rule))
        return std::nullopt;
    const QDateTime start = naive(series.master.start);
    // Only the rule, the start and the all-day mark are copied, so that the answer does not depend
    // on what the cached series already says about its start.
    CachedSeries plain;
    plain.rule = series.rule;
    plain.master.start = series.master.start;
    plain.master.event.isAllDay = series.master.event.isAllDay;
    // A year past DTSTART is enough to tell whether the rule gives DTSTART itself.
    RuleStarts starts(plain, start, start.addYears(1), libicalNs);
    qint64 steps = 0;
    return starts.next(steps, series.master.event.isAllDay);
}

void expand(const CachedSeries &series, const QDateTime &from, const QDateTime &to, qint64 fromMs,
    qint64 toMs, Found &out, ExpansionBudget &budget, qint64 &libicalNs)
{
    // Cheapest test first: a series whose whole span misses the range costs no budget.
    if (!overlapsMs(series.seriesStartMs, series.seriesEndMs, fromMs, toMs))
        return;
    const auto addChanged = [&]() {
        for (const auto &[key, override] : series.overrides) {
            // An exception date on the original start also hides the changed occurrence that
            // replaces it. Without a master there is no series for it to be an exception to.
            if (series.hasMaster && isExcluded(series, override.event.occurrenceDate))
                continue;
            // The changed times decide, not the original ones: an occurrence moved into the range
            // is shown, and one moved out of it is not.
            const qint64 startMs = override.event.startDate.toMSecsSinceEpoch();
            if (overlapsMs(startMs, override.event.endDate.toMSecsSinceEpoch(), fromMs, toMs))
                out.emplace_back(startMs, override.event);
        }
    };
    if (!series.hasMaster) {
        // Changed occurrences shared without their series: each is the event it is.
        addChanged();
        return;
    }
    const DecodedEvent &master = series.master;
    if (!series.isRecurring() && series.overrides.empty()) {
        out.emplace_back(series.masterStartMs, master.event);
        return;
    }
    QSet<qint64> starts; // an RDATE on a start the rule already gives is one occurrence
    int shown = 0;
    bool cut = false;
    auto addOccurrence = [&](const QDateTime &start, const QDateTime &end) {
        // Overrides, exceptions and duplicates are all matched by the start the series gives,
        // before any later change moves it.
        const qint64 originalMs = start.toMSecsSinceEpoch();
        if (series.overrides.count(originalMs) || isExcluded(series, start)
            || starts.contains(originalMs))
            return;
        const FutureChange *change = series.futureChangeAt(originalMs);
        SystemEvent occurrence = change ? change->event.event : master.event;
        occurrence.isDetached = false;
        occurrence.recurrenceRule = master.event.recurrenceRule;
        occurrence.occurrenceDate = start;
        // The shift moves what is shown, while occurrenceDate keeps the series' own start as the
        // occurrence's identity: with a shiftMs of 3600000 the 10:00 occurrence starts at 11:00
        // and is still known as 10:00.
        occurrence.startDate = change ? start.addMSecs(change->shiftMs) : start;
        occurrence.endDate
            = change ? occurrence.startDate.addMSecs(change->lengthMs) : end;
        const qint64 startMs = occurrence.startDate.toMSecsSinceEpoch();
        if (!overlapsMs(startMs, occurrence.endDate.toMSecsSinceEpoch(), fromMs, toMs))
            return;
        // The query's total is raised only when the series' own limit still has room, and only for
        // occurrences that overlap the range.
        if (shown >= ExpansionBudget::kOccurrencesPerSeries || !budget.occurrence()) {
            cut = true;
            return;
        }
        starts.insert(originalMs);
        ++shown;
        out.emplace_back(startMs, std::move(occurrence));
    };
    if (series.hasRule) {
        // The rule will not give this DTSTART, yet it is an occurrence of the series, so it is
        // added by hand.
        if (series.startOutsideRule)
            addOccurrence(master.event.startDate, master.event.endDate);
        // Bounds in the series' own wall-clock time, two days wider than needed for any
        // UTC offset, so occurrences far outside the range never become QDateTimes.
        const bool isDate = master.event.isAllDay;
        // In seconds, to suit the naive bounds below: an all-day event of two days gives 172800.
        // An exact length is stored in milliseconds.
        const qint64 lengthSeconds = isDate ? master.wallDuration * 86400
            : master.endInStartZone         ? master.wallDuration
                                            : master.exactDuration / 1000;
        // The extra second makes up for the part the division drops: 1500 ms becomes 2 s.
        const qint64 shiftSeconds = series.futureShiftMs / 1000 + 1;
        // An occurrence that began before the range may still run into it, so the lower bound goes
        // back by the event's length as well as by the shift.
        const QDateTime earliest = naive(localFields(from, master.startContext, false))
                                       .addSecs(-lengthSeconds - shiftSeconds)
                                       .addDays(-2);
        const QDateTime latest
            = naive(localFields(to, master.startContext, false)).addSecs(shiftSeconds).addDays(2);
        // A change that moves occurrences earlier can bring in one whose original start lies after
        // `to`, so the last start is later by the shift.
        const QDateTime lastStart = to.addMSecs(series.futureShiftMs);
        RuleStarts rule(series, earliest, latest, libicalNs);
        const qint64 maxSteps = SubDailyRecurrence::handles(series.rule)
            ? kMaxCandidatesPerSeries
            : kMaxLibicalStepsPerSeries;
        qint64 steps = 0;
        while (!cut) {
            const qint64 before = steps;
            const std::optional<icaltimetype> next = rule.next(steps, isDate);
            // All steps of this call but one are charged here, and the last one by step() below: a
            // sub-daily search over 300 candidates charges 299 and then 1. It is done before the
            // check for an end, so a search that found nothing is paid for too.
            if (steps - before > 1 && !budget.steps(steps - before - 1))
                cut = true;
            if (!next || cut)
                break;
            if (steps > maxSteps || !budget.step()) {
                cut = true;
                break;
            }
            const QDateTime wallClock = naive(*next);
            // Starts come in ascending order, so the first one past the upper bound ends the loop,
            // while one before the lower bound is only skipped.
            if (wallClock > latest)
                break;
            if (wallClock < earliest)
                continue;
            const QDateTime start = toDateTime(*next, master.startContext);
            if (start >= lastStart)
                break;
            addOccurrence(start, occurrenceEnd(master, *next, start));
        }
    } else {
        addOccurrence(master.event.startDate, master.event.endDate);
    }
    for (const ExtraDate &extra : series.extraDates) {
        // An extra date with an end of its own keeps it; the others get the length of the series,
        // worked out from their wall-clock start in the series' zone.
        if (extra.end.isValid()) {
            addOccurrence(extra.start, extra.end);
            continue;
        }
        const icaltimetype local
            = localFields(extra.start, master.startContext, master.event.isAllDay);
        addOccurrence(extra.start, occurrenceEnd(master, local, extra.start));
    }
    // Changed occurrences are added even after a cut, and they do not count towards either limit.
    addChanged();
    // The mark stays with the cached series, so repeated queries do not fill the log with the same
    // warning.
    if (cut && !series.reportedCut) {
        series.reportedCut = true;
        qCWarning(lcSystemCalendar).noquote()
            << "The series" << series.uid << "has more occurrences than one query shows; only"
            << shown << "of them are shown";
    }
}

} // namespace ics

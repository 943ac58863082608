#include "Platform/SystemCalendarStore/RecurrenceExpansion.h"

#include "Platform/SystemCalendarStore/IcsFileReader.h"

#include <QSet>

namespace ics {

namespace {

// A rule such as FREQ=SECONDLY with COUNT is iterated from DTSTART; this bounds one series.
constexpr int kMaxStepsPerSeries = 100000;

} // namespace

bool ExpansionBudget::step()
{
    ++m_steps;
    if (m_steps > kSteps || ((m_steps & 1023) == 0 && m_clock.nsecsElapsed() > kNanoseconds))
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
    if (series.exceptionDates.contains(instantKey(occurrence)))
        return true;
    const QDate day = occurrence
                          .toTimeZone(series.master.startContext.kind == TimeContext::Kind::zone
                                  ? series.master.startContext.zone
                                  : QTimeZone::systemTimeZone())
                          .date();
    return series.exceptionDates.contains(-(QDate(1970, 1, 1).daysTo(day)) - 1);
}

void expand(const CachedSeries &series, const QDateTime &from, const QDateTime &to, qint64 fromMs,
    qint64 toMs, Found &out, ExpansionBudget &budget, qint64 &libicalNs)
{
    if (!overlapsMs(series.seriesStartMs, series.seriesEndMs, fromMs, toMs))
        return;
    const auto addChanged = [&]() {
        for (const auto &[key, override] : series.overrides) {
            if (series.hasMaster && isExcluded(series, override.event.occurrenceDate))
                continue;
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
        const qint64 startMs = start.toMSecsSinceEpoch();
        if (!overlapsMs(startMs, end.toMSecsSinceEpoch(), fromMs, toMs))
            return;
        if (series.overrides.count(startMs) || isExcluded(series, start) || starts.contains(startMs))
            return;
        if (shown >= ExpansionBudget::kOccurrencesPerSeries || !budget.occurrence()) {
            cut = true;
            return;
        }
        starts.insert(startMs);
        ++shown;
        SystemEvent occurrence = master.event;
        occurrence.startDate = start;
        occurrence.endDate = end;
        occurrence.occurrenceDate = start;
        out.emplace_back(startMs, std::move(occurrence));
    };
    if (series.hasRule) {
        // Bounds in the series' own wall-clock time, two days wider than needed for any
        // UTC offset, so occurrences far outside the range never become QDateTimes.
        const bool isDate = master.event.isAllDay;
        const qint64 lengthSeconds = isDate ? master.wallDuration * 86400
            : master.endInStartZone         ? master.wallDuration
                                            : master.exactDuration / 1000;
        const QDateTime earliest = naive(localFields(from, master.startContext, false))
                                       .addSecs(-lengthSeconds)
                                       .addDays(-2);
        const QDateTime latest = naive(localFields(to, master.startContext, false)).addDays(2);
        icalrecur_iterator *iterator = nullptr;
        {
            LibicalTimer timer(libicalNs);
            iterator = icalrecur_iterator_new(series.rule, master.start);
        }
        if (iterator && series.rule.count == 0 && earliest > naive(master.start)) {
            // Without COUNT the iterator can start near the range instead of at DTSTART.
            LibicalTimer timer(libicalNs);
            if (!icalrecur_iterator_set_start(iterator, fromNaive(earliest, isDate))) {
                icalrecur_iterator_free(iterator);
                iterator = icalrecur_iterator_new(series.rule, master.start);
            }
        }
        if (iterator) {
            for (int steps = 0; steps < kMaxStepsPerSeries && !cut; ++steps) {
                if (!budget.step()) {
                    cut = true;
                    break;
                }
                icaltimetype next;
                {
                    LibicalTimer timer(libicalNs);
                    next = icalrecur_iterator_next(iterator);
                }
                if (icaltime_is_null_time(next))
                    break;
                const QDateTime wallClock = naive(next);
                if (wallClock > latest)
                    break;
                if (wallClock < earliest)
                    continue;
                const QDateTime start = toDateTime(next, master.startContext);
                if (start >= to)
                    break;
                addOccurrence(start, occurrenceEnd(master, next, start));
            }
            icalrecur_iterator_free(iterator);
        }
    } else {
        addOccurrence(master.event.startDate, master.event.endDate);
    }
    for (const ExtraDate &extra : series.extraDates) {
        if (extra.end.isValid()) {
            addOccurrence(extra.start, extra.end);
            continue;
        }
        const icaltimetype local
            = localFields(extra.start, master.startContext, master.event.isAllDay);
        addOccurrence(extra.start, occurrenceEnd(master, local, extra.start));
    }
    addChanged();
    if (cut && !series.reportedCut) {
        series.reportedCut = true;
        qCWarning(lcSystemCalendar).noquote()
            << "The series" << series.uid << "has more occurrences than one query shows; only"
            << shown << "of them are shown";
    }
}

} // namespace ics

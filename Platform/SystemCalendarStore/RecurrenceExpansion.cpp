#include "Platform/SystemCalendarStore/RecurrenceExpansion.h"

#include "Platform/SystemCalendarStore/IcsFileReader.h"

namespace ics {

namespace {

// A rule such as FREQ=SECONDLY without an end would otherwise keep a query busy for ever.
constexpr int kMaxOccurrencesPerSeries = 100000;

} // namespace

bool isExcluded(const CachedFile &file, const QDateTime &occurrence)
{
    if (file.exceptionDates.isEmpty())
        return false;
    if (file.exceptionDates.contains(instantKey(occurrence)))
        return true;
    const QDate day = occurrence
                          .toTimeZone(file.master.startContext.kind == TimeContext::Kind::zone
                                  ? file.master.startContext.zone
                                  : QTimeZone::systemTimeZone())
                          .date();
    return file.exceptionDates.contains(-(QDate(1970, 1, 1).daysTo(day)) - 1);
}

void expand(const CachedFile &file, const QDateTime &from, const QDateTime &to, qint64 fromMs,
    qint64 toMs, Found &out, qint64 &libicalNs)
{
    const DecodedEvent &master = file.master;
    if (!overlapsMs(file.seriesStartMs, file.seriesEndMs, fromMs, toMs))
        return;
    if (!file.hasRule && file.extraDates.isEmpty() && file.overrides.empty()) {
        out.emplace_back(file.masterStartMs, master.event);
        return;
    }
    auto addOccurrence = [&](const QDateTime &start, const QDateTime &end) {
        const qint64 startMs = start.toMSecsSinceEpoch();
        if (!overlapsMs(startMs, end.toMSecsSinceEpoch(), fromMs, toMs))
            return;
        if (file.overrides.count(startMs) || isExcluded(file, start))
            return;
        SystemEvent occurrence = master.event;
        occurrence.startDate = start;
        occurrence.endDate = end;
        occurrence.occurrenceDate = start;
        out.emplace_back(startMs, std::move(occurrence));
    };
    if (file.hasRule) {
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
            iterator = icalrecur_iterator_new(file.rule, master.start);
        }
        if (iterator && file.rule.count == 0 && earliest > naive(master.start)) {
            // Without COUNT the iterator can start near the range instead of at DTSTART.
            LibicalTimer timer(libicalNs);
            if (!icalrecur_iterator_set_start(iterator, fromNaive(earliest, isDate))) {
                icalrecur_iterator_free(iterator);
                iterator = icalrecur_iterator_new(file.rule, master.start);
            }
        }
        if (iterator) {
            for (int produced = 0; produced < kMaxOccurrencesPerSeries; ++produced) {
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
    for (const QDateTime &extra : file.extraDates) {
        const icaltimetype local
            = localFields(extra, master.startContext, master.event.isAllDay);
        addOccurrence(extra, occurrenceEnd(master, local, extra));
    }
    for (const auto &[key, override] : file.overrides) {
        if (isExcluded(file, override.event.occurrenceDate))
            continue;
        const qint64 startMs = override.event.startDate.toMSecsSinceEpoch();
        if (overlapsMs(startMs, override.event.endDate.toMSecsSinceEpoch(), fromMs, toMs))
            out.emplace_back(startMs, override.event);
    }
}

} // namespace ics

/*
 * Edits the VEVENTs of one UID inside a parsed VCALENDAR. The master is the component without
 * RECURRENCE-ID, and each changed occurrence is a component of its own that names the start it
 * replaces. The functions change the tree in memory only, and the cached series they are given
 * describes the state before the edit. New fields go through writeBasics and writeRule, and a
 * changed component is stamped last. Components to be deleted are gathered first and freed after
 * the walk, since libical keeps its place in the list inside the calendar.
 */
#include "Platform/SystemCalendarStore/SeriesEdits.h"

#include "Platform/SystemCalendarError.h"
#include "Platform/SystemCalendarStore/IcsFileWriter.h"

#include <QList>

namespace ics {

namespace {

icalcomponent *overrideComponent(
    icalcomponent *vcalendar, const QString &uid, const QDateTime &occurrence)
{
    icalcomponent *found = nullptr;
    forEachOverride(vcalendar, uid, [&](icalcomponent *vevent, const QDateTime &original) {
        // Compared as instants, so a RECURRENCE-ID written in UTC matches an occurrence given in
        // another zone. The first match wins.
        if (!found && original == occurrence)
            found = vevent;
    });
    return found;
}

// Moving a series keeps its last occurrence, its exceptions and its changed occurrences
// attached to the same occurrences: UNTIL, EXDATE and RECURRENCE-ID move with it.
void shiftSeriesBounds(icalcomponent *vcalendar, icalcomponent *master, const QString &uid,
    const DecodedEvent &before, qint64 shift)
{
    if (icalproperty *rrule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(rrule);
        // A null UNTIL means that the rule ends by COUNT or not at all; neither depends on the
        // start, so nothing has to move.
        if (!icaltime_is_null_time(rule.until)) {
            const bool utcUntil = icaltime_is_utc(rule.until);
            const TimeContext context = utcUntil ? TimeContext::utcTime() : before.startContext;
            const QDateTime until = toDateTime(rule.until, context).addMSecs(shift);
            // UNTIL keeps the form it had: a date stays a date, a UTC time stays UTC, and other
            // times stay in the series' wall clock. With a shift of one hour, 20240601T080000Z
            // becomes 20240601T090000Z.
            rule.until = rule.until.is_date
                ? fromNaive(QDateTime(until.toLocalTime().date(), QTime(0, 0), Qt::UTC), true)
                : localFields(until, context, false);
            // localFields returns fields without a zone; without this line the value would be
            // written without its "Z" and read as local time.
            if (utcUntil)
                rule.until.zone = icaltimezone_get_utc_timezone();
            icalproperty_set_rrule(rrule, rule);
        }
    }
    QList<QDateTime> exceptions;
    // Each pass takes the first EXDATE that is left, so the moved ones may be added only after the
    // loop; added inside it, they would be found again without end.
    while (icalproperty *exdate = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype time = icalproperty_get_exdate(exdate);
        exceptions.append(toDateTime(time, contextOf(exdate, time, vcalendar)).addMSecs(shift));
        icalcomponent_remove_property(master, exdate);
        icalproperty_free(exdate);
    }
    for (const QDateTime &exception : exceptions)
        icalcomponent_add_property(
            master, seriesTimeProperty(ICAL_EXDATE_PROPERTY, exception, before));
    forEachOverride(vcalendar, uid, [&](icalcomponent *vevent, const QDateTime &original) {
        icalproperty *recurrenceId
            = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY);
        icalcomponent_remove_property(vevent, recurrenceId);
        icalproperty_free(recurrenceId);
        // The link between a changed occurrence and its series is an equal start: when the series
        // moves from 10:00 to 11:00, an ID left at 10:00 would replace nothing.
        icalcomponent_add_property(vevent,
            seriesTimeProperty(ICAL_RECURRENCEID_PROPERTY, original.addMSecs(shift), before));
    });
}

// An event the store listed but its file's editable copy lacks (a VEVENT libical cannot
// read alone) is refused, so nothing is edited on nothing.
icalcomponent *editedMaster(icalcomponent *vcalendar, const QString &uid)
{
    icalcomponent *master = masterComponent(vcalendar, uid);
    if (!master)
        throw SystemCalendarError(SystemCalendarError::Kind::writeFailed,
            u"The event cannot be changed: its file does not hold it in a form that can be edited"_qs);
    return master;
}

void removeComponents(icalcomponent *vcalendar, const QList<icalcomponent *> &components)
{
    for (icalcomponent *vevent : components) {
        // Removing only detaches the component, so it has to be freed as well. Pointers to it are
        // dead afterwards.
        icalcomponent_remove_component(vcalendar, vevent);
        icalcomponent_free(vevent);
    }
}

} // namespace

icalcomponent *masterComponent(icalcomponent *vcalendar, const QString &uid)
{
    const QByteArray utf8 = uid.toUtf8();
    for (icalcomponent *vevent
         = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
         vevent; vevent = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
        // Changed occurrences share the UID, so the missing RECURRENCE-ID is what marks the
        // master.
        if (!icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY)
            && utf8 == icalcomponent_get_uid(vevent))
            return vevent;
    }
    return nullptr;
}

void forEachOverride(icalcomponent *vcalendar, const QString &uid,
    const std::function<void(icalcomponent *vevent, const QDateTime &original)> &visit)
{
    const QByteArray utf8 = uid.toUtf8();
    // Collected first: a visitor may change the component list.
    QList<std::pair<icalcomponent *, QDateTime>> overrides;
    for (icalcomponent *vevent
         = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
         vevent; vevent = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
        icalproperty *recurrenceId
            = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY);
        if (!recurrenceId || utf8 != icalcomponent_get_uid(vevent))
            continue;
        const icaltimetype time = icalproperty_get_recurrenceid(recurrenceId);
        overrides.append({vevent, toDateTime(time, contextOf(recurrenceId, time, vcalendar))});
    }
    // The walk has ended by now, so a visitor may also walk the calendar itself without upsetting
    // this one.
    for (const auto &[vevent, original] : overrides)
        visit(vevent, original);
}

void changeOccurrence(
    icalcomponent *vcalendar, const CachedSeries &existing, const SystemEvent &event)
{
    icalcomponent *changed = overrideComponent(vcalendar, existing.uid, event.occurrenceDate);
    const SystemEvent *previous = nullptr;
    const auto cached = existing.overrides.find(instantKey(event.occurrenceDate));
    // Without an earlier change `previous` stays null, and writeBasics gets nothing to compare the
    // event with.
    if (cached != existing.overrides.end())
        previous = &cached->second.event;
    // With neither a component to change nor a master to copy, the calendar is left as it is.
    if (!changed && !existing.hasMaster)
        return;
    if (!changed) {
        // Starting from a copy of the master keeps the properties that writeBasics does not write.
        changed = icalcomponent_new_clone(editedMaster(vcalendar, existing.uid));
        // The rule, the extra dates and the exceptions describe the whole series; left in the
        // copy, they would make this one occurrence repeat.
        removeProperties(changed, ICAL_RRULE_PROPERTY);
        removeProperties(changed, ICAL_RDATE_PROPERTY);
        removeProperties(changed, ICAL_EXDATE_PROPERTY);
        removeProperties(changed, ICAL_SEQUENCE_PROPERTY);
        icalcomponent_add_property(changed,
            seriesTimeProperty(ICAL_RECURRENCEID_PROPERTY, event.occurrenceDate, existing.master));
        // From here on the calendar owns the copy.
        icalcomponent_add_component(vcalendar, changed);
    }
    writeBasics(changed, event, previous);
    stamp(changed, false);
}

void changeSeries(icalcomponent *vcalendar, const CachedSeries &existing,
    const SystemEvent &event, bool isOccurrence)
{
    icalcomponent *master = editedMaster(vcalendar, existing.uid);
    const SystemEvent &before = existing.master.event;
    SystemEvent series = event;
    qint64 shift = 0;
    // An edited occurrence carries its own date, not that of the series. If the one of 12 June
    // moves from 10:00 to 11:30, the shift is 5400000 ms, and a series that began on 5 June at
    // 10:00 now begins that day at 11:30, with the length of the edited occurrence.
    if (isOccurrence) {
        // The whole series moves by as much as this occurrence moved.
        shift = event.occurrenceDate.msecsTo(event.startDate);
        const qint64 length = event.startDate.msecsTo(event.endDate);
        series.startDate = before.startDate.addMSecs(shift);
        // addMSecs keeps the old zone, so a zone chosen in the edit has to be applied here; the
        // instant stays the same.
        if (event.startDate.timeSpec() == Qt::TimeZone)
            series.startDate = series.startDate.toTimeZone(event.startDate.timeZone());
        series.endDate = series.startDate.addMSecs(length);
    }
    writeBasics(master, series, &before);
    writeRule(master, series, &before);
    // A new rule text brings its own UNTIL, which must not be moved a second time.
    if (shift != 0 && series.recurrenceRule == before.recurrenceRule)
        shiftSeriesBounds(vcalendar, master, existing.uid, existing.master, shift);
    if (series.recurrenceRule.trimmed().isEmpty() && !before.recurrenceRule.isEmpty()) {
        // Without its rule the series' exceptions and changed occurrences mean nothing.
        removeProperties(master, ICAL_EXDATE_PROPERTY);
        QList<icalcomponent *> orphans;
        forEachOverride(vcalendar, existing.uid,
            [&](icalcomponent *vevent, const QDateTime &) { orphans.append(vevent); });
        removeComponents(vcalendar, orphans);
    }
    stamp(master, false);
}

void removeOccurrences(icalcomponent *vcalendar, const CachedSeries &existing,
    const QDateTime &occurrence, bool andLater)
{
    icalcomponent *master = editedMaster(vcalendar, existing.uid);
    QList<icalcomponent *> dropped;
    forEachOverride(vcalendar, existing.uid, [&](icalcomponent *vevent, const QDateTime &original) {
        // The original start decides, so a changed occurrence that was moved elsewhere still goes
        // with the one it replaces.
        if (original == occurrence || (andLater && original > occurrence))
            dropped.append(vevent);
    });
    removeComponents(vcalendar, dropped);
    // A single occurrence is taken out by an exception, and the rule stays whole. For "this and
    // later" the rule is ended instead.
    if (!andLater) {
        icalcomponent_add_property(
            master, seriesTimeProperty(ICAL_EXDATE_PROPERTY, occurrence, existing.master));
    } else if (icalproperty *rrule
        = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(rrule);
        // A rule may have COUNT or UNTIL but not both, so COUNT gives way.
        rule.count = 0;
        if (existing.master.event.isAllDay) {
            // UNTIL includes its own day, so the last day is the one before: removing from 10 June
            // on gives UNTIL=20240609.
            rule.until = fromNaive(
                QDateTime(occurrence.toLocalTime().date().addDays(-1), QTime(0, 0), Qt::UTC),
                true);
        } else if (existing.master.startContext.kind == TimeContext::Kind::floating) {
            // A floating series needs a floating UNTIL.
            rule.until = localFields(occurrence.addSecs(-1), existing.master.startContext, false);
        } else {
            // One second before the removed occurrence is enough, as UNTIL is inclusive: for
            // 08:00:00 UTC it becomes 07:59:59Z. For a start with a zone, iCalendar wants UNTIL in
            // UTC.
            const QDateTime last = occurrence.addSecs(-1).toUTC();
            rule.until = fromNaive(QDateTime(last.date(), last.time(), Qt::UTC), false);
            rule.until.zone = icaltimezone_get_utc_timezone();
        }
        icalproperty_set_rrule(rrule, rule);
    }
    stamp(master, false);
}

void removeSeries(icalcomponent *vcalendar, const QString &uid)
{
    // A file that other programs filled with several events loses only this one.
    const QByteArray utf8 = uid.toUtf8();
    QList<icalcomponent *> ours;
    for (icalcomponent *vevent = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
         vevent; vevent = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
        // There is no test for RECURRENCE-ID here, so the master and its changed occurrences go
        // together.
        if (utf8 == icalcomponent_get_uid(vevent))
            ours.append(vevent);
    }
    removeComponents(vcalendar, ours);
}

void removeOverride(icalcomponent *vcalendar, const QString &uid, const QDateTime &occurrence)
{
    // Only the replacement goes. No exception is added, so the series gives this occurrence again
    // in its normal form; without a match nothing changes.
    QList<icalcomponent *> dropped;
    forEachOverride(vcalendar, uid, [&](icalcomponent *vevent, const QDateTime &original) {
        if (original == occurrence)
            dropped.append(vevent);
    });
    removeComponents(vcalendar, dropped);
}

} // namespace ics

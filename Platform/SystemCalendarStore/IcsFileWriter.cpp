/*
 * Turns events into iCalendar text and puts that text on disk, so that what an edit leaves alone
 * keeps its original bytes. The write helpers change one VEVENT in place and, given the event as
 * it was before, skip the times, marks, alarms or rule that did not change. EditableCalendar pairs
 * the source lines of a VEVENT with two parses, one to edit and one left untouched, and text()
 * writes anew the property names whose libical output differs between the two. savedComponents and
 * checkReadBack compare what was meant with what a reader gets, and writeAtomically replaces the
 * file in one step.
 */
#include "Platform/SystemCalendarStore/IcsFileWriter.h"

#include "Models/AllDaySpan.h"
#include "Models/UuidText.h"
#include "Platform/SystemCalendarError.h"
#include "Platform/SystemCalendarStore/IcsFileReader.h"
#include "Platform/SystemCalendarStore/Libical.h"
#include "Utilities/Clock.h"
#include "Utilities/TimeZoneNames.h"
#include "Utilities/WallClockTime.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace ics {

// Goes into the PRODID of the calendars whose header is generated here; a calendar that already
// has a VCALENDAR keeps its own.
const char *const kProductId = "-//Halvern//Tovrela//EN";
// Stands between the file's name and the writer's process id in the name of a temporary.
const char *const kTemporaryInfix = ".tmp-";

namespace {

// Brings the property of this kind to `value` with as little change as it can: an equal text is
// left alone, a single property gets a new value, and otherwise the old ones go and one new
// property is added. An empty value ends with no property, unless a single empty one was there
// already.
void setTextProperty(icalcomponent *vevent, icalproperty_kind kind, const QString &value)
{
    // Compared unescaped: a text with a comma or a line break is stored escaped.
    icalproperty *existing = icalcomponent_get_first_property(vevent, kind);
    // The second call continues from the position the first one set in the component, so nothing
    // may walk this component's properties in between. Duplicates make `single` false and are
    // folded into one property below.
    const bool single = existing && !icalcomponent_get_next_property(vevent, kind);
    if (single && text(icalvalue_get_text(icalproperty_get_value(existing))) == value)
        return;
    if (!existing && value.isEmpty())
        return;
    const QByteArray utf8 = value.toUtf8();
    if (single && !value.isEmpty()) {
        // The property keeps its parameters (LANGUAGE above all); an alternate
        // representation of the old text no longer fits the new one.
        icalproperty_set_value(existing, icalvalue_new_text(utf8.constData()));
        icalproperty_remove_parameter_by_kind(existing, ICAL_ALTREP_PARAMETER);
        return;
    }
    // Reached with several properties of the kind, with one that has to go because the value is
    // empty, or with none.
    removeProperties(vevent, kind);
    if (value.isEmpty())
        return;
    icalproperty *property = nullptr;
    switch (kind) {
    case ICAL_SUMMARY_PROPERTY: property = icalproperty_new_summary(utf8.constData()); break;
    case ICAL_DESCRIPTION_PROPERTY:
        property = icalproperty_new_description(utf8.constData());
        break;
    case ICAL_LOCATION_PROPERTY: property = icalproperty_new_location(utf8.constData()); break;
    default: return;
    }
    icalcomponent_add_property(vevent, property);
}

// The current time in UTC as a new property that the caller owns until it is added to a component.
// A kind other than DTSTAMP and CREATED gives LAST-MODIFIED.
icalproperty *utcStamp(icalproperty_kind kind)
{
    const QDateTime now = Clock::now().toDateTime().toUTC();
    icaltimetype t = fromNaive(QDateTime(now.date(), now.time(), Qt::UTC), false);
    // Without the zone the fields would be written as a floating time, lacking the "Z" that these
    // three properties require.
    t.zone = icaltimezone_get_utc_timezone();
    switch (kind) {
    case ICAL_DTSTAMP_PROPERTY: return icalproperty_new_dtstamp(t);
    case ICAL_CREATED_PROPERTY: return icalproperty_new_created(t);
    default: return icalproperty_new_lastmodified(t);
    }
}

// Without `before` the times are written in any case. With it, equal times leave the DTSTART,
// DTEND or DURATION of the file in their original form and zone, even where this code would have
// chosen another.
void writeTimes(icalcomponent *vevent, const SystemEvent &event, const SystemEvent *before)
{
    const bool unchanged = before && before->isAllDay == event.isAllDay
        && SystemEvent::sameDateTime(before->startDate, event.startDate)
        && SystemEvent::sameDateTime(before->endDate, event.endDate);
    if (unchanged)
        return;
    removeProperties(vevent, ICAL_DTSTART_PROPERTY);
    removeProperties(vevent, ICAL_DTEND_PROPERTY);
    // An event may have DTEND or DURATION but not both, so an old DURATION has to go now that
    // DTEND is written.
    removeProperties(vevent, ICAL_DURATION_PROPERTY);
    icalcomponent_add_property(
        vevent, timeProperty(ICAL_DTSTART_PROPERTY, event.startDate, event.isAllDay));
    QDateTime end = event.endDate;
    // DTEND of an all-day event names the day after the last one: an event on 3 and 4 May is
    // written with DTEND 5 May.
    if (event.isAllDay)
        end = AllDaySpan::of(event.startDate, event.endDate).endExclusive.startOfDay(Qt::LocalTime);
    icalcomponent_add_property(vevent, timeProperty(ICAL_DTEND_PROPERTY, end, event.isAllDay));
}

// Extension properties share one libical kind, so they are told apart by name, without regard to
// case.
void removeXProperties(icalcomponent *vevent, const char *name)
{
    // Collected first and removed afterwards: taking a property out during the walk would disturb
    // the component's own iterator.
    QList<icalproperty *> found;
    for (icalproperty *property = icalcomponent_get_first_property(vevent, ICAL_X_PROPERTY);
         property; property = icalcomponent_get_next_property(vevent, ICAL_X_PROPERTY)) {
        const char *xName = icalproperty_get_x_name(property);
        if (xName && qstricmp(xName, name) == 0)
            found.append(property);
    }
    for (icalproperty *property : found) {
        icalcomponent_remove_property(vevent, property);
        // Removing only detaches the property from the component; it has to be freed separately.
        icalproperty_free(property);
    }
}

// The component owns the property once it is added.
void addXProperty(icalcomponent *vevent, const char *name, const QString &value)
{
    icalproperty *property = icalproperty_new_x(value.toUtf8().constData());
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(vevent, property);
}

// Only this program's own marks are touched; every other X- property stays as it was.
void writeMarks(icalcomponent *vevent, const SystemEvent &event, const SystemEvent *before)
{
    if (before && before->isTaskBlock == event.isTaskBlock
        && before->taskListIdentifier == event.taskListIdentifier)
        return;
    // Both marks are taken out and written again together, so a change of one cannot leave a stale
    // value of the other.
    removeXProperties(vevent, kTaskBlockProperty);
    removeXProperties(vevent, kTaskListIdProperty);
    // A mark that does not apply is left out rather than written as false or as an empty text.
    if (event.isTaskBlock)
        addXProperty(vevent, kTaskBlockProperty, QStringLiteral("TRUE"));
    if (!event.taskListIdentifier.isEmpty())
        addXProperty(vevent, kTaskListIdProperty, event.taskListIdentifier);
}

// Builds a VALARM that the caller owns until it is added to an event. The event supplies just the
// text that the alarm shows.
icalcomponent *newAlarm(const SystemAlarm &alarm, const SystemEvent &event)
{
    icalcomponent *component = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalproperty_action action = ICAL_ACTION_DISPLAY;
    switch (alarm.action) {
    case SystemAlarm::Action::email: action = ICAL_ACTION_EMAIL; break;
    case SystemAlarm::Action::audio: action = ICAL_ACTION_AUDIO; break;
    case SystemAlarm::Action::procedure: action = ICAL_ACTION_PROCEDURE; break;
    case SystemAlarm::Action::display: break;
    }
    icalcomponent_add_property(component, icalproperty_new_action(action));
    icaltriggertype trigger = icaltriggertype_from_int(0);
    // The offset is in seconds, and a negative one lies before the event's start: -900 is written
    // as -PT15M. The trigger made above has no absolute time, so this duration is what libical
    // writes.
    trigger.duration = icaldurationtype_from_int(int(alarm.relativeOffset));
    icalcomponent_add_property(component, icalproperty_new_trigger(trigger));
    // DISPLAY and EMAIL alarms carry the text they show; an e-mail also its subject.
    const QByteArray title
        = (event.title.isEmpty() ? QStringLiteral("Reminder") : event.title).toUtf8();
    if (action == ICAL_ACTION_DISPLAY || action == ICAL_ACTION_EMAIL)
        icalcomponent_add_property(component, icalproperty_new_description(title.constData()));
    if (action == ICAL_ACTION_EMAIL)
        icalcomponent_add_property(component, icalproperty_new_summary(title.constData()));
    return component;
}

// Alarms that are still wanted stay as they are (with whatever else other programs keep in
// them); only the ones removed go and only the new ones are added.
void writeAlarms(icalcomponent *vevent, const SystemEvent &event, const SystemEvent *before)
{
    if (before && before->alarms == event.alarms)
        return;
    // Shrinks as alarms in the file are matched; whatever is left at the end has no counterpart
    // and is added.
    QList<SystemAlarm> wanted = event.alarms;
    // readAlarms needs an event whose start and end are known. The times from before the edit are
    // used where there are any, so the alarms in the file are read against the times they were
    // compared with as `before`.
    SystemEvent present = before ? *before : event;
    present.alarms.clear();
    QList<icalcomponent *> stale;
    QList<icalcomponent *> existing;
    for (icalcomponent *alarm = icalcomponent_get_first_component(vevent, ICAL_VALARM_COMPONENT);
         alarm; alarm = icalcomponent_get_next_component(vevent, ICAL_VALARM_COMPONENT))
        existing.append(alarm);
    for (icalcomponent *alarm : existing) {
        SystemEvent one = present;
        // readAlarms reads the VALARMs of a whole component, so a clone of this one is put alone
        // into a holder to learn what it decodes to. Freeing the holder frees the clone too, and
        // the alarm in the event is not touched.
        icalcomponent *holder = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_component(holder, icalcomponent_new_clone(alarm));
        readAlarms(holder, one);
        icalcomponent_free(holder);
        // A match is used up at once, so equal alarms pair off one to one: with two equal alarms
        // in the file and one wanted, the first stays and the second becomes stale.
        const qsizetype index = one.alarms.isEmpty() ? -1 : wanted.indexOf(one.alarms.first());
        if (index >= 0)
            wanted.removeAt(index);
        else
            stale.append(alarm);
    }
    for (icalcomponent *alarm : stale) {
        icalcomponent_remove_component(vevent, alarm);
        icalcomponent_free(alarm);
    }
    for (const SystemAlarm &alarm : wanted)
        icalcomponent_add_component(vevent, newAlarm(alarm, event));
}

} // namespace

// Throws invalidEvent for an event that must not be written, without changing anything. A missing
// end, an end equal to the start, an empty list identifier and a blank rule all pass.
void validate(const SystemEvent &event)
{
    if (!event.startDate.isValid())
        throw SystemCalendarError(
            SystemCalendarError::Kind::invalidEvent, QStringLiteral("The event has no start"));
    if (event.endDate.isValid() && event.endDate < event.startDate)
        throw SystemCalendarError(SystemCalendarError::Kind::invalidEvent,
            QStringLiteral("The event ends before it starts"));
    if (!event.taskListIdentifier.isEmpty() && !uuidFromText(QStringView(event.taskListIdentifier)))
        throw SystemCalendarError(SystemCalendarError::Kind::invalidEvent,
            QStringLiteral("The task list identifier is not a UUID"));
    if (!event.recurrenceRule.trimmed().isEmpty()) {
        const QByteArray body = ruleBody(event.recurrenceRule).toUtf8();
        // libical keeps its last error in a global state. Cleared first, so an earlier failure is
        // not blamed on this rule, and cleared again before the throw, so this one is not blamed
        // on later work.
        icalerror_clear_errno();
        QByteArray rscale;
        const icalrecurrencetype rule = ruleFromText(body.constData(), rscale);
        // Both signs are needed to tell a failure: a rule that came back without a frequency, or
        // one for which libical noted an error on the way.
        if (rule.freq == ICAL_NO_RECURRENCE || icalerrno != ICAL_NO_ERROR) {
            icalerror_clear_errno();
            throw SystemCalendarError(SystemCalendarError::Kind::invalidEvent,
                u"The recurrence rule cannot be read: "_qs + event.recurrenceRule);
        }
    }
}

// Replaces the event's RRULE, or just removes it when the new rule is blank. The rule is not
// checked here, so validate() should have accepted the event first.
void writeRule(icalcomponent *vevent, const SystemEvent &event, const SystemEvent *before)
{
    if (before && before->recurrenceRule == event.recurrenceRule)
        return;
    removeProperties(vevent, ICAL_RRULE_PROPERTY);
    if (event.recurrenceRule.trimmed().isEmpty())
        return;
    const QByteArray body = ruleBody(event.recurrenceRule).toUtf8();
    QByteArray rscale;
    icalcomponent_add_property(vevent, icalproperty_new_rrule(ruleFromText(body.constData(), rscale)));
}

// Accepts a rule with or without its property name: " rrule:FREQ=DAILY " and "FREQ=DAILY" both
// give "FREQ=DAILY".
QString ruleBody(const QString &recurrenceRule)
{
    QString body = recurrenceRule.trimmed();
    if (body.startsWith(u"RRULE:", Qt::CaseInsensitive))
        body = body.mid(6);
    return body;
}

// Frees what it removes, so pointers to properties of this kind are dead afterwards. Asking for
// the first one again each time keeps the loop independent of the iterator that the removal
// changes.
void removeProperties(icalcomponent *component, icalproperty_kind kind)
{
    while (icalproperty *property = icalcomponent_get_first_property(component, kind)) {
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
    }
}

// Builds a time property in one of three forms: a date with VALUE=DATE, a wall-clock time with
// TZID, or UTC with "Z". 09:00 in Europe/Paris keeps its 09:00 and its zone name, while 09:00 at a
// bare offset of +01:00 becomes 08:00Z. The caller owns the result, which is null for a kind other
// than the four below.
icalproperty *timeProperty(icalproperty_kind kind, const QDateTime &value, bool isDate)
{
    icaltimetype t = icaltime_null_time();
    QByteArray tzid;
    if (isDate) {
        // The day is taken as `value` states it in its own zone, so a caller holding an instant
        // converts it to the wanted zone first.
        t = fromNaive(QDateTime(value.date(), QTime(0, 0), Qt::UTC), true);
    } else {
        QDateTime local = value;
        // Zones tzdata names, by any of its names, keep their name; offset-only zones
        // ("UTC+01:00") and POSIX rules mean nothing to other programs: those become UTC.
        if (value.timeSpec() == Qt::TimeZone && value.timeZone().id() != "UTC"
            && !TimeZoneNames::canonical(value.timeZone().id()).isEmpty()) {
            tzid = value.timeZone().id();
        } else if (value.timeSpec() == Qt::LocalTime
            && !TimeZoneNames::canonical(QTimeZone::systemTimeZoneId()).isEmpty()) {
            // A local time is tied to the system zone's name rather than left floating, so it
            // still means the same instant on a machine set to another zone.
            tzid = QTimeZone::systemTimeZoneId();
            local = value.toTimeZone(QTimeZone::systemTimeZone());
        } else {
            local = value.toUTC();
        }
        // The second pass through an hour the clock repeats has no wall-clock text of its own
        // (01:30 means the first): it is written in UTC.
        if (!tzid.isEmpty() && wallClockTime(local.date(), local.time(), local.timeZone()) != value)
            tzid.clear();
        // The system zone may itself be called UTC. That case, the repeated hour and the zones
        // without a usable name all end up here as UTC without a TZID.
        if (tzid.isEmpty() || tzid == "UTC") {
            local = value.toUTC();
            tzid.clear();
        }
        // UTC serves merely as a neutral label for the fields here: it has no clock changes, so Qt
        // cannot shift a wall-clock time that falls into a gap.
        t = fromNaive(QDateTime(local.date(), local.time(), Qt::UTC), false);
        if (tzid.isEmpty())
            t.zone = icaltimezone_get_utc_timezone();
    }
    icalproperty *property = nullptr;
    switch (kind) {
    case ICAL_DTSTART_PROPERTY: property = icalproperty_new_dtstart(t); break;
    case ICAL_DTEND_PROPERTY: property = icalproperty_new_dtend(t); break;
    case ICAL_RECURRENCEID_PROPERTY: property = icalproperty_new_recurrenceid(t); break;
    case ICAL_EXDATE_PROPERTY: property = icalproperty_new_exdate(t); break;
    default: return nullptr;
    }
    if (!tzid.isEmpty())
        icalproperty_add_parameter(property, icalparameter_new_tzid(tzid.constData()));
    if (isDate)
        icalproperty_add_parameter(property, icalparameter_new_value(ICAL_VALUE_DATE));
    return property;
}

// The same instant in the form of the series' DTSTART (its zone, or a date), so EXDATE and
// RECURRENCE-ID match what other programs expand.
icalproperty *seriesTimeProperty(
    icalproperty_kind kind, const QDateTime &instant, const DecodedEvent &master)
{
    const bool isDate = master.event.isAllDay;
    // An all-day series is matched by day, and the day meant is the local one of this instant.
    if (isDate)
        return timeProperty(kind, instant.toLocalTime(), true);
    // The instant stays the same and its spelling follows the series. For a series at 09:00 in
    // Europe/Paris, the summer occurrence at 07:00Z is written as 09:00 with TZID=Europe/Paris; as
    // 07:00Z it could be missed by programs that compare the text.
    switch (master.startContext.kind) {
    case TimeContext::Kind::zone:
        return timeProperty(kind, instant.toTimeZone(master.startContext.zone), false);
    // This zone is known by the TZID in the context, so timeProperty cannot look it up.
    // localFields computes the wall-clock time, and the identifier is attached as the series has
    // it.
    case TimeContext::Kind::embeddedZone: {
        icaltimetype t = localFields(instant, master.startContext, false);
        icalproperty *property = kind == ICAL_EXDATE_PROPERTY ? icalproperty_new_exdate(t)
                                                              : icalproperty_new_recurrenceid(t);
        icalproperty_add_parameter(property, icalparameter_new_tzid(master.startContext.tzid));
        return property;
    }
    // A floating series has neither TZID nor "Z", so its exceptions must have neither.
    case TimeContext::Kind::floating: {
        icaltimetype t = localFields(instant, master.startContext, false);
        return kind == ICAL_EXDATE_PROPERTY ? icalproperty_new_exdate(t)
                                            : icalproperty_new_recurrenceid(t);
    }
    case TimeContext::Kind::utc: break;
    }
    return timeProperty(kind, instant.toUTC(), false);
}

// Records a change on the event. For a new event CREATED is added without a look for an earlier
// one, so pass true once per component; for an existing event SEQUENCE goes up instead.
void stamp(icalcomponent *vevent, bool isNew)
{
    removeProperties(vevent, ICAL_DTSTAMP_PROPERTY);
    removeProperties(vevent, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(vevent, utcStamp(ICAL_DTSTAMP_PROPERTY));
    icalcomponent_add_property(vevent, utcStamp(ICAL_LASTMODIFIED_PROPERTY));
    if (isNew) {
        icalcomponent_add_property(vevent, utcStamp(ICAL_CREATED_PROPERTY));
        return;
    }
    // A missing SEQUENCE counts as 0 in iCalendar, so the first edit writes 1; a 4 becomes 5.
    icalproperty *sequence = icalcomponent_get_first_property(vevent, ICAL_SEQUENCE_PROPERTY);
    if (sequence)
        icalproperty_set_sequence(sequence, icalproperty_get_sequence(sequence) + 1);
    else
        icalcomponent_add_property(vevent, icalproperty_new_sequence(1));
}

// Applies the plain fields of `event` to the component. The texts are compared with the component
// itself, while times, marks and alarms are compared with `before`, which may be null for a new
// event. The recurrence rule and the stamps are not covered: writeRule and stamp are separate
// calls.
void writeBasics(icalcomponent *vevent, const SystemEvent &event, const SystemEvent *before)
{
    setTextProperty(vevent, ICAL_SUMMARY_PROPERTY, event.title);
    setTextProperty(vevent, ICAL_DESCRIPTION_PROPERTY, event.notes);
    setTextProperty(vevent, ICAL_LOCATION_PROPERTY, event.location);
    writeTimes(vevent, event, before);
    writeMarks(vevent, event, before);
    writeAlarms(vevent, event, before);
}

// Makes a file name without suffix from a UID. A UID that needs no change is its own stem; a
// changed, long or empty one gets part of its hash, so the same UID leads to the same name each
// time.
QString sanitisedFileStem(const QString &uid)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9@._+=-]"));
    QString stem = uid;
    stem.replace(unsafe, QStringLiteral("_"));
    // A leading dot would hide the file, and the temporaries of writeAtomically begin with one.
    if (stem.startsWith(u'.'))
        stem[0] = u'_';
    if (stem != uid || stem.size() > 120 || stem.isEmpty()) {
        // Two UIDs that differ only in unsafe characters must not share a file.
        const QByteArray hash
            = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        // "a/b" and "a:b" both turn into "a_b", and the hash of the untouched UID keeps them
        // apart. A long stem is cut to 80 characters, which with the dash and 12 hex digits makes
        // 93 at most; an empty UID gives the dash and the hash alone.
        stem = stem.left(80) + u'-' + QString::fromLatin1(hash);
    }
    return stem;
}

// The whole calendar as libical writes it, with the time spent counted through `libicalNs`.
QByteArray serialised(icalcomponent *vcalendar, qint64 &libicalNs)
{
    LibicalTimer timer(libicalNs);
    // The _r variant hands its buffer to the caller, who copies and frees it; the other variant
    // would return memory that libical recycles.
    char *text = icalcomponent_as_ical_string_r(vcalendar);
    QByteArray data(text);
    icalmemory_free_buffer(text);
    return data;
}

// Leaves either the complete old file or the complete new one under `path`. Throws writeFailed
// when a step fails, after removing the temporary; the directory has to exist already.
void writeAtomically(const QString &path, const QByteArray &data)
{
    // Through a temporary beside the file, renamed over it. The temporary is made 0600
    // (mkostemp), so neither it nor a new file is ever readable by others for a moment; a
    // file that exists keeps its mode. It is hidden and carries the writer's process id, so
    // one left by a writer that was killed is known for the store's own and cleared away.
    const QByteArray target = QFile::encodeName(path);
    // Takes the error number as an argument, because errno may be overwritten by the clean-up
    // calls before the exception is built.
    const auto failed = [&path](int error) {
        return SystemCalendarError(SystemCalendarError::Kind::writeFailed,
            u"Could not write "_qs + path + u": "_qs + QString::fromLocal8Bit(strerror(error)));
    };
    struct stat existing;
    // Just a regular file passes on its mode; in other cases the 0600 of the temporary stays.
    const bool exists = ::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    const QFileInfo info(path);
    // For "/c/a.ics" and process 1234 this is "/c/.a.ics.tmp-1234-XXXXXX", and mkostemp replaces
    // the six X in place. It lies in the same directory because rename cannot cross file systems.
    QByteArray temporary = QFile::encodeName(info.path() + u"/."_qs + info.fileName())
        + kTemporaryInfix + QByteArray::number(::getpid()) + "-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw failed(errno);
    // Holds the first failure. The steps after it are skipped, except for close, which has to run
    // in any case to release the descriptor.
    int error = 0;
    // The mask keeps the permission, set-id and sticky bits and drops the file type, which is also
    // part of st_mode. The mode is set before any content is written.
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0)
        error = errno;
    // One write may take fewer bytes than offered, so the loop goes on from `done`. An interrupted
    // call is repeated, and empty data skips the loop and gives an empty file.
    for (qsizetype done = 0; error == 0 && done < data.size();) {
        const ssize_t wrote = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, so EIO stands in for it; without this the loop
        // would spin for ever.
        if (wrote <= 0)
            error = wrote < 0 ? errno : EIO;
        else
            done += wrote;
    }
    // The data must reach the disk before the rename does, or a crash could leave the final name
    // on an incomplete file.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // Some file systems report a failed write only on close, so its result counts, unless an
    // earlier error is already held.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        throw failed(error);
    }
}

// Adds the final line feed itself, so `content` comes without one.
void writeSmallFile(const QString &path, const QString &content)
{
    writeAtomically(path, content.toUtf8() + '\n');
}

namespace {

// libical ends its lines with CRLF. In a file that uses bare line feeds the generated text is
// converted, so the file does not end up with both.
QByteArray inLineEnding(QByteArray generated, bool bareLineFeeds)
{
    if (bareLineFeeds)
        generated.replace("\r\n", "\n");
    return generated;
}

// An empty line, or one cut off without a line end, answers false, and so leads to CRLF.
bool endsWithBareLineFeed(const QByteArray &line)
{
    return line.endsWith('\n') && !line.endsWith("\r\n");
}

// Collects the TZID parameters of the component and, by recursion, of its children such as alarms.
// VTIMEZONE children are passed over, because defining a zone does not mean that an event uses it.
QSet<QByteArray> usedZoneIds(icalcomponent *component)
{
    QSet<QByteArray> ids;
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY);
         property; property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        for (icalparameter *parameter
             = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
             parameter;
             parameter = icalproperty_get_next_parameter(property, ICAL_TZID_PARAMETER)) {
            if (const char *tzid = icalparameter_get_tzid(parameter))
                ids.insert(QByteArray(tzid));
        }
    }
    for (icalcomponent *child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         child; child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(child) != ICAL_VTIMEZONE_COMPONENT)
            ids.unite(usedZoneIds(child));
    }
    return ids;
}

// The earliest wall-clock time the events name, as naive fields: where a zone's history needs
// to begin. Invalid when no event names a time.
QDateTime earliestTime(icalcomponent *vcalendar)
{
    QDateTime earliest;
    for (icalcomponent *vevent
         = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
         vevent; vevent = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
        for (icalproperty *property = icalcomponent_get_first_property(vevent, ICAL_ANY_PROPERTY);
             property; property = icalcomponent_get_next_property(vevent, ICAL_ANY_PROPERTY)) {
            icaltimetype time = icaltime_null_time();
            switch (icalproperty_isa(property)) {
            case ICAL_DTSTART_PROPERTY: time = icalproperty_get_dtstart(property); break;
            case ICAL_RECURRENCEID_PROPERTY: time = icalproperty_get_recurrenceid(property); break;
            // An RDATE holds either a time or a period. For a period the plain time is null, and
            // the start of the period counts.
            case ICAL_RDATE_PROPERTY: {
                const icaldatetimeperiodtype value = icalproperty_get_rdate(property);
                time = icaltime_is_null_time(value.time) ? value.period.start : value.time;
                break;
            }
            // Other properties go straight to the next round; DTEND, for one, is not needed since
            // it does not come before DTSTART.
            default: continue;
            }
            if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
                continue;
            // Fields from different zones are compared as if they shared one. The result can be
            // off by some hours, which zoneComponent makes up for with a day's margin.
            const QDateTime fields = naive(time);
            if (fields.isValid() && (!earliest.isValid() || fields < earliest))
                earliest = fields;
        }
    }
    return earliest;
}

// The last time an observance of a zone begins, as naive fields; invalid when it goes on.
QDateTime lastOnset(icalcomponent *observance)
{
    // An observance with a rule ends at its UNTIL. A rule without UNTIL counts as going on, so its
    // observance is kept.
    if (icalproperty *rule = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY)) {
        const icaltimetype until = icalproperty_get_rrule(rule).until;
        return icaltime_is_null_time(until) ? QDateTime() : naive(until);
    }
    // Without a rule the observance begins at its DTSTART and at its RDATEs, and the latest of
    // these counts.
    QDateTime last = naive(icalcomponent_get_dtstart(observance));
    for (icalproperty *rdate = icalcomponent_get_first_property(observance, ICAL_RDATE_PROPERTY);
         rdate; rdate = icalcomponent_get_next_property(observance, ICAL_RDATE_PROPERTY)) {
        last = std::max(last, naive(icalproperty_get_rdate(rdate).time));
    }
    return last;
}

// Leaves out the observances that ended before `since`, but the last of them, which is still
// in force then.
void dropHistoryBefore(icalcomponent *zone, const QDateTime &since)
{
    // With `since` in 2024, one observance last begun in 1976, one in 1996 and two with open
    // rules, the 1976 one goes. The 1996 one stays as the last that ended, and the open ones are
    // never candidates.
    QList<icalcomponent *> ended;
    icalcomponent *inForce = nullptr;
    QDateTime inForceOnset;
    for (icalcomponent *observance = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT);
         observance; observance = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
        const QDateTime last = lastOnset(observance);
        if (!last.isValid() || last >= since)
            continue;
        ended.append(observance);
        if (!inForce || last > inForceOnset) {
            inForce = observance;
            inForceOnset = last;
        }
    }
    // Removal waits until the walk is over, for the sake of the zone's iterator and because the
    // one in force is known only then.
    for (icalcomponent *observance : std::as_const(ended)) {
        if (observance == inForce)
            continue;
        icalcomponent_remove_component(zone, observance);
        icalcomponent_free(observance);
    }
}

// A VTIMEZONE for `tzid` that the caller owns, or null when libical has no definition under the
// name or its canonical form. An invalid `since` keeps the full history.
icalcomponent *zoneComponent(const QByteArray &tzid, const QDateTime &since)
{
    icalcomponent *definition = nullptr;
    // libical knows "GMT" only as its UTC, which it does not define: the zone the name links
    // to is defined under the file's name.
    for (const QByteArray &name : {tzid, TimeZoneNames::canonical(tzid)}) {
        icaltimezone *zone
            = name.isEmpty() ? nullptr : icaltimezone_get_builtin_timezone(name.constData());
        definition = zone ? icaltimezone_get_component(zone) : nullptr;
        if (definition)
            break;
    }
    if (!definition)
        return nullptr;
    // The definition belongs to libical's shared built-in zone, so the trimming and renaming below
    // work on a copy.
    icalcomponent *copy = icalcomponent_new_clone(definition);
    // A day early, so the fields' zone never matters.
    if (since.isValid())
        dropHistoryBefore(copy, since.addDays(-1));
    // libical names its built-in zones with a prefix; the file's TZID parameters use the
    // plain name, and so must the definition.
    if (icalproperty *name = icalcomponent_get_first_property(copy, ICAL_TZID_PROPERTY))
        icalproperty_set_tzid(name, tzid.constData());
    else
        icalcomponent_add_property(copy, icalproperty_new_tzid(tzid.constData()));
    return copy;
}

// The definitions one after another as text, for putting between raw lines of a file. Names
// without a definition add nothing.
QByteArray zoneDefinitions(const QList<QByteArray> &tzids, const QDateTime &since)
{
    QByteArray text;
    for (const QByteArray &tzid : tzids) {
        if (icalcomponent *zone = zoneComponent(tzid, since)) {
            text += propertyTextOfComponent(zone);
            icalcomponent_free(zone);
        }
    }
    return text;
}

} // namespace

// Gives a calendar built as components the zones its events name. It does not look for definitions
// already there, so it is meant for a calendar without VTIMEZONEs.
void addZoneDefinitions(icalcomponent *vcalendar)
{
    QList<QByteArray> ids = usedZoneIds(vcalendar).values();
    // A set has no fixed order; sorting makes the same calendar come out as the same text each
    // time.
    std::sort(ids.begin(), ids.end());
    // Has to be found before the loop below takes the events out of the calendar.
    const QDateTime since = earliestTime(vcalendar);
    icalcomponent *first = icalcomponent_get_first_component(vcalendar, ICAL_ANY_COMPONENT);
    QList<icalcomponent *> rest;
    // Zones go before the events, as other programs write them.
    while (first) {
        // The components are detached, not freed: `rest` holds them in their order until they are
        // added back after the zones.
        icalcomponent_remove_component(vcalendar, first);
        rest.append(first);
        first = icalcomponent_get_first_component(vcalendar, ICAL_ANY_COMPONENT);
    }
    for (const QByteArray &tzid : ids) {
        if (icalcomponent *zone = zoneComponent(tzid, since))
            icalcomponent_add_component(vcalendar, zone);
    }
    for (icalcomponent *component : rest)
        icalcomponent_add_component(vcalendar, component);
}

// A file that is already gone counts as removed; it throws when the file is still there after the
// attempt.
void removeFileFromDisk(const QString &path)
{
    if (!QFile::remove(path) && QFileInfo::exists(path))
        throw SystemCalendarError(
            SystemCalendarError::Kind::writeFailed, u"Could not remove "_qs + path);
}

namespace {

// The name under which properties are grouped for comparison and matched with the names of the
// source entries. Extension properties go by their own X- name.
QByteArray keyOf(icalproperty *property)
{
    return QByteArray(icalproperty_get_property_name(property)).toUpper();
}

QByteArray propertyText(icalproperty *property)
{
    char *text = icalproperty_as_ical_string_r(property);
    QByteArray result(text);
    icalmemory_free_buffer(text);
    return result;
}

// What libical marks as an error is never written: the original line stays instead.
bool isErrorMark(const QByteArray &key)
{
    return key.startsWith("X-LIC-");
}

// Strips libical's own parameters from the property itself, not from a copy, so it has to run
// after the texts have been compared.
QByteArray written(icalproperty *property)
{
    icalproperty_remove_parameter_by_kind(property, ICAL_XLICERRORTYPE_PARAMETER);
    icalproperty_remove_parameter_by_kind(property, ICAL_XLICCOMPARETYPE_PARAMETER);
    return propertyText(property);
}

// A null component, as for an event without an original, has no alarms.
QList<QByteArray> alarmTexts(icalcomponent *vevent)
{
    QList<QByteArray> texts;
    if (!vevent)
        return texts;
    for (icalcomponent *alarm = icalcomponent_get_first_component(vevent, ICAL_VALARM_COMPONENT);
         alarm; alarm = icalcomponent_get_next_component(vevent, ICAL_VALARM_COMPONENT))
        texts.append(propertyTextOfComponent(alarm));
    return texts;
}

// The component alone, as libical reads it. A line too long for libical is kept out: it is
// no property the store edits, and the file keeps it as it is.
icalcomponent *parsedComponent(const IcsComponent &component)
{
    // The caller owns the result, which is null when libical can make nothing of the text.
    const QByteArray text = component.textForLibical();
    icalcomponent *parsed = icalparser_parse_string(text.constData());
    // libical wraps its result in a root when it finds more than one component. The first is
    // detached before the root is freed, as it would be freed along with it; the rest go with the
    // root.
    if (parsed && icalcomponent_isa(parsed) == ICAL_XROOT_COMPONENT) {
        icalcomponent *inner = icalcomponent_get_first_component(parsed, ICAL_ANY_COMPONENT);
        if (inner)
            icalcomponent_remove_component(parsed, inner);
        icalcomponent_free(parsed);
        parsed = inner;
    }
    return parsed;
}

} // namespace

// Merges an edit into the source lines of a component: the begin line, the properties in their old
// places, names that are new, the nested components, added alarms, and the end line. Without an
// `original` the properties all count as changed.
QByteArray rewrittenComponent(
    const IcsComponent &component, icalcomponent *original, icalcomponent *edited)
{
    // The properties of each name are compared as libical writes them; only the names whose
    // properties differ are written anew, in the place of their first line.
    QHash<QByteArray, QByteArray> before;
    // These pointers belong to `edited`, which has to outlive this call.
    QHash<QByteArray, QList<icalproperty *>> after;
    // Keeps the names in the order in which they first appear, since the hashes have none; new
    // names are appended in this order.
    QList<QByteArray> order;
    if (original) {
        for (icalproperty *p = icalcomponent_get_first_property(original, ICAL_ANY_PROPERTY); p;
             p = icalcomponent_get_next_property(original, ICAL_ANY_PROPERTY))
            before[keyOf(p)] += propertyText(p);
    }
    QHash<QByteArray, QByteArray> afterText;
    for (icalproperty *p = icalcomponent_get_first_property(edited, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(edited, ICAL_ANY_PROPERTY)) {
        const QByteArray key = keyOf(p);
        if (!after.contains(key))
            order.append(key);
        after[key].append(p);
        afterText[key] += propertyText(p);
    }
    QSet<QByteArray> changed;
    for (auto it = afterText.cbegin(); it != afterText.cend(); ++it) {
        // A name that is new has no text in `before` and so differs as well.
        if (!isErrorMark(it.key()) && before.value(it.key()) != it.value())
            changed.insert(it.key());
    }
    // Names the edit removed altogether. They have no properties in `after`, so their source lines
    // are replaced by nothing.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!isErrorMark(it.key()) && !afterText.contains(it.key()))
            changed.insert(it.key());
    }
    QSet<QByteArray> done;
    const bool bareLineFeeds = endsWithBareLineFeed(component.begin);
    // Writes the properties of a name together and marks the name as done, so its further source
    // lines are dropped instead of repeated.
    const auto emitKey = [&](const QByteArray &key) {
        QByteArray text;
        for (icalproperty *p : after.value(key))
            text += written(p);
        done.insert(key);
        return inLineEnding(text, bareLineFeeds);
    };
    // Alarms are kept as their text; only when the edit changed them do the removed ones go
    // and the added ones follow the others.
    const QList<QByteArray> alarmsBefore = alarmTexts(original);
    QList<QByteArray> alarmsAdded = alarmTexts(edited);
    const bool alarmsChanged = alarmsBefore != alarmsAdded;
    // Steps through alarmsBefore along with the VALARM entries, which relies on both having the
    // same order.
    qsizetype alarmIndex = 0;
    QByteArray result = component.begin;
    // Nested components are held back until the properties are complete, because a new property
    // line must not come after a nested component.
    QByteArray children;
    for (const IcsEntry &entry : component.entries) {
        if (entry.component) {
            if (alarmsChanged && entry.component->name == "VALARM") {
                const QByteArray was = alarmsBefore.value(alarmIndex++);
                // Taking a kept alarm out of the list leaves just the new ones for the end. An
                // alarm no longer in the list was removed by the edit, and its text is skipped.
                if (!alarmsAdded.removeOne(was))
                    continue;
            }
            children += entry.component->text();
        } else if (!changed.contains(entry.name)) {
            // An unchanged name keeps its raw line, with its folding, case and parameter order.
            result += entry.raw;
        } else if (!done.contains(entry.name)) {
            // With two EXDATE lines and a third added by the edit, all three are written at the
            // first line's place, and the second raw line is then skipped because the name is
            // done.
            result += emitKey(entry.name);
        }
    }
    for (const QByteArray &key : order) {
        if (changed.contains(key) && !done.contains(key))
            result += emitKey(key);
    }
    result += children;
    if (alarmsChanged) {
        for (const QByteArray &alarm : alarmsAdded)
            result += alarm;
    }
    // The last source line may lack its line end; without one, END would run into it.
    if (!result.endsWith('\n'))
        result += inLineEnding("\r\n", bareLineFeeds);
    // The end line is empty when the source broke off before it, and one is made up then.
    result += component.end.isEmpty() ? inLineEnding("END:" + component.name + "\r\n", bareLineFeeds)
                                      : component.end;
    return result;
}

// Prepares a document for editing. The events and the zones needed to write their times are parsed
// into `vcalendar`; the rest stays as text in `document` and is written back from there.
EditableCalendar EditableCalendar::from(const IcsDocument &document)
{
    EditableCalendar editable;
    // Made before the first return, so a document without a calendar still has a component to
    // which events can be added.
    editable.vcalendar.reset(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    editable.document = document;
    const std::shared_ptr<IcsComponent> calendar = document.calendar();
    if (!calendar)
        return editable;
    QList<std::shared_ptr<IcsComponent>> parts;
    if (calendar->name == "VCALENDAR") {
        for (const IcsEntry &entry : calendar->entries) {
            if (entry.component)
                parts.append(entry.component);
        }
    } else {
        // The file holds a component without a VCALENDAR around it, which is then its own single
        // part.
        parts.append(calendar);
    }
    for (const std::shared_ptr<IcsComponent> &part : parts) {
        if (part->name != "VEVENT" && !isZoneName(part->name))
            continue;
        if (isZoneName(part->name)) {
            // Zones the system knows, and refused ones, are not needed to write times.
            const QByteArray tzid = part->unfolded("TZID").value_or(QByteArray()).mid(5);
            bool refused = false;
            // One refused rule in an observance is enough to keep the whole zone away from
            // libical.
            for (const auto &rule : {QByteArray("STANDARD"), QByteArray("DAYLIGHT")}) {
                for (const auto &observance : part->children(rule)) {
                    const std::optional<QByteArray> line = observance->unfolded("RRULE");
                    refused = refused
                        || (line && isRefusedZoneRule(line->mid(line->indexOf(':') + 1)));
                }
            }
            if (refused || zoneNamed(tzid).isValid())
                continue;
        }
        icalcomponent *parsed = parsedComponent(*part);
        if (!parsed) {
            // Kept as it is, and it keeps its file.
            editable.unparsedEvents += part->name == "VEVENT" ? 1 : 0;
            continue;
        }
        // From here on `vcalendar` owns the component, and `events` merely points at it.
        icalcomponent_add_component(editable.vcalendar.get(), parsed);
        if (part->name == "VEVENT") {
            // `events` and `originals` are filled together and share their index, on which text()
            // and textOf() rely.
            editable.events.append({part, parsed});
            // Parsed again rather than cloned: libical writes a clone's values differently.
            editable.originals.push_back(ComponentPtr(parsedComponent(*part)));
        }
    }
    return editable;
}

// Works out the edit by comparing the VEVENTs now in `vcalendar` with those noted by from(): one
// in both is merged into its lines, one that is gone is left out, and a new one is added at the
// end.
QByteArray EditableCalendar::text() const
{
    QSet<icalcomponent *> present;
    QList<icalcomponent *> added;
    QSet<icalcomponent *> known;
    for (const auto &[part, component] : events)
        known.insert(component);
    for (icalcomponent *vevent
         = icalcomponent_get_first_component(vcalendar.get(), ICAL_VEVENT_COMPONENT);
         vevent; vevent = icalcomponent_get_next_component(vcalendar.get(), ICAL_VEVENT_COMPONENT)) {
        present.insert(vevent);
        if (!known.contains(vevent))
            added.append(vevent);
    }
    const auto rewrite = [&](const IcsComponent &part) -> QByteArray {
        // The part is found by address, so it has to be the document's own object and not a copy.
        for (size_t i = 0; i < size_t(events.size()); ++i) {
            if (events[qsizetype(i)].first.get() != &part)
                continue;
            // A removed event may already be freed, so its pointer is looked up in `present`
            // before it is used.
            if (!present.contains(events[qsizetype(i)].second))
                return {};
            return rewrittenComponent(part, originals[i].get(), events[qsizetype(i)].second);
        }
        // Zones, other kinds of component and events that could not be parsed go back as they
        // were.
        return part.text();
    };
    const auto addedText = [&]() {
        QByteArray text;
        for (icalcomponent *vevent : added) {
            // A new changed occurrence starts from its series' text.
            const IcsComponent *base = nullptr;
            icalcomponent *baseOriginal = nullptr;
            const QByteArray uid(icalcomponent_get_uid(vevent));
            for (size_t i = 0; i < size_t(events.size()) && !base; ++i) {
                // The base is the event with the same UID and without a RECURRENCE-ID. It is
                // sought among the originals, so changes made to the series in this edit do not
                // alter what the text is compared with.
                if (uid == icalcomponent_get_uid(originals[i].get())
                    && !icalcomponent_get_first_property(
                        originals[i].get(), ICAL_RECURRENCEID_PROPERTY)) {
                    base = events[qsizetype(i)].first.get();
                    baseOriginal = originals[i].get();
                }
            }
            if (base) {
                // Copies the series' entries without its nested components. Properties the
                // occurrence shares with the series then reuse the series' raw lines, and those
                // that differ are written anew.
                IcsComponent withoutChildren = *base;
                withoutChildren.entries.clear();
                for (const IcsEntry &entry : base->entries) {
                    if (!entry.component)
                        withoutChildren.entries.append(entry);
                }
                text += rewrittenComponent(withoutChildren, baseOriginal, vevent);
            } else {
                text += propertyTextOfComponent(vevent);
            }
        }
        return text;
    };
    const std::shared_ptr<IcsComponent> calendar = document.calendar();
    // Added lines take the line ending the file already uses.
    const bool bareLineFeeds = calendar && endsWithBareLineFeed(calendar->begin);
    QByteArray result;
    for (const IcsEntry &entry : document.top) {
        if (!entry.component) {
            result += entry.raw;
            continue;
        }
        // Text around the calendar and further components at the top level are carried over
        // unchanged.
        if (entry.component != calendar) {
            result += entry.component->text();
            continue;
        }
        if (calendar->name != "VCALENDAR") {
            // A bare event: it stays bare unless a second component joins it.
            const QByteArray own = rewrite(*calendar);
            if (added.isEmpty()) {
                result += own;
            } else {
                // Several components need a VCALENDAR around them, so one is made with the old
                // event first and the new ones after it.
                result += inLineEnding(QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:")
                                  + kProductId + "\r\n",
                              bareLineFeeds)
                    + own + inLineEnding(addedText(), bareLineFeeds)
                    + inLineEnding("END:VCALENDAR\r\n", bareLineFeeds);
            }
            continue;
        }
        result += calendar->begin;
        // Every zone the events name is defined in the file, as other programs expect.
        const QByteArray zones = inLineEnding(
            zoneDefinitions(missingZones(), earliestTime(vcalendar.get())), bareLineFeeds);
        // Missing definitions go in front of the first component, after the calendar's own
        // properties. The check after the loop covers a calendar that has no component.
        bool zonesWritten = zones.isEmpty();
        for (const IcsEntry &inner : calendar->entries) {
            if (inner.component && !zonesWritten) {
                result += zones;
                zonesWritten = true;
            }
            result += inner.component ? rewrite(*inner.component) : inner.raw;
        }
        if (!zonesWritten)
            result += zones;
        result += inLineEnding(addedText(), bareLineFeeds);
        if (!result.endsWith('\n'))
            result += inLineEnding("\r\n", bareLineFeeds);
        result += calendar->end.isEmpty() ? inLineEnding("END:VCALENDAR\r\n", bareLineFeeds)
                                          : calendar->end;
    }
    return result;
}

// The zones the events use but the file does not define, without duplicates. They are checked
// against the document and not `vcalendar`, because from() leaves out the zones that the system
// knows.
QList<QByteArray> EditableCalendar::missingZones() const
{
    QSet<QByteArray> defined;
    const std::shared_ptr<IcsComponent> calendar = document.calendar();
    if (calendar && calendar->name == "VCALENDAR") {
        for (const auto &zone : calendar->children("VTIMEZONE")) {
            const std::optional<QByteArray> line = zone->unfolded("TZID");
            // "TZID:Europe/Paris" gives "Europe/Paris", and cutting at the first colon also copes
            // with parameters before it.
            if (line)
                defined.insert(line->mid(line->indexOf(':') + 1).trimmed());
        }
    }
    QList<QByteArray> missing;
    for (icalcomponent *vevent
         = icalcomponent_get_first_component(vcalendar.get(), ICAL_VEVENT_COMPONENT);
         vevent; vevent = icalcomponent_get_next_component(vcalendar.get(), ICAL_VEVENT_COMPONENT)) {
        for (const QByteArray &tzid : usedZoneIds(vevent)) {
            if (!defined.contains(tzid) && !missing.contains(tzid))
                missing.append(tzid);
        }
    }
    // Sorted so that the text does not depend on the order of a set.
    std::sort(missing.begin(), missing.end());
    return missing;
}

// A calendar of its own for one UID: a fresh header, the file's zones with the missing ones, and
// the series together with its changed occurrences. It goes by the events noted in from(), which
// must still be in `vcalendar`; newly added ones are not included.
QByteArray EditableCalendar::textOf(const QString &uid) const
{
    QByteArray result = QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:") + kProductId + "\r\n";
    const std::shared_ptr<IcsComponent> calendar = document.calendar();
    if (calendar && calendar->name == "VCALENDAR") {
        for (const auto &zone : calendar->children("VTIMEZONE"))
            result += zone->text();
    }
    result += zoneDefinitions(missingZones(), earliestTime(vcalendar.get()));
    const QByteArray utf8 = uid.toUtf8();
    for (size_t i = 0; i < size_t(events.size()); ++i) {
        if (utf8 == icalcomponent_get_uid(events[qsizetype(i)].second))
            result += rewrittenComponent(
                *events[qsizetype(i)].first, originals[i].get(), events[qsizetype(i)].second);
    }
    return result + "END:VCALENDAR\r\n";
}

// Tells whether something worth keeping is left after events were taken out of `vcalendar`. Zones
// alone do not count, while an event that could not be parsed, another component such as a VTODO,
// or a remaining VEVENT does.
bool EditableCalendar::holdsOtherComponents() const
{
    if (unparsedEvents > 0)
        return true;
    const std::shared_ptr<IcsComponent> calendar = document.calendar();
    if (!calendar || calendar->name != "VCALENDAR")
        return icalcomponent_get_first_component(vcalendar.get(), ICAL_VEVENT_COMPONENT);
    for (const IcsEntry &entry : calendar->entries) {
        if (entry.component && entry.component->name != "VTIMEZONE"
            && entry.component->name != "VEVENT")
            return true;
    }
    return icalcomponent_get_first_component(vcalendar.get(), ICAL_VEVENT_COMPONENT);
}

// Notes what a reader should find for this UID. The values come from decodeEvent and not from the
// edited event, so rounding or changes of form on the way into iCalendar do not look like
// differences later.
QList<SavedComponent> savedComponents(
    icalcomponent *vcalendar, const QString &uid, const QString &calendar)
{
    QList<SavedComponent> saved;
    const QByteArray utf8 = uid.toUtf8();
    for (icalcomponent *vevent = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
         vevent; vevent = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
        if (utf8 != icalcomponent_get_uid(vevent))
            continue;
        const std::optional<DecodedEvent> decoded = decodeEvent(vevent, vcalendar, calendar);
        if (!decoded)
            continue;
        SavedComponent component;
        if (icalproperty *id = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY)) {
            const icaltimetype time = icalproperty_get_recurrenceid(id);
            // Stays unset for the series itself. For a changed occurrence it is the key under
            // which checkReadBack looks in the overrides.
            component.replaces = instantKey(toDateTime(time, contextOf(id, time, vcalendar)));
        }
        component.start = decoded->event.startDate;
        component.end = decoded->event.endDate;
        component.title = decoded->event.title;
        saved.append(component);
    }
    return saved;
}

// Throws writeFailed when the series read into `file` does not match `saved`; it writes nothing
// itself. An unreadable file, or one without the UID, matches only an empty list.
void checkReadBack(const CachedFile &file, const QString &uid, const QList<SavedComponent> &saved)
{
    const CachedSeries *series = file.unreadable ? nullptr : file.seriesFor(uid);
    // Uses `series` without a check. That holds because the loop runs only if `took` is true and
    // `saved` is not empty, which cannot both be so without a series.
    const auto readBack = [series](const SavedComponent &component) -> const SystemEvent * {
        if (!component.replaces)
            return series->hasMaster ? &series->master.event : nullptr;
        const auto found = series->overrides.find(*component.replaces);
        return found == series->overrides.end() ? nullptr : &found->second.event;
    };
    // The counts are compared first, so a component too many is noticed as well as one too few: a
    // series with two changed occurrences needs three entries in `saved`.
    bool took = series ? qsizetype(series->overrides.size()) + (series->hasMaster ? 1 : 0)
            == saved.size()
                       : saved.isEmpty();
    for (qsizetype i = 0; took && i < saved.size(); ++i) {
        const SystemEvent *event = readBack(saved[i]);
        // Leading blanks of a title are the file's, which libical drops.
        took = event && event->startDate == saved[i].start && event->endDate == saved[i].end
            && event->title.trimmed() == saved[i].title.trimmed();
    }
    if (!took) {
        throw SystemCalendarError(SystemCalendarError::Kind::writeFailed,
            u"The change cannot be saved: "_qs + file.path
                + u" would not read back as written (the file is damaged and kept as it is)"_qs);
    }
}

// Gives the whole component, with its BEGIN and END lines and nested components, as a copy, and
// frees libical's buffer.
QByteArray propertyTextOfComponent(icalcomponent *component)
{
    char *text = icalcomponent_as_ical_string_r(component);
    QByteArray result(text);
    icalmemory_free_buffer(text);
    return result;
}

} // namespace ics

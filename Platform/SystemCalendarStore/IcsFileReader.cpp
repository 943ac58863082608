/*
 * Turns the text of one calendar file into the series that queries expand. readInto does the full
 * read: textForLibical cleans the text, libical parses it, the events are grouped by UID, and
 * decodeEvent, readMaster and readOverride fill one CachedSeries per UID with the time span it can
 * touch. quickScan gets only a UID and a rough span from plain single-event files without parsing
 * them, and gives up on anything else. seriesOf builds the same kind of series from an event held
 * in memory. The libical tree dies when readInto returns, so whatever a series keeps must be
 * copied out before.
 */
#include "Platform/SystemCalendarStore/IcsFileReader.h"

#include "Models/UuidText.h"
#include "Platform/SystemCalendarStore/IcsDocument.h"
#include "Platform/SystemCalendarStore/RecurrenceExpansion.h"
#include "Utilities/WallClockTime.h"

#include <QFile>
#include <QHash>

#include <algorithm>

namespace ics {

namespace {

// Takes the parameter as text, "PARTSTAT=ACCEPTED", and keeps what follows the first equals sign,
// so no table of libical's enum values is needed here. A missing parameter gives a null string.
QString participantParameter(icalproperty *property, icalparameter_kind kind)
{
    icalparameter *parameter = icalproperty_get_first_parameter(property, kind);
    if (!parameter)
        return {};
    return text(icalparameter_as_ical_string(parameter)).section(u'=', 1);
}

SystemParticipant participantOf(icalproperty *property)
{
    SystemParticipant participant;
    participant.url = text(icalproperty_get_value_as_string(property));
    if (icalparameter *cn = icalproperty_get_first_parameter(property, ICAL_CN_PARAMETER))
        participant.name = text(icalparameter_get_cn(cn));
    participant.status = participantParameter(property, ICAL_PARTSTAT_PARAMETER);
    participant.role = participantParameter(property, ICAL_ROLE_PARAMETER);
    participant.type = participantParameter(property, ICAL_CUTYPE_PARAMETER);
    return participant;
}

// A null QDateTime stands for a property that is absent, null or not a valid time, so callers can
// assign the result without a check.
QDateTime propertyDateTime(icalcomponent *component, icalproperty_kind kind)
{
    icalproperty *property = icalcomponent_get_first_property(component, kind);
    if (!property)
        return {};
    const icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(property));
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return {};
    return toDateTime(time, contextOf(property, time, nullptr));
}

// A strict reader for DTSTART and DTEND in the quick scan. Any form it does not know gives
// nullopt, which makes quickScan give up on the file instead of working with a guessed time.
std::optional<QDateTime> scannedTime(const QByteArray &line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    const QByteArray value = line.mid(colon + 1).trimmed();
    const QList<QByteArray> parameters = line.left(colon).split(';');
    QByteArray tzid;
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QByteArray parameter = parameters[i].toUpper();
        // A quoted TZID fails this test and ends the scan in the branch below: quotes may hold a
        // colon or semicolon, at which the plain splitting above would cut.
        if (parameter.startsWith("TZID=") && !parameters[i].contains('"'))
            tzid = parameters[i].mid(5);
        else if (parameter != "VALUE=DATE" && parameter != "VALUE=DATE-TIME")
            return std::nullopt;
    }
    // Indexes the value without a bounds check, so the size has to be tested before each use. A
    // character that is no digit gives -1, which is not a valid month, day, hour, minute or
    // second.
    auto number = [&value](qsizetype at, qsizetype length) {
        int result = 0;
        for (qsizetype i = at; i < at + length; ++i) {
            if (value[i] < '0' || value[i] > '9')
                return -1;
            result = result * 10 + (value[i] - '0');
        }
        return result;
    };
    if (value.size() < 8)
        return std::nullopt;
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    if (!date.isValid())
        return std::nullopt;
    if (value.size() == 8)
        return localWallClockTime(date, QTime(0, 0));
    // Three lengths are accepted: 8 for 20240105, 15 for 20240105T093000 and 16 for the same with
    // a closing Z.
    const bool isUtc = value.size() == 16 && value.endsWith('Z');
    if ((value.size() != 15 && !isUtc) || value[8] != 'T')
        return std::nullopt;
    const QTime time(number(9, 2), number(11, 2), number(13, 2));
    if (!time.isValid())
        return std::nullopt;
    if (isUtc)
        return QDateTime(date, time, Qt::UTC);
    if (tzid.isEmpty())
        return localWallClockTime(date, time);
    // A zone the system does not know may be defined by a block in the file itself, which only the
    // full read can use.
    const QTimeZone zone = zoneNamed(tzid);
    if (!zone.isValid())
        return std::nullopt;
    return wallClockTime(date, time, zone);
}

// The task-block marks; a list identifier that is not a UUID is dropped, never guessed at.
void readMarks(icalcomponent *vevent, SystemEvent &event)
{
    for (icalproperty *property = icalcomponent_get_first_property(vevent, ICAL_X_PROPERTY);
         property; property = icalcomponent_get_next_property(vevent, ICAL_X_PROPERTY)) {
        const char *name = icalproperty_get_x_name(property);
        if (!name)
            continue;
        const QString value = text(icalproperty_get_value_as_string(property)).trimmed();
        if (qstricmp(name, kTaskBlockProperty) == 0) {
            // Any value but TRUE clears the mark, and when the property is repeated the last one
            // counts.
            event.isTaskBlock = value.compare(u"TRUE", Qt::CaseInsensitive) == 0;
        } else if (qstricmp(name, kTaskListIdProperty) == 0) {
            if (const std::optional<QUuid> list = uuidFromText(QStringView(value))) {
                event.taskListIdentifier = uuidText(*list);
            } else {
                qCWarning(lcSystemCalendar).noquote()
                    << "Ignoring a task list identifier that is not a UUID in the event"
                    << event.identifier;
            }
        }
    }
}

// Sets only the flag and logs the reason; the caller has already emptied the series and returns
// right after.
void markUnreadable(CachedFile &file, const char *why)
{
    file.unreadable = true;
    qCWarning(lcSystemCalendar).noquote()
        << "Skipping calendar file that cannot be parsed, kept as it is:" << file.path << "("
        << why << ")";
}

} // namespace

// The alarms as offsets from the start. RFC 5545 gives a moment-trigger in UTC; one that is
// neither a moment nor a duration is not an alarm anybody can keep, and is skipped.
void readAlarms(icalcomponent *vevent, SystemEvent &event)
{
    // Uses event.startDate and event.endDate, so both must be set before this is called;
    // decodeEvent therefore calls it last.
    for (icalcomponent *alarm = icalcomponent_get_first_component(vevent, ICAL_VALARM_COMPONENT);
         alarm; alarm = icalcomponent_get_next_component(vevent, ICAL_VALARM_COMPONENT)) {
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        SystemAlarm read;
        if (!icaltime_is_null_time(value.time)) {
            if (!icaltime_is_valid_time(value.time))
                continue;
            const QDateTime at = QDateTime::fromSecsSinceEpoch(
                qint64(icaltime_as_timet_with_zone(value.time, icaltimezone_get_utc_timezone())),
                Qt::UTC);
            // A start at 10:00 UTC with a trigger at 09:45 UTC gives -900 seconds; alarms before
            // the start are negative.
            read.relativeOffset = event.startDate.secsTo(at);
        } else {
            read.relativeOffset = icaldurationtype_as_int(value.duration);
            icalparameter *related
                = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
            // An offset from the end is moved to the start: for a one-hour event, five minutes
            // before the end is -300 + 3600 = 3300.
            if (related && icalparameter_get_related(related) == ICAL_RELATED_END)
                read.relativeOffset += event.startDate.secsTo(event.endDate);
        }
        icalproperty *action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
        // An alarm without an ACTION counts as a display alarm, and so does one with an action not
        // listed here.
        switch (action ? icalproperty_get_action(action) : ICAL_ACTION_DISPLAY) {
        case ICAL_ACTION_EMAIL: read.action = SystemAlarm::Action::email; break;
        case ICAL_ACTION_AUDIO: read.action = SystemAlarm::Action::audio; break;
        case ICAL_ACTION_PROCEDURE: read.action = SystemAlarm::Action::procedure; break;
        default: read.action = SystemAlarm::Action::display; break;
        }
        event.alarms.append(read);
    }
}

// Decodes a master and a changed occurrence alike. An event without a UID, or without a valid
// DTSTART from year 1 on, gives nullopt; other missing properties just leave their field empty.
// The order matters: start and end contexts and the duration first, then endDate, which is
// computed from them, then the alarms, which are measured against both dates.
std::optional<DecodedEvent> decodeEvent(
    icalcomponent *vevent, icalcomponent *vcalendar, const QString &calendarIdentifier)
{
    DecodedEvent decoded;
    SystemEvent &event = decoded.event;
    event.identifier = text(icalcomponent_get_uid(vevent));
    if (event.identifier.isEmpty())
        return std::nullopt;
    icalproperty *dtstart = icalcomponent_get_first_property(vevent, ICAL_DTSTART_PROPERTY);
    if (!dtstart)
        return std::nullopt;
    const icaltimetype start = icalproperty_get_dtstart(dtstart);
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start) || start.year < 1)
        return std::nullopt;
    decoded.start = start;
    // Only the naive fields are kept here; the zone lives in startContext, which is worked out
    // from the untouched `start`.
    decoded.start.zone = nullptr;
    decoded.startContext = contextOf(dtstart, start, vcalendar);
    event.calendarIdentifier = calendarIdentifier;
    event.isAllDay = start.is_date != 0;
    event.startDate = toDateTime(start, decoded.startContext);

    if (icalproperty *dtend = icalcomponent_get_first_property(vevent, ICAL_DTEND_PROPERTY)) {
        icaltimetype end = icalproperty_get_dtend(dtend);
        // Only UTC is kept as a zone on the time itself; any other zone is found by contextOf from
        // the property.
        end.zone = icaltime_is_utc(end) ? end.zone : nullptr;
        decoded.endContext = contextOf(dtend, end, vcalendar);
        const QDateTime endDate = toDateTime(end, decoded.endContext);
        // DTEND is exclusive for all-day events: from 5 January to 7 January gives 2 days, 5 and 6
        // January.
        if (event.isAllDay) {
            // An all-day DTEND on its DTSTART (or before) still means that one day, as other
            // calendar programs read it.
            decoded.wallDuration = std::max<qint64>(1, dateOf(start).daysTo(dateOf(end)));
        } else if (decoded.endContext.kind == decoded.startContext.kind
            && decoded.endContext.tzid == decoded.startContext.tzid) {
            // With both ends in one zone the length is counted on the wall clock. An event from
            // 23:00 to 07:00 has 28800 seconds even when the clocks change that night, so each
            // repetition also ends at 07:00.
            decoded.wallDuration = std::max<qint64>(0, naive(start).secsTo(naive(end)));
        } else {
            // With different zones no single wall clock fits, so the elapsed time is kept in
            // milliseconds. An end that gives no valid time counts as the start, for a length of
            // 0.
            decoded.endInStartZone = false;
            decoded.exactDuration = std::max<qint64>(
                0, event.startDate.msecsTo(endDate.isValid() ? endDate : event.startDate));
        }
    } else if (icalproperty *duration
        = icalcomponent_get_first_property(vevent, ICAL_DURATION_PROPERTY)) {
        // All-day events take whole days only: P2D is 172800 / 86400 = 2, while PT36H is cut from
        // 1.5 to 1. Zero and negative durations are raised to the minimum.
        const int seconds = icaldurationtype_as_int(icalproperty_get_duration(duration));
        decoded.endContext = decoded.startContext;
        decoded.wallDuration = event.isAllDay ? std::max<qint64>(1, seconds / 86400)
                                              : std::max<qint64>(0, qint64(seconds));
    } else {
        // An all-day event without an end lasts its one day; a timed one is an instant.
        decoded.endContext = decoded.startContext;
        decoded.wallDuration = event.isAllDay ? 1 : 0;
    }
    // Goes through the same function that gives the series its end at UNTIL, so both follow one
    // rule. It reads the contexts and durations set above.
    event.endDate = occurrenceEnd(decoded, start, event.startDate);

    event.title = text(icalcomponent_get_summary(vevent));
    event.notes = text(icalcomponent_get_description(vevent));
    event.location = text(icalcomponent_get_location(vevent));
    // The property's value comes without its name; the prefix is added here, and seriesOf takes it
    // off again.
    if (icalproperty *rrule = icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY))
        event.recurrenceRule = u"RRULE:"_qs + text(icalproperty_get_value_as_string(rrule));
    if (icalproperty *status = icalcomponent_get_first_property(vevent, ICAL_STATUS_PROPERTY))
        event.status = text(icalproperty_get_value_as_string(status));
    event.creationDate = propertyDateTime(vevent, ICAL_CREATED_PROPERTY);
    event.lastModifiedDate = propertyDateTime(vevent, ICAL_LASTMODIFIED_PROPERTY);
    if (icalproperty *organizer = icalcomponent_get_first_property(vevent, ICAL_ORGANIZER_PROPERTY))
        event.organizer = participantOf(organizer);
    for (icalproperty *attendee = icalcomponent_get_first_property(vevent, ICAL_ATTENDEE_PROPERTY);
         attendee; attendee = icalcomponent_get_next_property(vevent, ICAL_ATTENDEE_PROPERTY))
        event.attendees.append(participantOf(attendee));
    readMarks(vevent, event);
    readAlarms(vevent, event);
    return decoded;
}

namespace {

// One content line of a file: its physical line plus every continuation line.
struct ContentLine
{
    qsizetype from = 0;
    qsizetype to = 0; // past its last line end
    bool folded = false;
};

// The end lies past `from` whenever `from` is inside the data, so loops that continue at `to`
// always move on.
ContentLine contentLineAt(const QByteArray &data, qsizetype from)
{
    ContentLine line;
    line.from = from;
    line.to = contentLineEnd(data, from, &line.folded);
    return line;
}

// A view into `data`, which must outlive it. Only the closing line ends are cut; folds inside the
// line are still there, so callers that need the whole value have to look at `folded`.
QByteArrayView trimmedLine(const QByteArray &data, const ContentLine &line)
{
    QByteArrayView view(data.constData() + line.from, line.to - line.from);
    while (!view.isEmpty() && (view.endsWith('\n') || view.endsWith('\r')))
        view.chop(1);
    return view;
}

qsizetype nameLength(QByteArrayView line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != ':' && line[end] != ';')
        ++end;
    return end;
}

// Compares the whole name without regard to case: "dtstart" matches DTSTART, but DTSTARTX does
// not, as the lengths differ.
bool named(QByteArrayView line, qsizetype nameEnd, const char *name)
{
    return qstrnicmp(line.data(), nameEnd, name, -1) == 0;
}

// Keeps the case, since zone identifiers need it; callers comparing component names convert to
// upper case themselves.
QByteArray valueText(QByteArrayView line, qsizetype)
{
    const qsizetype colon = line.indexOf(':');
    return colon < 0 ? QByteArray() : line.sliced(colon + 1).toByteArray().trimmed();
}

// The text handed to libical: time-zone blocks of zones the system knows are left out (the
// system's zone data is used for them), blocks with rules finer than monthly or that can
// never apply are refused
// (their times read as floating), content lines longer than libical handles in reasonable
// time are left out, and a bare VEVENT gets the VCALENDAR around it. The file itself keeps
// all of it.
// The blanks a property's value starts with (libical drops them while parsing).
QByteArray leadingBlanks(QByteArrayView line)
{
    // A colon inside a quoted parameter does not start the value, so quotes are tracked up to the
    // first colon outside them.
    bool quoted = false;
    qsizetype at = 0;
    for (; at < line.size(); ++at) {
        if (line[at] == '"')
            quoted = !quoted;
        else if (line[at] == ':' && !quoted)
            break;
    }
    // For "SUMMARY:  Lunch" the colon is at 7 and `end` stops at 10, which gives the two blanks.
    // Without a colon `end` starts past the line, the loop does not run and the result is empty.
    qsizetype end = at + 1;
    while (end < line.size() && (line[end] == ' ' || line[end] == '\t'))
        ++end;
    return end > at + 1 ? line.sliced(at + 1, end - at - 1).toByteArray() : QByteArray();
}

// Works in one pass, copying lines to `result` while `open` follows the nesting. `summaryBlanks`
// gets one entry per BEGIN:VEVENT in file order, and readInto pairs the entries with the parsed
// events by position, so no event may be dropped or reordered here.
QByteArray textForLibical(
    const QByteArray &data, const QString &path, QList<QByteArray> &summaryBlanks)
{
    QByteArray result;
    result.reserve(data.size());
    bool sawCalendar = false;
    bool sawComponent = false;
    QList<QByteArray> open; // innermost last
    qsizetype zoneDepth = -1; // where in `open` the zone block being judged is
    // The offset in `result` where the block starts. The block is copied first and cut off again
    // at its end, because its TZID and rules are known only then.
    qsizetype zoneFrom = -1;
    QByteArray zoneId;
    bool zoneRefused = false;
    // Closes the innermost `count` components; all but the last of them lack their END line
    // in the file (the last too unless `lastEnd` is that line), and libical gets one.
    const auto close = [&](qsizetype count, QByteArrayView lastEnd) {
        // With VCALENDAR, VEVENT and VALARM open, an END:VEVENT closes two: the alarm gets a made
        // END:VALARM, then the event gets the END line from the file.
        for (qsizetype i = 0; i < count; ++i) {
            const QByteArray name = open.takeLast();
            if (!result.isEmpty() && !result.endsWith('\n'))
                result += "\r\n";
            if (i + 1 < count || lastEnd.isEmpty())
                result += "END:" + name + "\r\n";
            else
                result.append(lastEnd);
            // After takeLast the size equals the index of the component just removed, so this
            // holds only when the zone block itself closes, not for the STANDARD and DAYLIGHT
            // parts inside it.
            if (open.size() != zoneDepth)
                continue;
            // Asked before the refusal counts: a zone the system knows loses its block anyway, so
            // its bad rules affect no times and need no warning.
            const bool known = zoneNamed(zoneId).isValid();
            if (zoneRefused && !known) {
                qCWarning(lcSystemCalendar).noquote()
                    << "Refusing the time zone" << QString::fromUtf8(zoneId) << "of" << path
                    << "(its rules repeat more often than monthly or can never apply); its times"
                    << "are read as local";
            }
            // Removes everything since the BEGIN line, including the END line appended just above.
            if (known || zoneRefused)
                result.truncate(zoneFrom);
            zoneDepth = -1;
        }
    };
    for (qsizetype from = 0; from < data.size();) {
        const ContentLine content = contentLineAt(data, from);
        from = content.to;
        const QByteArrayView line = trimmedLine(data, content);
        const qsizetype nameEnd = nameLength(line);
        // Tested before the line is looked at, so an overlong line has no effect on the nesting or
        // the zone state. The size includes folds and line ends, as a content line in IcsDocument
        // does.
        if (content.to - content.from > kLongestLibicalLine) {
            qCWarning(lcSystemCalendar).noquote()
                << "Leaving out a line of" << (content.to - content.from) << "bytes of" << path
                << "(kept in the file)";
            continue;
        }
        const QByteArrayView raw(data.constData() + content.from, content.to - content.from);
        if (named(line, nameEnd, "END")) {
            const qsizetype closed
                = componentsClosedBy(open, false, valueText(line, nameEnd).toUpper());
            // An END that closes nothing is no END to libical either, which would close the
            // innermost component with it.
            if (closed > 0)
                close(closed, raw);
            continue;
        }
        if (named(line, nameEnd, "BEGIN")) {
            const QByteArray component = valueText(line, nameEnd).toUpper();
            // Closing comes before the zone offset is taken below, so END lines made for
            // unfinished components stay outside a block that may be cut away. The empty view
            // makes each closed component get such a line.
            close(componentsClosedBy(open, true, component), {});
            // The first component alone decides whether the text needs a VCALENDAR put around it.
            if (!sawComponent)
                sawCalendar = component == "VCALENDAR";
            sawComponent = true;
            if (component == "VEVENT")
                summaryBlanks.append(QByteArray());
            if (isZoneName(component) && zoneDepth < 0) {
                // The size before the append is the index the zone will have in `open`, which
                // `close` compares with.
                zoneDepth = open.size();
                zoneFrom = result.size();
                zoneId.clear();
                zoneRefused = false;
            }
            open.append(component);
        } else if (!open.isEmpty() && open.last() == "VEVENT" && named(line, nameEnd, "SUMMARY")
            && summaryBlanks.last().isEmpty()) {
            summaryBlanks.last() = leadingBlanks(line);
        } else if (zoneDepth >= 0 && named(line, nameEnd, "TZID") && zoneId.isEmpty()) {
            zoneId = valueText(line, nameEnd);
        } else if (zoneDepth >= 0 && named(line, nameEnd, "RRULE")
            && isRefusedZoneRule(valueText(line, nameEnd))) {
            zoneRefused = true;
        }
        // Lines are copied with their folds and line ends; libical unfolds them itself.
        result.append(raw.data(), raw.size());
    }
    // Ends whatever the file left open, which also passes judgement on a zone block that runs to
    // the end of the text.
    close(open.size(), {});
    if (sawComponent && !sawCalendar) {
        qCWarning(lcSystemCalendar).noquote()
            << "Reading calendar file without VCALENDAR as other programs do:" << path;
        result = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + result
            + (result.endsWith('\n') ? "" : "\r\n") + "END:VCALENDAR\r\n";
    }
    return result;
}

// The occurrences of a series cannot be told without its UNTIL and COUNT in its own terms:
// UNTIL is compared in the series' local time, where the iterator works.
void prepareRule(CachedSeries &series)
{
    const DecodedEvent &master = series.master;
    const icaltimetype until = series.rule.until;
    // A rule without UNTIL, whether endless or limited by COUNT, needs no change.
    if (icaltime_is_null_time(until))
        return;
    // For a series in New York, UNTIL=20240110T170000Z becomes 12:00 on 10 January, the wall time
    // its occurrences are compared in.
    if (icaltime_is_utc(until) && !master.event.isAllDay) {
        const QDateTime instant = toDateTime(until, TimeContext::utcTime());
        series.rule.until = localFields(instant, master.startContext, false);
    } else if (master.event.isAllDay && !until.is_date) {
        const QDateTime instant
            = toDateTime(until, icaltime_is_utc(until) ? TimeContext::utcTime() : TimeContext {});
        series.rule.until
            = fromNaive(QDateTime(instant.toLocalTime().date(), QTime(0, 0), Qt::UTC), true);
    } else if (!master.event.isAllDay && until.is_date) {
        // A date UNTIL on a timed series still includes that whole day.
        series.rule.until.is_date = 0;
        series.rule.until.hour = 23;
        series.rule.until.minute = 59;
        series.rule.until.second = 59;
    }
    // The fields are now naive, like those of the master's start; a leftover zone would make them
    // mean another moment.
    series.rule.until.zone = nullptr;
}

// Whether DTSTART is an occurrence the rule does not give, and whether the series has no
// occurrence at all (a rule that ends before its DTSTART, with nothing else).
void placeStart(CachedSeries &series, qint64 &libicalNs, bool &neverOccurs)
{
    // Expects prepareRule to have run: only then are UNTIL and the start both naive times of the
    // same clock and can be compared directly.
    const icaltimetype until = series.rule.until;
    const QDateTime start = naive(series.master.start);
    // An UNTIL before the start means the rule gives nothing, so the series lives only on its
    // extra dates and changed occurrences. There is no first occurrence to search for then.
    if (!icaltime_is_null_time(until) && naive(until) < start) {
        neverOccurs = series.extraDates.isEmpty() && series.overrides.empty();
        return;
    }
    const std::optional<icaltimetype> first = firstRuleStart(series, libicalNs);
    // A weekly rule for Tuesdays on a series starting Monday 1 January 2024 first gives 2 January,
    // so the start is marked as an occurrence of its own. A rule that gives nothing marks it as
    // well.
    series.startOutsideRule = !first || naive(*first) != start;
}

// Expects series.uid and series.master to be filled. Reads the rule, then the excluded dates, then
// the extra dates, and only afterwards places the start, since that looks at the extra dates. An
// invalid `seriesEnd` means the end is open and becomes the largest qint64.
void readMaster(CachedSeries &series, icalcomponent *master, icalcomponent *vcalendar,
    const CachedFile &file, qint64 &libicalNs)
{
    QDateTime seriesEnd = series.master.event.endDate;
    if (icalproperty *rrule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY)) {
        series.rule = icalproperty_get_rrule(rrule);
        // The RSCALE text belongs to the parsed file. The series takes its own copy and points the
        // rule at it; a QByteArray keeps its buffer when moved, so the pointer survives moving the
        // series into the file.
        if (series.rule.rscale) {
            series.rscale = QByteArray(series.rule.rscale);
            series.rule.rscale = series.rscale.data();
        }
        series.hasRule = series.rule.freq != ICAL_NO_RECURRENCE;
        if (series.hasRule) {
            // The end of the first occurrence says nothing about a repeating series. Only UNTIL
            // gives a bound, the end of an occurrence starting right then; a rule with just a
            // COUNT stays open.
            seriesEnd = QDateTime();
            prepareRule(series);
            if (!icaltime_is_null_time(series.rule.until)) {
                const QDateTime untilStart = toDateTime(series.rule.until, series.master.startContext);
                seriesEnd = occurrenceEnd(series.master, series.rule.until, untilStart);
            }
        }
    }
    for (icalproperty *exdate = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY);
         exdate; exdate = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype time = icalproperty_get_exdate(exdate);
        if (icaltime_is_null_time(time))
            continue;
        // All-day occurrences are keyed by local midnight, so a time given on such an EXDATE is
        // ignored.
        if (series.master.event.isAllDay || time.is_date) {
            series.exceptionDates.insert(
                instantKey(QDateTime(dateOf(time), QTime(0, 0), Qt::LocalTime)));
            // Days are stored as negative numbers, apart from the keys of moments: 1 January 1970
            // gives -1 and 11 January 1970 gives -(10) - 1 = -11. The extra 1 keeps the first day
            // from becoming 0.
            if (time.is_date && !series.master.event.isAllDay) {
                // A date excludes the occurrence of that day, whatever its time.
                series.exceptionDates.insert(-(QDate(1970, 1, 1).daysTo(dateOf(time))) - 1);
            }
        } else {
            // Keyed by the moment, so an EXDATE may be written in another zone than DTSTART and
            // still hit its occurrence.
            series.exceptionDates.insert(
                instantKey(toDateTime(time, contextOf(exdate, time, vcalendar))));
        }
    }
    for (icalproperty *rdate = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY);
         rdate; rdate = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
        ExtraDate extra;
        if (!icaltime_is_null_time(value.time)) {
            // A plain date or time leaves extra.end invalid; only a PERIOD sets it.
            extra.start = toDateTime(value.time, contextOf(rdate, value.time, vcalendar));
        } else if (!icaltime_is_null_time(value.period.start)) {
            // A PERIOD brings its own end or duration.
            const TimeContext context = contextOf(rdate, value.period.start, vcalendar);
            extra.start = toDateTime(value.period.start, context);
            if (!icaltime_is_null_time(value.period.end)) {
                extra.end = toDateTime(value.period.end, contextOf(rdate, value.period.end, vcalendar));
            } else if (!icaldurationtype_is_null_duration(value.period.duration)) {
                extra.end = extra.start.addSecs(icaldurationtype_as_int(value.period.duration));
            }
            // A period that ends before it starts is kept as an instant instead of getting a
            // negative length.
            if (extra.end.isValid() && extra.end < extra.start)
                extra.end = extra.start;
        }
        if (!extra.start.isValid())
            continue;
        series.extraDates.append(extra);
        seriesEnd = QDateTime(); // kept simple: series with RDATEs are always expanded
    }
    series.seriesStartMs = series.master.event.startDate.toMSecsSinceEpoch();
    series.seriesEndMs = seriesEnd.isValid() ? seriesEnd.toMSecsSinceEpoch()
                                             : std::numeric_limits<qint64>::max();
    // Kept apart because seriesStartMs is moved back later for changed occurrences and shifts,
    // while this stays at the master's own start.
    series.masterStartMs = series.seriesStartMs;
    bool neverOccurs = false;
    if (series.hasRule && canNeverMatch(series.rule)) {
        qCWarning(lcSystemCalendar).noquote()
            << "The rule of the series" << series.uid << "of" << file.path
            << "can never match; only its start is shown";
    }
    // Needs the rule prepared and the extra dates read, so it cannot move further up.
    if (series.hasRule)
        placeStart(series, libicalNs, neverOccurs);
    if (neverOccurs) {
        qCWarning(lcSystemCalendar).noquote()
            << "The series" << series.uid << "of" << file.path << "never occurs";
    }
}

// Called only for events that have a RECURRENCE-ID, which is used here without a null check. One
// whose RECURRENCE-ID is null or that cannot be decoded is dropped, and the occurrence it meant to
// change stays as the master gives it.
void readOverride(CachedSeries &series, icalcomponent *vevent, icalcomponent *vcalendar,
    const CachedFile &file)
{
    icalproperty *recurrenceId = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY);
    const icaltimetype time = icalproperty_get_recurrenceid(recurrenceId);
    std::optional<DecodedEvent> override = decodeEvent(vevent, vcalendar, file.calendarIdentifier);
    if (icaltime_is_null_time(time) || !override)
        return;
    // The occurrence is known by the moment it had before the change, not by its new start; this
    // is the key in `overrides`.
    const QDateTime original = toDateTime(time, contextOf(recurrenceId, time, vcalendar));
    override->event.occurrenceDate = original;
    override->event.isDetached = true;
    icalparameter *range = icalproperty_get_first_parameter(recurrenceId, ICAL_RANGE_PARAMETER);
    if (range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE) {
        // An occurrence at 10:00 changed to run from 11:30 to 12:00 gives a shift of 5400000 and a
        // length of 1800000 milliseconds for it and those after it.
        FutureChange change;
        change.fromMs = instantKey(original);
        change.shiftMs = original.msecsTo(override->event.startDate);
        change.lengthMs = override->event.startDate.msecsTo(override->event.endDate);
        change.event = *override;
        // Keeps the changes sorted by fromMs with one per moment. The new one goes before the
        // first later change, or replaces one for the same moment, so the last in the file counts.
        const auto later = std::find_if(series.futureChanges.begin(), series.futureChanges.end(),
            [&](const FutureChange &other) { return other.fromMs >= change.fromMs; });
        if (later != series.futureChanges.end() && later->fromMs == change.fromMs)
            *later = std::move(change);
        else
            series.futureChanges.insert(later, std::move(change));
    }
    // Comes last because it moves the event away, which the change above has copied. A second
    // override of the same occurrence replaces the first.
    series.overrides.insert_or_assign(instantKey(original), std::move(*override));
}

// The parsed file is freed after reading: embedded zones the events use are kept as copies.
class ZoneKeeper
{
public:
    // Points an embedded zone at a copy the context shares ownership of. Contexts with other kinds
    // of zone, or with a copy already, are left alone, so calling it twice does no harm.
    void keep(TimeContext &context)
    {
        if (context.kind != TimeContext::Kind::embeddedZone || context.owned)
            return;
        // Looked up by TZID, so events naming the same zone share one copy. That holds within one
        // file only, as another file may define the same name differently; readInto makes a new
        // keeper for each.
        auto found = m_copies.find(context.tzid);
        if (found == m_copies.end())
            found = m_copies.insert(context.tzid, ownedCopy(context.embedded));
        context.owned = *found;
        context.embedded = found->get();
        // Without a copy there is no zone to compute with, so the times are read as floating
        // instead of through a null pointer.
        if (!context.embedded)
            context.kind = TimeContext::Kind::floating;
    }
    void keep(DecodedEvent &event)
    {
        keep(event.startContext);
        keep(event.endContext);
    }

private:
    QHash<QByteArray, std::shared_ptr<icaltimezone>> m_copies;
};

} // namespace

// Builds a series from an event alone, with no file behind it, doing what readMaster does for a
// parsed one. There are no excluded, extra or changed dates, as a SystemEvent's rule text does not
// carry them. Gives nullopt when there is no rule, no valid start or a rule libical cannot read.
std::optional<CachedSeries> seriesOf(const SystemEvent &event, qint64 &libicalNs)
{
    QString body = event.recurrenceRule.trimmed();
    if (body.startsWith(u"RRULE:", Qt::CaseInsensitive))
        body = body.mid(6).trimmed();
    if (body.isEmpty() || !event.startDate.isValid())
        return std::nullopt;
    const QByteArray text = body.toUtf8();
    // icalerrno keeps its value between calls, so it is cleared before parsing to see only this
    // rule's errors, and again after so that later code does not find them.
    icalerror_clear_errno();
    CachedSeries series;
    series.rule = ruleFromText(text.constData(), series.rscale);
    const bool unreadable = series.rule.freq == ICAL_NO_RECURRENCE || icalerrno != ICAL_NO_ERROR;
    icalerror_clear_errno();
    if (unreadable)
        return std::nullopt;
    series.uid = event.identifier;
    series.hasMaster = true;
    series.hasRule = true;
    DecodedEvent &master = series.master;
    master.event = event;
    // An event without a valid end is treated as ending at its start; the all-day branch still
    // raises that to one day.
    const QDateTime end = event.endDate.isValid() ? event.endDate : event.startDate;
    if (event.isAllDay) {
        const QDate first = event.startDate.toLocalTime().date();
        master.start = fromNaive(QDateTime(first, QTime(0, 0), Qt::UTC), true);
        // The end is exclusive, so one second is taken off first: from 5 January to midnight on 7
        // January, the last day is the 6th and the result is 1 + 1 = 2. An end equal to the start
        // gives 0, raised to 1.
        master.wallDuration = std::max<qint64>(1, first.daysTo(end.toLocalTime().addSecs(-1).date()) + 1);
        master.event.startDate = QDateTime(first, QTime(0, 0), Qt::LocalTime);
        master.event.endDate = master.event.startDate.addDays(master.wallDuration);
    } else {
        // A start that is neither in a named zone nor in UTC keeps the default context.
        if (event.startDate.timeSpec() == Qt::TimeZone) {
            master.startContext.kind = TimeContext::Kind::zone;
            master.startContext.zone = event.startDate.timeZone();
        } else if (event.startDate.timeSpec() == Qt::UTC) {
            master.startContext = TimeContext::utcTime();
        }
        // The end is measured in the start's zone whatever zone it was given in, so the wall-clock
        // length is enough and exactDuration stays unused.
        master.endContext = master.startContext;
        master.start = localFields(event.startDate, master.startContext, false);
        master.wallDuration = std::max<qint64>(
            0, naive(master.start).secsTo(naive(localFields(end, master.startContext, false))));
        master.event.endDate = end;
    }
    // Reads the master's start context and all-day flag, so it has to follow the branches above.
    prepareRule(series);
    QDateTime seriesEnd;
    if (!icaltime_is_null_time(series.rule.until)) {
        const QDateTime untilStart = toDateTime(series.rule.until, master.startContext);
        seriesEnd = occurrenceEnd(master, series.rule.until, untilStart);
    }
    series.seriesStartMs = master.event.startDate.toMSecsSinceEpoch();
    series.seriesEndMs = seriesEnd.isValid() ? seriesEnd.toMSecsSinceEpoch()
                                             : std::numeric_limits<qint64>::max();
    series.masterStartMs = series.seriesStartMs;
    bool neverOccurs = false;
    // The result in `neverOccurs` is not used: a series without occurrences is returned like any
    // other.
    placeStart(series, libicalNs, neverOccurs);
    return series;
}

// Tells which rules keep an embedded zone block from reaching libical. The frequency is looked for
// in the text first, so FREQ=DAILY is refused without parsing; monthly and yearly rules are parsed
// and refused only when they are unreadable or can never match.
bool isRefusedZoneRule(const QByteArray &rule)
{
    const QByteArray upper = rule.trimmed().toUpper();
    for (const char *frequency :
        {"FREQ=SECONDLY", "FREQ=MINUTELY", "FREQ=HOURLY", "FREQ=DAILY", "FREQ=WEEKLY"}) {
        if (upper.contains(frequency))
            return true;
    }
    icalerror_clear_errno();
    QByteArray rscale;
    const icalrecurrencetype parsed = ruleFromText(upper.constData(), rscale);
    const bool unreadable = parsed.freq == ICAL_NO_RECURRENCE || icalerrno != ICAL_NO_ERROR;
    icalerror_clear_errno();
    return unreadable || canNeverMatch(parsed);
}

// Reads just enough to tell whether a file can matter to a time range. It handles one VCALENDAR
// with one non-repeating VEVENT; anything that could make the UID or the span differ from what is
// seen here gives nullopt. The span is deliberately wide, never exact.
std::optional<QuickScan> quickScan(const QByteArray &data)
{
    QuickScan scan;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    int calendars = 0;
    int events = 0;
    bool inZone = false;
    QByteArray zoneId;
    for (qsizetype from = 0; from < data.size();) {
        const ContentLine content = contentLineAt(data, from);
        from = content.to;
        const QByteArrayView line = trimmedLine(data, content);
        if (line.isEmpty())
            continue;
        const qsizetype nameEnd = nameLength(line);
        const auto is = [&](const char *name) { return named(line, nameEnd, name); };
        if (inZone) {
            // The system's zone data stands in for a block of a zone it knows.
            if (is("TZID") && zoneId.isEmpty()) {
                // The line view still holds the fold, so the name would not match the system's.
                if (content.folded)
                    return std::nullopt;
                zoneId = valueText(line, nameEnd);
            } else if (is("BEGIN") || is("END")) {
                // Anything but a whole block of observances is left to the full read.
                const QByteArray component = valueText(line, nameEnd).toUpper();
                if (is("END") && component == "VTIMEZONE") {
                    // A block for a zone the system does not know would have to be evaluated,
                    // which needs libical.
                    if (!zoneNamed(zoneId).isValid())
                        return std::nullopt;
                    inZone = false;
                } else if (component != "STANDARD" && component != "DAYLIGHT") {
                    return std::nullopt;
                }
            }
            continue;
        }
        // The nesting is not followed, only which components appear. A task, a journal or an
        // unknown component ends the scan.
        if (is("BEGIN") || is("END")) {
            const QByteArray component = valueText(line, nameEnd).toUpper();
            if (is("BEGIN") && component == "VCALENDAR") {
                ++calendars;
            } else if (is("BEGIN") && component == "VEVENT") {
                ++events;
            } else if (is("BEGIN") && component == "VTIMEZONE") {
                inZone = true;
                zoneId.clear();
            } else if (component != "VCALENDAR" && component != "VEVENT" && component != "VALARM") {
                return std::nullopt;
            }
        } else if (is("RRULE") || is("RDATE") || is("EXDATE") || is("EXRULE") || is("RECURRENCE-ID")
            || is("DURATION")) {
            // These make an event repeat, change a repetition or set its end by a length. The test
            // holds inside alarms too, so a repeating alarm with a DURATION also sends the file to
            // the full read.
            return std::nullopt;
        } else if (is("UID")) {
            // Only a plain "UID:value" on one line is taken. A second UID, parameters or a fold
            // end the scan, as does a backslash below, since an escaped value would have to be
            // decoded to match the one libical gives.
            if (content.folded || !scan.uid.isEmpty() || nameEnd >= line.size()
                || line[nameEnd] != ':')
                return std::nullopt;
            const QByteArray value = line.sliced(nameEnd + 1).toByteArray();
            if (value.contains('\\'))
                return std::nullopt;
            scan.uid = QString::fromUtf8(value);
        } else if (is("DTSTART") || is("DTEND")) {
            std::optional<QDateTime> &slot = is("DTSTART") ? start : end;
            // A second DTSTART or DTEND ends the scan, as it would be unclear which one counts.
            if (slot || content.folded)
                return std::nullopt;
            slot = scannedTime(line.toByteArray());
            if (!slot)
                return std::nullopt;
        }
    }
    // An end is optional, but the one event, its UID and its start are required, and a zone block
    // must have been closed.
    if (calendars != 1 || events != 1 || inZone || scan.uid.isEmpty() || !start)
        return std::nullopt;
    constexpr qint64 day = 86400000;
    const qint64 startMs = start->toMSecsSinceEpoch();
    const qint64 endMs = end ? end->toMSecsSinceEpoch() : startMs + day;
    scan.startMs = startMs - day;
    // An event from 10:00 to 11:00 on 5 January gets a span from 10:00 on the 4th to 10:00 on the
    // 7th: at least one day of length, which covers an all-day event without an end, and one day
    // of margin on both sides.
    scan.endMs = std::max(endMs, startMs + day) + day;
    return scan;
}

void readInto(CachedFile &file, qint64 &libicalNs)
{
    QFile input(file.path);
    // A file that cannot be opened loses its series as well, so no events from an earlier read
    // stay behind.
    if (!input.open(QIODevice::ReadOnly)) {
        file.unreadable = true;
        file.series.clear();
        qCWarning(lcSystemCalendar).noquote()
            << "Skipping unreadable calendar file" << file.path << input.errorString();
        return;
    }
    readInto(file, input.readAll(), libicalNs);
}

void readInto(CachedFile &file, const QByteArray &content, qint64 &libicalNs)
{
    // Clears what an earlier read left. The span starts as wide as possible and is narrowed only
    // at the very end, so each early return leaves a file that no time range rules out by its
    // span.
    file.unreadable = false;
    file.notAnEvent = false;
    file.series.clear();
    file.spanStartMs = 0;
    file.spanEndMs = std::numeric_limits<qint64>::max();
    QList<QByteArray> summaryBlanks;
    const QByteArray data = textForLibical(content, file.path, summaryBlanks);
    icalcomponent *root = nullptr;
    {
        // The block limits the timer's life to the parse, so the work after it is not counted
        // here.
        LibicalTimer timer(libicalNs);
        root = icalparser_parse_string(data.constData());
    }
    // Owns the tree on each way out. The component pointers used below are valid only until this
    // function returns.
    ComponentPtr parsed(root);
    icalcomponent *vcalendar = nullptr;
    if (root && icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        // libical gives a single top component as it is and puts several under an XROOT, so both
        // shapes have to be handled.
        vcalendar = root;
    } else if (root && icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
        // Rewriting only the first of several calendars would lose the others.
        if (icalcomponent_count_components(root, ICAL_VCALENDAR_COMPONENT) > 1) {
            markUnreadable(file, "it holds more than one VCALENDAR");
            return;
        }
        vcalendar = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
    }
    if (!vcalendar) {
        markUnreadable(file, "it holds no VCALENDAR");
        return;
    }
    // Every UID of the file, in file order, with its series and changed occurrences.
    QList<std::pair<icalcomponent *, QList<icalcomponent *>>> byUid;
    // The list keeps the file's order and the hash holds positions in it, so an event and its
    // changed occurrences come together even with others between them.
    QHash<QString, qsizetype> indexOfUid;
    bool sawEvent = false;
    qsizetype eventIndex = 0;
    for (icalcomponent *vevent = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
         vevent; vevent = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
        sawEvent = true;
        // Counted for every event, including those skipped below for lack of a UID, to stay in
        // step with the entries textForLibical made.
        const QByteArray blanks = summaryBlanks.value(eventIndex++);
        icalproperty *summary = icalcomponent_get_first_property(vevent, ICAL_SUMMARY_PROPERTY);
        if (!blanks.isEmpty() && summary) {
            // A title that starts with blanks keeps them, as the file has it.
            const QByteArray title = blanks + icalproperty_get_summary(summary);
            // Done on the parsed event so that decodeEvent, which runs later, reads the full
            // title.
            icalproperty_set_summary(summary, title.constData());
        }
        const QString uid = text(icalcomponent_get_uid(vevent));
        if (uid.isEmpty())
            continue;
        auto found = indexOfUid.constFind(uid);
        if (found == indexOfUid.constEnd()) {
            found = indexOfUid.insert(uid, byUid.size());
            byUid.append({nullptr, {}});
        }
        // Events with a RECURRENCE-ID are changes; the first without one is the master, and
        // further ones with the same UID are ignored.
        auto &entry = byUid[*found];
        if (icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY))
            entry.second.append(vevent);
        else if (!entry.first)
            entry.first = vevent;
    }
    if (!sawEvent) {
        // A file with only tasks, for example, is sound but has nothing to show, which is kept
        // apart from unreadable.
        file.notAnEvent = true;
        return;
    }
    int skipped = 0;
    ZoneKeeper zones;
    // Starting inverted lets the first series set both ends through min and max.
    qint64 spanStart = std::numeric_limits<qint64>::max();
    qint64 spanEnd = std::numeric_limits<qint64>::min();
    for (const auto &[master, changed] : byUid) {
        CachedSeries series;
        if (master) {
            std::optional<DecodedEvent> decoded
                = decodeEvent(master, vcalendar, file.calendarIdentifier);
            // Without a usable master the whole UID is left out, its changed occurrences included,
            // and counted once.
            if (!decoded) {
                ++skipped;
                continue;
            }
            // Set before readMaster, which names the UID in its warnings and builds on the decoded
            // master.
            series.uid = decoded->event.identifier;
            series.hasMaster = true;
            series.master = std::move(*decoded);
            readMaster(series, master, vcalendar, file, libicalNs);
        }
        for (icalcomponent *vevent : changed)
            readOverride(series, vevent, vcalendar, file);
        // Changed occurrences can stand without a master, as in an invitation to a single date of
        // a series; only a UID with nothing decoded is dropped.
        if (!series.hasMaster && series.overrides.empty())
            continue;
        if (series.uid.isEmpty())
            series.uid = series.overrides.begin()->second.event.identifier;
        if (!series.hasMaster) {
            // There is no master to start from, so the range is inverted and taken from the
            // changed occurrences alone.
            series.seriesStartMs = std::numeric_limits<qint64>::max();
            series.seriesEndMs = std::numeric_limits<qint64>::min();
        }
        // A changed occurrence may lie outside the range of the rule, so the range grows to cover
        // it. An end that is already open stays open.
        for (auto &[key, override] : series.overrides) {
            if (series.hasMaster)
                override.event.recurrenceRule = series.master.event.recurrenceRule;
            const qint64 start = override.event.startDate.toMSecsSinceEpoch();
            const qint64 end = override.event.endDate.toMSecsSinceEpoch();
            series.seriesStartMs = std::min(series.seriesStartMs, start);
            if (!series.hasMaster || series.seriesEndMs != std::numeric_limits<qint64>::max())
                series.seriesEndMs = std::max(series.seriesEndMs, end);
        }
        // The largest shift in either direction widens both ends: shifts of +2 hours and -1 hour
        // give 7200000, and the range grows by two hours on each side, so no moved occurrence
        // falls outside.
        for (const FutureChange &change : series.futureChanges)
            series.futureShiftMs = std::max(series.futureShiftMs, std::abs(change.shiftMs));
        if (series.futureShiftMs > 0) {
            series.seriesStartMs -= series.futureShiftMs;
            if (series.seriesEndMs != std::numeric_limits<qint64>::max())
                series.seriesEndMs += series.futureShiftMs;
        }
        // Done once all dates are computed and while the tree still exists, as the copies are made
        // from its zones.
        if (series.hasMaster)
            zones.keep(series.master);
        for (auto &[key, override] : series.overrides)
            zones.keep(override);
        // Each change holds its own copy of the event with its own contexts, so keeping the zones
        // of the overrides does not cover it.
        for (FutureChange &change : series.futureChanges)
            zones.keep(change.event);
        spanStart = std::min(spanStart, series.seriesStartMs);
        spanEnd = std::max(spanEnd, series.seriesEndMs);
        file.series.push_back(std::move(series));
    }
    // Reached when not one UID gave a series. If at least one did, the file is used and the rest
    // is only logged.
    if (file.series.empty()) {
        markUnreadable(file, "its events have no UID or no valid DTSTART");
        return;
    }
    if (skipped > 0) {
        qCWarning(lcSystemCalendar).noquote()
            << "Skipping" << skipped << "event(s) without a valid DTSTART in" << file.path;
    }
    file.spanStartMs = spanStart;
    file.spanEndMs = spanEnd;
}

} // namespace ics

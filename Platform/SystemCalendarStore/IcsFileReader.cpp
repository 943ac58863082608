#include "Platform/SystemCalendarStore/IcsFileReader.h"

#include <QFile>

#include <algorithm>

namespace ics {

namespace {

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
        if (parameter.startsWith("TZID=") && !parameters[i].contains('"'))
            tzid = parameters[i].mid(5);
        else if (parameter != "VALUE=DATE" && parameter != "VALUE=DATE-TIME")
            return std::nullopt;
    }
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
        return QDateTime(date, QTime(0, 0), Qt::LocalTime);
    const bool isUtc = value.size() == 16 && value.endsWith('Z');
    if ((value.size() != 15 && !isUtc) || value[8] != 'T')
        return std::nullopt;
    const QTime time(number(9, 2), number(11, 2), number(13, 2));
    if (!time.isValid())
        return std::nullopt;
    if (isUtc)
        return QDateTime(date, time, Qt::UTC);
    if (tzid.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    const QTimeZone zone = zoneNamed(tzid);
    if (!zone.isValid())
        return std::nullopt;
    return QDateTime(date, time, zone);
}

void markUnreadable(CachedFile &file, const char *why)
{
    file.unreadable = true;
    qCWarning(lcSystemCalendar).noquote()
        << "Skipping calendar file that cannot be parsed, kept as it is:" << file.path << "("
        << why << ")";
}

} // namespace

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
    decoded.start.zone = nullptr;
    decoded.startContext = contextOf(dtstart, start, vcalendar);
    event.calendarIdentifier = calendarIdentifier;
    event.isAllDay = start.is_date != 0;
    event.startDate = toDateTime(start, decoded.startContext);

    if (icalproperty *dtend = icalcomponent_get_first_property(vevent, ICAL_DTEND_PROPERTY)) {
        icaltimetype end = icalproperty_get_dtend(dtend);
        end.zone = icaltime_is_utc(end) ? end.zone : nullptr;
        decoded.endContext = contextOf(dtend, end, vcalendar);
        const QDateTime endDate = toDateTime(end, decoded.endContext);
        if (event.isAllDay) {
            decoded.wallDuration = std::max<qint64>(0, dateOf(start).daysTo(dateOf(end)));
        } else if (decoded.endContext.kind == decoded.startContext.kind
            && decoded.endContext.tzid == decoded.startContext.tzid) {
            decoded.wallDuration = std::max<qint64>(0, naive(start).secsTo(naive(end)));
        } else {
            decoded.endInStartZone = false;
            decoded.exactDuration = std::max<qint64>(
                0, event.startDate.msecsTo(endDate.isValid() ? endDate : event.startDate));
        }
    } else if (icalproperty *duration
        = icalcomponent_get_first_property(vevent, ICAL_DURATION_PROPERTY)) {
        const int seconds = icaldurationtype_as_int(icalproperty_get_duration(duration));
        decoded.endContext = decoded.startContext;
        decoded.wallDuration
            = std::max<qint64>(0, event.isAllDay ? seconds / 86400 : qint64(seconds));
    } else {
        // An all-day event without an end lasts its one day; a timed one is an instant.
        decoded.endContext = decoded.startContext;
        decoded.wallDuration = event.isAllDay ? 1 : 0;
    }
    if (event.isAllDay) {
        event.endDate = event.startDate.addDays(decoded.wallDuration);
    } else if (decoded.endInStartZone) {
        event.endDate = toDateTime(
            fromNaive(naive(start).addSecs(decoded.wallDuration), false), decoded.endContext);
    } else {
        event.endDate = event.startDate.addMSecs(decoded.exactDuration);
    }

    event.title = text(icalcomponent_get_summary(vevent));
    event.notes = text(icalcomponent_get_description(vevent));
    event.location = text(icalcomponent_get_location(vevent));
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
    return decoded;
}

QDateTime occurrenceEnd(
    const DecodedEvent &series, const icaltimetype &start, const QDateTime &startDate)
{
    if (series.event.isAllDay)
        return startDate.addDays(series.wallDuration);
    if (!series.endInStartZone)
        return startDate.addMSecs(series.exactDuration);
    return toDateTime(
        fromNaive(naive(start).addSecs(series.wallDuration), false), series.endContext);
}

std::optional<QuickScan> quickScan(const QByteArray &data)
{
    QuickScan scan;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    int calendars = 0;
    int events = 0;
    bool watched = false; // the previous line was one whose folding we do not follow
    for (qsizetype from = 0; from < data.size();) {
        qsizetype to = data.indexOf('\n', from);
        if (to < 0)
            to = data.size();
        QByteArrayView line(data.constData() + from, to - from);
        from = to + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.startsWith(' ') || line.startsWith('\t')) {
            if (watched)
                return std::nullopt;
            continue;
        }
        qsizetype nameEnd = 0;
        while (nameEnd < line.size() && line[nameEnd] != ':' && line[nameEnd] != ';')
            ++nameEnd;
        const auto is = [&](const char *name) {
            return qstrnicmp(line.data(), nameEnd, name, -1) == 0;
        };
        watched = false;
        if (is("BEGIN") || is("END")) {
            const QByteArray component = line.sliced(nameEnd + 1).toByteArray().trimmed().toUpper();
            if (is("BEGIN") && component == "VCALENDAR")
                ++calendars;
            else if (is("BEGIN") && component == "VEVENT")
                ++events;
            else if (component != "VCALENDAR" && component != "VEVENT" && component != "VALARM")
                return std::nullopt;
        } else if (is("RRULE") || is("RDATE") || is("EXDATE") || is("EXRULE") || is("RECURRENCE-ID")
            || is("DURATION")) {
            return std::nullopt;
        } else if (is("UID")) {
            const QByteArray value = line.sliced(nameEnd + 1).toByteArray();
            if (!scan.uid.isEmpty() || nameEnd >= line.size() || line[nameEnd] != ':'
                || value.contains('\\'))
                return std::nullopt;
            scan.uid = QString::fromUtf8(value);
            watched = true;
        } else if (is("DTSTART") || is("DTEND")) {
            std::optional<QDateTime> &slot = is("DTSTART") ? start : end;
            if (slot)
                return std::nullopt;
            slot = scannedTime(line.toByteArray());
            if (!slot)
                return std::nullopt;
            watched = true;
        }
    }
    if (calendars != 1 || events != 1 || scan.uid.isEmpty() || !start)
        return std::nullopt;
    constexpr qint64 day = 86400000;
    const qint64 startMs = start->toMSecsSinceEpoch();
    const qint64 endMs = end ? end->toMSecsSinceEpoch() : startMs + day;
    scan.startMs = startMs - day;
    scan.endMs = std::max(endMs, startMs + day) + day;
    return scan;
}

void readInto(CachedFile &file, qint64 &libicalNs)
{
    file.unreadable = false;
    file.notAnEvent = false;
    file.vcalendar.reset();
    file.overrides.clear();
    file.exceptionDates.clear();
    file.extraDates.clear();
    file.hasRule = false;

    QFile input(file.path);
    if (!input.open(QIODevice::ReadOnly)) {
        file.unreadable = true;
        qCWarning(lcSystemCalendar).noquote()
            << "Skipping unreadable calendar file" << file.path << input.errorString();
        return;
    }
    const QByteArray data = input.readAll();
    icalcomponent *root = nullptr;
    {
        LibicalTimer timer(libicalNs);
        root = icalparser_parse_string(data.constData());
    }
    ComponentPtr parsed(root);
    icalcomponent *vcalendar = nullptr;
    if (root && icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        vcalendar = root;
    } else if (root && icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
        // Rewriting only the first of several calendars would lose the others.
        if (icalcomponent_count_components(root, ICAL_VCALENDAR_COMPONENT) > 1) {
            markUnreadable(file, "it holds more than one VCALENDAR");
            return;
        }
        vcalendar = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
        if (vcalendar) {
            icalcomponent_remove_component(root, vcalendar);
            parsed.reset(vcalendar);
        }
    }
    if (!vcalendar) {
        markUnreadable(file, "it holds no VCALENDAR");
        return;
    }
    icalcomponent *master = nullptr;
    QList<icalcomponent *> changed;
    for (icalcomponent *vevent
         = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
         vevent; vevent = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
        if (icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY))
            changed.append(vevent);
        else if (!master)
            master = vevent;
    }
    if (!master && changed.isEmpty()) {
        file.notAnEvent = true;
        return;
    }
    if (!master) {
        markUnreadable(file, "it holds changed occurrences without their series");
        return;
    }
    std::optional<DecodedEvent> decoded
        = decodeEvent(master, vcalendar, file.calendarIdentifier);
    if (!decoded) {
        markUnreadable(file, "its event has no UID or no valid DTSTART");
        return;
    }
    file.master = std::move(*decoded);
    file.seriesStart = file.master.event.startDate;
    file.seriesEnd = file.master.event.endDate;

    if (icalproperty *rrule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY)) {
        file.rule = icalproperty_get_rrule(rrule);
        file.hasRule = file.rule.freq != ICAL_NO_RECURRENCE;
        if (file.hasRule) {
            file.seriesEnd = QDateTime();
            if (!icaltime_is_null_time(file.rule.until)) {
                // Compare UNTIL in the series' own local time, where the iterator works.
                const icaltimetype until = file.rule.until;
                if (icaltime_is_utc(until) && !file.master.event.isAllDay) {
                    const QDateTime instant = toDateTime(until, TimeContext::utcTime());
                    file.rule.until = localFields(instant, file.master.startContext, false);
                } else if (file.master.event.isAllDay && !until.is_date) {
                    const QDateTime instant = toDateTime(until,
                        icaltime_is_utc(until) ? TimeContext::utcTime() : TimeContext {});
                    file.rule.until = fromNaive(
                        QDateTime(instant.toLocalTime().date(), QTime(0, 0), Qt::UTC), true);
                } else if (!file.master.event.isAllDay && until.is_date) {
                    // A date UNTIL on a timed series still includes that whole day.
                    file.rule.until.is_date = 0;
                    file.rule.until.hour = 23;
                    file.rule.until.minute = 59;
                    file.rule.until.second = 59;
                }
                file.rule.until.zone = nullptr;
                const QDateTime untilStart
                    = toDateTime(file.rule.until, file.master.startContext);
                file.seriesEnd = occurrenceEnd(file.master, file.rule.until, untilStart);
            }
        }
    }
    for (icalproperty *exdate = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY);
         exdate; exdate = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype time = icalproperty_get_exdate(exdate);
        if (icaltime_is_null_time(time))
            continue;
        if (file.master.event.isAllDay || time.is_date) {
            file.exceptionDates.insert(
                instantKey(QDateTime(dateOf(time), QTime(0, 0), Qt::LocalTime)));
            if (time.is_date && !file.master.event.isAllDay) {
                // A date excludes the occurrence of that day, whatever its time.
                file.exceptionDates.insert(-(QDate(1970, 1, 1).daysTo(dateOf(time))) - 1);
            }
        } else {
            file.exceptionDates.insert(
                instantKey(toDateTime(time, contextOf(exdate, time, vcalendar))));
        }
    }
    for (icalproperty *rdate = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY);
         rdate; rdate = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
        const icaltimetype time
            = icaltime_is_null_time(value.time) ? value.period.start : value.time;
        if (icaltime_is_null_time(time))
            continue;
        file.extraDates.append(toDateTime(time, contextOf(rdate, time, vcalendar)));
        file.seriesEnd = QDateTime(); // kept simple: series with RDATEs are always expanded
    }
    for (icalcomponent *vevent : changed) {
        icalproperty *recurrenceId
            = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY);
        const icaltimetype time = icalproperty_get_recurrenceid(recurrenceId);
        std::optional<DecodedEvent> override
            = decodeEvent(vevent, vcalendar, file.calendarIdentifier);
        if (icaltime_is_null_time(time) || !override
            || override->event.identifier != file.master.event.identifier)
            continue;
        const QDateTime original = toDateTime(time, contextOf(recurrenceId, time, vcalendar));
        override->event.occurrenceDate = original;
        override->event.isDetached = true;
        override->event.recurrenceRule = file.master.event.recurrenceRule;
        if (file.seriesStart > override->event.startDate)
            file.seriesStart = override->event.startDate;
        if (file.seriesEnd.isValid() && file.seriesEnd < override->event.endDate)
            file.seriesEnd = override->event.endDate;
        file.overrides.insert_or_assign(instantKey(original), std::move(*override));
    }
    file.seriesStartMs = file.seriesStart.toMSecsSinceEpoch();
    file.seriesEndMs = file.seriesEnd.isValid() ? file.seriesEnd.toMSecsSinceEpoch()
                                                : std::numeric_limits<qint64>::max();
    file.masterStartMs = file.master.event.startDate.toMSecsSinceEpoch();
    file.vcalendar = std::move(parsed);
}

} // namespace ics

#include "Platform/SystemCalendarStore.h"

#include "Platform/SystemCalendarError.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"

#include <libical/ical.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <map>

namespace {

Q_LOGGING_CATEGORY(lcSystemCalendar, "com.Halvern.Tovrela.SystemCalendar")

const QString kDefaultCalendarIdentifier = QStringLiteral("personal");
const QString kDefaultCalendarTitle = QStringLiteral("Personal");
const char *const kProductId = "-//Halvern//Tovrela//EN";
// A rule such as FREQ=SECONDLY without an end would otherwise keep a query busy for ever.
constexpr int kMaxOccurrencesPerSeries = 100000;

struct ComponentDeleter
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// Adds the time spent in its scope to a running total.
class LibicalTimer
{
public:
    explicit LibicalTimer(qint64 &total) : m_total(total) { m_timer.start(); }
    ~LibicalTimer() { m_total += m_timer.nsecsElapsed(); }
    LibicalTimer(const LibicalTimer &) = delete;
    LibicalTimer &operator=(const LibicalTimer &) = delete;

private:
    qint64 &m_total;
    QElapsedTimer m_timer;
};

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// How the local fields of a stored time become an instant.
struct TimeContext
{
    static TimeContext utcTime()
    {
        TimeContext context;
        context.kind = Kind::utc;
        return context;
    }

    enum class Kind { floating, utc, zone, embeddedZone };
    Kind kind = Kind::floating;
    QTimeZone zone;
    icaltimezone *embedded = nullptr; // owned by the VCALENDAR
    QByteArray tzid;
};

QTimeZone zoneNamed(const QByteArray &tzid)
{
    static QHash<QByteArray, QTimeZone> known;
    const auto found = known.constFind(tzid);
    if (found != known.constEnd())
        return *found;
    QTimeZone zone;
    if (QTimeZone::isTimeZoneIdAvailable(tzid)) {
        zone = QTimeZone(tzid);
    } else {
        // Some programs prefix IANA names ("/mozilla.org/20050126_1/Europe/Berlin",
        // "/freeassociation.sourceforge.net/Tzfile/Europe/Berlin"); others use Windows names.
        const QList<QByteArray> parts = tzid.split('/');
        for (qsizetype take = 3; take >= 2 && !zone.isValid(); --take) {
            if (parts.size() < take)
                continue;
            const QByteArray tail = parts.mid(parts.size() - take).join('/');
            if (QTimeZone::isTimeZoneIdAvailable(tail))
                zone = QTimeZone(tail);
        }
        if (!zone.isValid()) {
            const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(tzid);
            if (!iana.isEmpty())
                zone = QTimeZone(iana);
        }
    }
    known.insert(tzid, zone);
    return zone;
}

TimeContext contextOf(icalproperty *property, const icaltimetype &time, icalcomponent *vcalendar)
{
    TimeContext context;
    if (time.is_date)
        return context;
    if (icaltime_is_utc(time)) {
        context.kind = TimeContext::Kind::utc;
        return context;
    }
    icalparameter *tzidParameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (!tzidParameter)
        return context;
    context.tzid = QByteArray(icalparameter_get_tzid(tzidParameter));
    const QTimeZone zone = zoneNamed(context.tzid);
    if (zone.isValid()) {
        context.kind = TimeContext::Kind::zone;
        context.zone = zone;
    } else if (icaltimezone *embedded
        = vcalendar ? icalcomponent_get_timezone(vcalendar, context.tzid.constData()) : nullptr) {
        context.kind = TimeContext::Kind::embeddedZone;
        context.embedded = embedded;
    }
    return context;
}

QDate dateOf(const icaltimetype &time)
{
    return QDate(time.year, time.month, time.day);
}

QTime timeOf(const icaltimetype &time)
{
    return time.is_date ? QTime(0, 0) : QTime(time.hour, time.minute, time.second);
}

QDateTime toDateTime(const icaltimetype &time, const TimeContext &context)
{
    if (time.is_date)
        return QDateTime(dateOf(time), QTime(0, 0), Qt::LocalTime);
    switch (context.kind) {
    case TimeContext::Kind::utc: return QDateTime(dateOf(time), timeOf(time), Qt::UTC);
    case TimeContext::Kind::zone: return QDateTime(dateOf(time), timeOf(time), context.zone);
    case TimeContext::Kind::embeddedZone: {
        icaltimetype local = time;
        local.zone = context.embedded;
        const icaltimetype utc = icaltime_convert_to_zone(local, icaltimezone_get_utc_timezone());
        return QDateTime(dateOf(utc), timeOf(utc), Qt::UTC);
    }
    case TimeContext::Kind::floating: break;
    }
    return QDateTime(dateOf(time), timeOf(time), Qt::LocalTime);
}

// The date and time fields of a value as they read, with no zone attached.
icaltimetype fromNaive(const QDateTime &value, bool isDate)
{
    icaltimetype t = icaltime_null_time();
    t.year = value.date().year();
    t.month = value.date().month();
    t.day = value.date().day();
    if (isDate) {
        t.is_date = 1;
    } else {
        t.hour = value.time().hour();
        t.minute = value.time().minute();
        t.second = value.time().second();
    }
    return t;
}

// Local wall-clock fields of an instant in the context's zone (naive: no zone attached).
icaltimetype localFields(const QDateTime &instant, const TimeContext &context, bool isDate)
{
    QDateTime local;
    switch (context.kind) {
    case TimeContext::Kind::utc: local = instant.toUTC(); break;
    case TimeContext::Kind::zone: local = instant.toTimeZone(context.zone); break;
    case TimeContext::Kind::floating: local = instant.toLocalTime(); break;
    case TimeContext::Kind::embeddedZone: {
        const QDateTime utc = instant.toUTC();
        icaltimetype t = fromNaive(utc, false);
        t.zone = icaltimezone_get_utc_timezone();
        icaltimetype converted = icaltime_convert_to_zone(t, context.embedded);
        converted.zone = nullptr;
        converted.is_date = isDate ? 1 : 0;
        return converted;
    }
    }
    return fromNaive(local, isDate);
}

// Naive wall-clock arithmetic: the fields as if they were UTC, so adding seconds never meets
// a daylight-saving jump; the zone is applied afterwards.
QDateTime naive(const icaltimetype &time)
{
    return QDateTime(dateOf(time), timeOf(time), Qt::UTC);
}

bool sameDateTime(const QDateTime &a, const QDateTime &b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    if (a != b || a.timeSpec() != b.timeSpec())
        return false;
    return a.timeSpec() != Qt::TimeZone || a.timeZone() == b.timeZone();
}

qint64 instantKey(const QDateTime &value)
{
    return value.toMSecsSinceEpoch();
}

bool overlapsMs(qint64 start, qint64 end, qint64 from, qint64 to)
{
    if (start >= to)
        return false;
    return end > from || (end <= start && start >= from);
}

// One decoded VEVENT with what expansion needs beside the public fields.
struct DecodedEvent
{
    SystemEvent event;
    icaltimetype start = icaltime_null_time(); // naive local fields of DTSTART
    TimeContext startContext;
    TimeContext endContext;
    qint64 wallDuration = 0; // seconds (timed) or days (all-day) from start to end
    bool endInStartZone = true;
    qint64 exactDuration = 0; // milliseconds, when DTEND has another zone
};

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

struct FileStamp
{
    qint64 modifiedNs = -1;
    qint64 size = -1;
    quint64 inode = 0;
    bool operator==(const FileStamp &) const = default;
};

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.size = qint64(info.st_size);
    stamp.inode = quint64(info.st_ino);
    return stamp;
}

// A parsed .ics file of one calendar folder.
struct CachedFile
{
    QString path;
    QString calendarIdentifier;
    FileStamp stamp;
    quint64 seen = 0; // the refresh that last found the file
    bool unreadable = false; // kept on disk, skipped, never written
    bool notAnEvent = false; // e.g. a VTODO of a shared vdir: left alone
    // A plain single event found by the quick scan and not yet parsed: only its UID and a
    // time span around it are known until a query or a look-up needs the rest.
    bool deferred = false;
    QString scannedUid;
    ComponentPtr vcalendar;
    DecodedEvent master;
    icalrecurrencetype rule {};
    bool hasRule = false;
    QSet<qint64> exceptionDates;
    QList<QDateTime> extraDates; // RDATE
    std::map<qint64, DecodedEvent> overrides; // by RECURRENCE-ID instant
    QDateTime seriesStart;
    QDateTime seriesEnd; // invalid: no end known
    // The same as milliseconds, since comparing zoned QDateTimes converts them every time.
    qint64 seriesStartMs = 0;
    qint64 seriesEndMs = std::numeric_limits<qint64>::max();
    qint64 masterStartMs = 0;
};

struct QuickScan
{
    QString uid;
    qint64 startMs = 0;
    qint64 endMs = 0;
};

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

// A look at the text without libical, for the commonest file: one VEVENT without any
// recurrence. Anything else (or anything unusual) answers nothing and is parsed in full.
// The span found is only a filter, widened by a day, so it never hides an event.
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

QString sanitisedFileStem(const QString &uid)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9@._+=-]"));
    QString stem = uid;
    stem.replace(unsafe, QStringLiteral("_"));
    if (stem.startsWith(u'.'))
        stem[0] = u'_';
    if (stem != uid || stem.size() > 120 || stem.isEmpty()) {
        // Two UIDs that differ only in unsafe characters must not share a file.
        const QByteArray hash
            = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        stem = stem.left(80) + u'-' + QString::fromLatin1(hash);
    }
    return stem;
}

QString normalisedColor(const QString &value)
{
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{6})([0-9A-Fa-f]{2})?$"));
    const QRegularExpressionMatch match = hex.match(value.trimmed());
    if (!match.hasMatch())
        return {};
    return u'#' + match.captured(1).toLower();
}

QString readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(4096)).trimmed();
}

void writeSmallFile(const QString &path, const QString &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content.toUtf8() + '\n') < 0
        || !file.commit())
        throw SystemCalendarError(SystemCalendarError::Kind::writeFailed,
            u"Could not write "_qs + path + u": "_qs + file.errorString());
}

QString ruleBody(const QString &recurrenceRule)
{
    QString body = recurrenceRule.trimmed();
    if (body.startsWith(u"RRULE:", Qt::CaseInsensitive))
        body = body.mid(6);
    return body;
}

void setTextProperty(icalcomponent *vevent, icalproperty_kind kind, const QString &value)
{
    icalproperty *existing = icalcomponent_get_first_property(vevent, kind);
    if (existing && text(icalproperty_get_value_as_string(existing)) == value)
        return;
    while (icalproperty *property = icalcomponent_get_first_property(vevent, kind)) {
        icalcomponent_remove_property(vevent, property);
        icalproperty_free(property);
    }
    if (value.isEmpty())
        return;
    const QByteArray utf8 = value.toUtf8();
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

void removeProperties(icalcomponent *component, icalproperty_kind kind)
{
    while (icalproperty *property = icalcomponent_get_first_property(component, kind)) {
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
    }
}

// A time written the way other programs read it best: "Z" for UTC, a TZID with the IANA
// name for zoned times, VALUE=DATE for all-day dates; floating local times get the system
// zone's name, so the file means the same on another machine.
icalproperty *timeProperty(icalproperty_kind kind, const QDateTime &value, bool isDate)
{
    icaltimetype t = icaltime_null_time();
    QByteArray tzid;
    if (isDate) {
        t = fromNaive(QDateTime(value.date(), QTime(0, 0), Qt::UTC), true);
    } else {
        QDateTime local = value;
        // Offset-only zones ("UTC+01:00") mean nothing to other programs: those become UTC.
        if (value.timeSpec() == Qt::TimeZone && value.timeZone().id() != "UTC"
            && QTimeZone::isTimeZoneIdAvailable(value.timeZone().id())) {
            tzid = value.timeZone().id();
        } else if (value.timeSpec() == Qt::LocalTime) {
            tzid = QTimeZone::systemTimeZoneId();
            local = value.toTimeZone(QTimeZone::systemTimeZone());
        } else {
            local = value.toUTC();
        }
        if (tzid.isEmpty() || tzid == "UTC") {
            local = value.toUTC();
            tzid.clear();
        }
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
    if (isDate)
        return timeProperty(kind, instant.toLocalTime(), true);
    switch (master.startContext.kind) {
    case TimeContext::Kind::zone:
        return timeProperty(kind, instant.toTimeZone(master.startContext.zone), false);
    case TimeContext::Kind::embeddedZone: {
        icaltimetype t = localFields(instant, master.startContext, false);
        icalproperty *property = kind == ICAL_EXDATE_PROPERTY ? icalproperty_new_exdate(t)
                                                              : icalproperty_new_recurrenceid(t);
        icalproperty_add_parameter(property, icalparameter_new_tzid(master.startContext.tzid));
        return property;
    }
    case TimeContext::Kind::floating: {
        icaltimetype t = localFields(instant, master.startContext, false);
        return kind == ICAL_EXDATE_PROPERTY ? icalproperty_new_exdate(t)
                                            : icalproperty_new_recurrenceid(t);
    }
    case TimeContext::Kind::utc: break;
    }
    return timeProperty(kind, instant.toUTC(), false);
}

icalproperty *utcStamp(icalproperty_kind kind)
{
    const QDateTime now = Clock::now().toDateTime().toUTC();
    icaltimetype t = fromNaive(QDateTime(now.date(), now.time(), Qt::UTC), false);
    t.zone = icaltimezone_get_utc_timezone();
    switch (kind) {
    case ICAL_DTSTAMP_PROPERTY: return icalproperty_new_dtstamp(t);
    case ICAL_CREATED_PROPERTY: return icalproperty_new_created(t);
    default: return icalproperty_new_lastmodified(t);
    }
}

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
    icalproperty *sequence = icalcomponent_get_first_property(vevent, ICAL_SEQUENCE_PROPERTY);
    if (sequence)
        icalproperty_set_sequence(sequence, icalproperty_get_sequence(sequence) + 1);
    else
        icalcomponent_add_property(vevent, icalproperty_new_sequence(1));
}

} // namespace

struct SystemCalendarStore::Private
{
    QString root;
    std::map<QString, CachedFile> files; // by path
    QHash<QString, QString> pathByUid;
    qint64 libicalNs = 0;
    quint64 generation = 0;

    void ensureRoot() const
    {
        const QFileInfo info(root);
        if (!info.isDir() || !info.isReadable())
            throw SystemCalendarError(SystemCalendarError::Kind::accessDenied,
                u"The calendars folder cannot be used: "_qs + root);
    }

    QStringList calendarFolders() const
    {
        return QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    SystemCalendar describe(const QString &identifier) const
    {
        const QString folder = root + u'/' + identifier;
        SystemCalendar calendar;
        calendar.identifier = identifier;
        calendar.title = readSmallFile(folder + u"/displayname"_qs);
        if (calendar.title.isEmpty())
            calendar.title = identifier;
        calendar.colorHex = normalisedColor(readSmallFile(folder + u"/color"_qs));
        calendar.allowsContentModifications = QFileInfo(folder).isWritable();
        calendar.sourceTitle = QStringLiteral("Local");
        calendar.type = QStringLiteral("local");
        return calendar;
    }

    QList<SystemCalendar> allCalendars() const
    {
        QList<SystemCalendar> result;
        for (const QString &identifier : calendarFolders())
            result.append(describe(identifier));
        std::stable_sort(
            result.begin(), result.end(), [](const SystemCalendar &a, const SystemCalendar &b) {
                return QString::localeAwareCompare(a.title, b.title) < 0;
            });
        const SystemCalendar *chosen = nullptr;
        for (const SystemCalendar &calendar : result) {
            if (!calendar.allowsContentModifications)
                continue;
            if (calendar.identifier == kDefaultCalendarIdentifier) {
                chosen = &calendar;
                break;
            }
            if (!chosen)
                chosen = &calendar;
        }
        for (SystemCalendar &calendar : result)
            calendar.isDefault = chosen && calendar.identifier == chosen->identifier;
        return result;
    }

    void parseInto(CachedFile &file)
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

    void scanOrParse(CachedFile &file)
    {
        QFile input(file.path);
        if (input.open(QIODevice::ReadOnly)) {
            if (const std::optional<QuickScan> scan = quickScan(input.readAll())) {
                file.deferred = true;
                file.scannedUid = scan->uid;
                file.seriesStartMs = scan->startMs;
                file.seriesEndMs = scan->endMs;
                return;
            }
        }
        parseInto(file);
    }

    void ensureParsed(CachedFile &file)
    {
        if (!file.deferred)
            return;
        file.deferred = false;
        parseInto(file);
    }

    void markUnreadable(CachedFile &file, const char *why)
    {
        file.unreadable = true;
        qCWarning(lcSystemCalendar).noquote()
            << "Skipping calendar file that cannot be parsed, kept as it is:" << file.path << "("
            << why << ")";
    }

    // Brings the cache in line with the folders: new and changed files are parsed, removed
    // ones dropped. Unchanged files (same modification time and size) cost one stat, made
    // directly because QFileInfo's local-time QDateTime costs more than the stat itself.
    void refresh()
    {
        ensureRoot();
        ++generation;
        bool changed = false;
        for (const QString &calendar : calendarFolders()) {
            const QString folder = root + u'/' + calendar;
            QDirIterator entries(folder, {QStringLiteral("*.ics")}, QDir::Files);
            while (entries.hasNext()) {
                const QString path = entries.next();
                const std::optional<FileStamp> stamp = stampOf(path);
                if (!stamp)
                    continue;
                auto existing = files.find(path);
                if (existing != files.end() && existing->second.stamp == *stamp) {
                    existing->second.seen = generation;
                    continue;
                }
                CachedFile file;
                file.path = path;
                file.calendarIdentifier = calendar;
                file.stamp = *stamp;
                file.seen = generation;
                scanOrParse(file);
                files.insert_or_assign(path, std::move(file));
                changed = true;
            }
        }
        for (auto it = files.begin(); it != files.end();) {
            if (it->second.seen != generation) {
                it = files.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
        if (!changed)
            return;
        pathByUid.clear();
        for (const auto &[path, file] : files) {
            const QString uid = file.deferred ? file.scannedUid
                : file.vcalendar              ? file.master.event.identifier
                                              : QString();
            if (!uid.isEmpty() && !pathByUid.contains(uid))
                pathByUid.insert(uid, path);
        }
    }

    CachedFile *fileForUid(const QString &uid)
    {
        const auto found = pathByUid.constFind(uid);
        if (found == pathByUid.constEnd())
            return nullptr;
        auto file = files.find(*found);
        if (file == files.end())
            return nullptr;
        ensureParsed(file->second);
        if (!file->second.vcalendar || file->second.master.event.identifier != uid)
            return nullptr;
        return &file->second;
    }

    bool isExcluded(const CachedFile &file, const QDateTime &occurrence) const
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

    using Found = std::vector<std::pair<qint64, SystemEvent>>; // by start, for sorting

    void expand(const CachedFile &file, const QDateTime &from, const QDateTime &to, qint64 fromMs,
        qint64 toMs, Found &out)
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

    SystemCalendar targetCalendar(const QString &identifier)
    {
        const QList<SystemCalendar> calendars = allCalendars();
        for (const SystemCalendar &calendar : calendars) {
            if (calendar.identifier == identifier)
                return calendar;
        }
        for (const SystemCalendar &calendar : calendars) {
            if (calendar.isDefault)
                return calendar;
        }
        throw SystemCalendarError(SystemCalendarError::Kind::readOnly,
            QStringLiteral("There is no calendar that can be written"));
    }

    QString freePath(const QString &calendar, const QString &uid) const
    {
        const QString stem = root + u'/' + calendar + u'/' + sanitisedFileStem(uid);
        QString path = stem + u".ics"_qs;
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = stem + u'-' + QString::number(n) + u".ics"_qs;
        return path;
    }

    // Writes atomically and puts the written component straight into the cache, so a rewrite
    // within the file system's timestamp granularity is never mistaken for "unchanged".
    void writeFile(const QString &path, const QString &calendar, ComponentPtr vcalendar)
    {
        QByteArray data;
        {
            LibicalTimer timer(libicalNs);
            char *serialised = icalcomponent_as_ical_string_r(vcalendar.get());
            data = QByteArray(serialised);
            icalmemory_free_buffer(serialised);
        }
        QSaveFile output(path);
        if (!output.open(QIODevice::WriteOnly) || output.write(data) != data.size()
            || !output.commit())
            throw SystemCalendarError(SystemCalendarError::Kind::writeFailed,
                u"Could not write "_qs + path + u": "_qs + output.errorString());
        CachedFile file;
        file.path = path;
        file.calendarIdentifier = calendar;
        file.stamp = stampOf(path).value_or(FileStamp {});
        file.seen = generation;
        parseInto(file);
        if (file.vcalendar)
            pathByUid.insert(file.master.event.identifier, path);
        files.insert_or_assign(path, std::move(file));
    }

    void removeSeries(const CachedFile &existing)
    {
        // A file that other programs filled with several events loses only this one.
        ComponentPtr vcalendar(icalcomponent_new_clone(existing.vcalendar.get()));
        const QByteArray uid = existing.master.event.identifier.toUtf8();
        QList<icalcomponent *> ours;
        bool othersRemain = false;
        for (icalcomponent *vevent
             = icalcomponent_get_first_component(vcalendar.get(), ICAL_VEVENT_COMPONENT);
             vevent;
             vevent = icalcomponent_get_next_component(vcalendar.get(), ICAL_VEVENT_COMPONENT)) {
            if (uid == icalcomponent_get_uid(vevent))
                ours.append(vevent);
            else
                othersRemain = true;
        }
        othersRemain = othersRemain
            || icalcomponent_get_first_component(vcalendar.get(), ICAL_VTODO_COMPONENT)
            || icalcomponent_get_first_component(vcalendar.get(), ICAL_VJOURNAL_COMPONENT);
        if (!othersRemain) {
            removeFile(existing.path);
            return;
        }
        for (icalcomponent *vevent : ours) {
            icalcomponent_remove_component(vcalendar.get(), vevent);
            icalcomponent_free(vevent);
        }
        pathByUid.remove(existing.master.event.identifier);
        writeFile(existing.path, existing.calendarIdentifier, std::move(vcalendar));
    }

    void removeFile(const QString &path)
    {
        if (!QFile::remove(path) && QFileInfo::exists(path))
            throw SystemCalendarError(
                SystemCalendarError::Kind::writeFailed, u"Could not remove "_qs + path);
        auto found = files.find(path);
        if (found != files.end()) {
            if (found->second.vcalendar)
                pathByUid.remove(found->second.master.event.identifier);
            else if (found->second.deferred)
                pathByUid.remove(found->second.scannedUid);
            files.erase(found);
        }
    }
};

namespace {

icalcomponent *masterComponent(icalcomponent *vcalendar)
{
    for (icalcomponent *vevent
         = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
         vevent; vevent = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
        if (!icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY))
            return vevent;
    }
    return nullptr;
}

icalcomponent *overrideComponent(icalcomponent *vcalendar, const QDateTime &occurrence)
{
    for (icalcomponent *vevent
         = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
         vevent; vevent = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
        icalproperty *recurrenceId
            = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY);
        if (!recurrenceId)
            continue;
        const icaltimetype time = icalproperty_get_recurrenceid(recurrenceId);
        if (toDateTime(time, contextOf(recurrenceId, time, vcalendar)) == occurrence)
            return vevent;
    }
    return nullptr;
}

void writeTimes(icalcomponent *vevent, const SystemEvent &event, const SystemEvent *before)
{
    const bool unchanged = before && before->isAllDay == event.isAllDay
        && sameDateTime(before->startDate, event.startDate)
        && sameDateTime(before->endDate, event.endDate);
    if (unchanged)
        return;
    removeProperties(vevent, ICAL_DTSTART_PROPERTY);
    removeProperties(vevent, ICAL_DTEND_PROPERTY);
    removeProperties(vevent, ICAL_DURATION_PROPERTY);
    icalcomponent_add_property(
        vevent, timeProperty(ICAL_DTSTART_PROPERTY, event.startDate, event.isAllDay));
    QDateTime end = event.endDate;
    if (event.isAllDay && end.date() <= event.startDate.date())
        end = event.startDate.addDays(1); // an all-day end is the exclusive next day
    icalcomponent_add_property(vevent, timeProperty(ICAL_DTEND_PROPERTY, end, event.isAllDay));
}

void writeBasics(icalcomponent *vevent, const SystemEvent &event, const SystemEvent *before)
{
    setTextProperty(vevent, ICAL_SUMMARY_PROPERTY, event.title);
    setTextProperty(vevent, ICAL_DESCRIPTION_PROPERTY, event.notes);
    setTextProperty(vevent, ICAL_LOCATION_PROPERTY, event.location);
    writeTimes(vevent, event, before);
}

// Moving a series keeps its last occurrence, its exceptions and its changed occurrences
// attached to the same occurrences: UNTIL, EXDATE and RECURRENCE-ID move with it.
void shiftSeriesBounds(
    icalcomponent *vcalendar, icalcomponent *master, const DecodedEvent &before, qint64 shift)
{
    if (icalproperty *rrule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(rrule);
        if (!icaltime_is_null_time(rule.until)) {
            const bool utcUntil = icaltime_is_utc(rule.until);
            const TimeContext context = utcUntil ? TimeContext::utcTime() : before.startContext;
            const QDateTime until = toDateTime(rule.until, context).addMSecs(shift);
            rule.until = rule.until.is_date
                ? fromNaive(QDateTime(until.toLocalTime().date(), QTime(0, 0), Qt::UTC), true)
                : localFields(until, context, false);
            if (utcUntil)
                rule.until.zone = icaltimezone_get_utc_timezone();
            icalproperty_set_rrule(rrule, rule);
        }
    }
    QList<QDateTime> exceptions;
    while (icalproperty *exdate = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype time = icalproperty_get_exdate(exdate);
        exceptions.append(toDateTime(time, contextOf(exdate, time, vcalendar)).addMSecs(shift));
        icalcomponent_remove_property(master, exdate);
        icalproperty_free(exdate);
    }
    for (const QDateTime &exception : exceptions)
        icalcomponent_add_property(
            master, seriesTimeProperty(ICAL_EXDATE_PROPERTY, exception, before));
    for (icalcomponent *vevent
         = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
         vevent; vevent = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
        icalproperty *recurrenceId
            = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY);
        if (!recurrenceId)
            continue;
        const icaltimetype time = icalproperty_get_recurrenceid(recurrenceId);
        const QDateTime moved
            = toDateTime(time, contextOf(recurrenceId, time, vcalendar)).addMSecs(shift);
        icalcomponent_remove_property(vevent, recurrenceId);
        icalproperty_free(recurrenceId);
        icalcomponent_add_property(
            vevent, seriesTimeProperty(ICAL_RECURRENCEID_PROPERTY, moved, before));
    }
}

void validate(const SystemEvent &event)
{
    if (!event.startDate.isValid())
        throw SystemCalendarError(
            SystemCalendarError::Kind::invalidEvent, QStringLiteral("The event has no start"));
    if (event.endDate.isValid() && event.endDate < event.startDate)
        throw SystemCalendarError(SystemCalendarError::Kind::invalidEvent,
            QStringLiteral("The event ends before it starts"));
    if (!event.recurrenceRule.trimmed().isEmpty()) {
        const QByteArray body = ruleBody(event.recurrenceRule).toUtf8();
        icalerror_clear_errno();
        const icalrecurrencetype rule = icalrecurrencetype_from_string(body.constData());
        if (rule.freq == ICAL_NO_RECURRENCE || icalerrno != ICAL_NO_ERROR) {
            icalerror_clear_errno();
            throw SystemCalendarError(SystemCalendarError::Kind::invalidEvent,
                u"The recurrence rule cannot be read: "_qs + event.recurrenceRule);
        }
    }
}

void writeRule(icalcomponent *vevent, const SystemEvent &event, const SystemEvent *before)
{
    if (before && before->recurrenceRule == event.recurrenceRule)
        return;
    removeProperties(vevent, ICAL_RRULE_PROPERTY);
    if (event.recurrenceRule.trimmed().isEmpty())
        return;
    const QByteArray body = ruleBody(event.recurrenceRule).toUtf8();
    icalcomponent_add_property(
        vevent, icalproperty_new_rrule(icalrecurrencetype_from_string(body.constData())));
}

} // namespace

SystemCalendarStore::SystemCalendarStore()
    : SystemCalendarStore(AppPaths::applicationSupportDirectory() + u"/calendars"_qs)
{ }

SystemCalendarStore::SystemCalendarStore(const QString &rootPath) : d(std::make_unique<Private>())
{
    d->root = QDir::cleanPath(rootPath);
    // A malformed file must be skipped, never abort the program.
    icalerror_set_errors_are_fatal(0);
}

SystemCalendarStore::~SystemCalendarStore() = default;

QString SystemCalendarStore::rootPath() const
{
    return d->root;
}

bool SystemCalendarStore::requestAccess()
{
    if (!QDir().mkpath(d->root))
        return false;
    const QFileInfo info(d->root);
    if (!info.isDir() || !info.isReadable())
        return false;
    if (!d->calendarFolders().isEmpty())
        return true;
    if (!info.isWritable())
        return false;
    const QString folder = d->root + u'/' + kDefaultCalendarIdentifier;
    if (!QDir().mkpath(folder))
        return false;
    try {
        writeSmallFile(folder + u"/displayname"_qs, kDefaultCalendarTitle);
    } catch (const SystemCalendarError &error) {
        qCWarning(lcSystemCalendar).noquote() << error.message();
    }
    return true;
}

QList<SystemCalendar> SystemCalendarStore::calendars()
{
    d->ensureRoot();
    return d->allCalendars();
}

std::optional<SystemCalendar> SystemCalendarStore::calendar(const QString &identifier)
{
    for (const SystemCalendar &calendar : calendars()) {
        if (calendar.identifier == identifier)
            return calendar;
    }
    return std::nullopt;
}

std::optional<SystemCalendar> SystemCalendarStore::defaultCalendarForNewEvents()
{
    for (const SystemCalendar &calendar : calendars()) {
        if (calendar.isDefault)
            return calendar;
    }
    return std::nullopt;
}

SystemCalendar SystemCalendarStore::createCalendar(const QString &title, const QString &colorHex)
{
    d->ensureRoot();
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString folder = d->root + u'/' + identifier;
    if (!QDir().mkpath(folder))
        throw SystemCalendarError(
            SystemCalendarError::Kind::writeFailed, u"Could not create "_qs + folder);
    writeSmallFile(folder + u"/displayname"_qs, title);
    const QString color = normalisedColor(colorHex);
    if (!color.isEmpty())
        writeSmallFile(folder + u"/color"_qs, color);
    return d->describe(identifier);
}

QList<SystemEvent> SystemCalendarStore::events(Date from, Date to)
{
    return events(from.toDateTime(), to.toDateTime());
}

QList<SystemEvent> SystemCalendarStore::events(const QDateTime &from, const QDateTime &to)
{
    d->refresh();
    const qint64 fromMs = from.toMSecsSinceEpoch();
    const qint64 toMs = to.toMSecsSinceEpoch();
    Private::Found found;
    for (auto &[path, file] : d->files) {
        if (file.deferred) {
            if (!overlapsMs(file.seriesStartMs, file.seriesEndMs, fromMs, toMs))
                continue;
            d->ensureParsed(file);
        }
        if (file.vcalendar)
            d->expand(file, from, to, fromMs, toMs, found);
    }
    std::stable_sort(
        found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<SystemEvent> result;
    result.reserve(qsizetype(found.size()));
    for (auto &entry : found)
        result.append(std::move(entry.second));
    return result;
}

std::optional<SystemEvent> SystemCalendarStore::event(const QString &identifier)
{
    d->refresh();
    const CachedFile *file = d->fileForUid(identifier);
    if (!file)
        return std::nullopt;
    return file->master.event;
}

std::optional<SystemEvent> SystemCalendarStore::occurrence(
    const QString &identifier, const QDateTime &occurrenceDate)
{
    d->refresh();
    const CachedFile *file = d->fileForUid(identifier);
    if (!file)
        return std::nullopt;
    const auto changed = file->overrides.find(instantKey(occurrenceDate));
    if (changed != file->overrides.end())
        return changed->second.event;
    if (d->isExcluded(*file, occurrenceDate))
        return std::nullopt;
    Private::Found found;
    const qint64 at = occurrenceDate.toMSecsSinceEpoch();
    d->expand(*file, occurrenceDate, occurrenceDate.addMSecs(1), at, at + 1, found);
    for (const auto &[start, event] : found) {
        if (event.occurrenceDate == occurrenceDate
            || (!event.occurrenceDate.isValid() && event.startDate == occurrenceDate))
            return event;
    }
    return std::nullopt;
}

void SystemCalendarStore::saveEvent(SystemEvent &event, Span span)
{
    validate(event);
    d->refresh();
    CachedFile *existing = event.identifier.isEmpty() ? nullptr : d->fileForUid(event.identifier);
    const SystemCalendar target = d->targetCalendar(event.calendarIdentifier.isEmpty() && existing
            ? existing->calendarIdentifier
            : event.calendarIdentifier);
    if (!target.allowsContentModifications)
        throw SystemCalendarError(SystemCalendarError::Kind::readOnly,
            u"The calendar cannot be written: "_qs + target.title);
    if (!event.endDate.isValid())
        event.endDate = event.startDate;

    if (!existing) {
        if (event.identifier.isEmpty())
            event.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        event.calendarIdentifier = target.identifier;
        ComponentPtr vcalendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
        icalcomponent_add_property(vcalendar.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(vcalendar.get(), icalproperty_new_prodid(kProductId));
        icalcomponent *vevent = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(
            vevent, icalproperty_new_uid(event.identifier.toUtf8().constData()));
        stamp(vevent, true);
        writeBasics(vevent, event, nullptr);
        writeRule(vevent, event, nullptr);
        icalcomponent_add_component(vcalendar.get(), vevent);
        d->writeFile(d->freePath(target.identifier, event.identifier), target.identifier,
            std::move(vcalendar));
        return;
    }

    const QDir sourceFolder = QFileInfo(existing->path).dir();
    if (!QFileInfo(sourceFolder.path()).isWritable())
        throw SystemCalendarError(SystemCalendarError::Kind::readOnly,
            QStringLiteral("The event's calendar cannot be written"));
    ComponentPtr vcalendar(icalcomponent_new_clone(existing->vcalendar.get()));
    icalcomponent *master = masterComponent(vcalendar.get());
    const SystemEvent before = existing->master.event;
    const bool isOccurrence
        = event.occurrenceDate.isValid() && (existing->hasRule || !existing->extraDates.isEmpty());

    if (isOccurrence && span == Span::thisEvent) {
        icalcomponent *changed = overrideComponent(vcalendar.get(), event.occurrenceDate);
        const SystemEvent *previous = nullptr;
        const auto cached = existing->overrides.find(instantKey(event.occurrenceDate));
        if (cached != existing->overrides.end())
            previous = &cached->second.event;
        if (!changed) {
            changed = icalcomponent_new_clone(master);
            removeProperties(changed, ICAL_RRULE_PROPERTY);
            removeProperties(changed, ICAL_RDATE_PROPERTY);
            removeProperties(changed, ICAL_EXDATE_PROPERTY);
            removeProperties(changed, ICAL_SEQUENCE_PROPERTY);
            icalcomponent_add_property(changed,
                seriesTimeProperty(
                    ICAL_RECURRENCEID_PROPERTY, event.occurrenceDate, existing->master));
            icalcomponent_add_component(vcalendar.get(), changed);
        }
        writeBasics(changed, event, previous);
        stamp(changed, false);
    } else {
        SystemEvent series = event;
        qint64 shift = 0;
        if (isOccurrence) {
            // The whole series moves by as much as this occurrence moved.
            shift = event.occurrenceDate.msecsTo(event.startDate);
            const qint64 length = event.startDate.msecsTo(event.endDate);
            series.startDate = before.startDate.addMSecs(shift);
            if (event.startDate.timeSpec() == Qt::TimeZone)
                series.startDate = series.startDate.toTimeZone(event.startDate.timeZone());
            series.endDate = series.startDate.addMSecs(length);
        }
        writeBasics(master, series, &before);
        writeRule(master, series, &before);
        if (shift != 0 && series.recurrenceRule == before.recurrenceRule)
            shiftSeriesBounds(vcalendar.get(), master, existing->master, shift);
        if (series.recurrenceRule.trimmed().isEmpty() && !before.recurrenceRule.isEmpty()) {
            // Without its rule the series' exceptions and changed occurrences mean nothing.
            removeProperties(master, ICAL_EXDATE_PROPERTY);
            QList<icalcomponent *> orphans;
            for (icalcomponent *vevent
                 = icalcomponent_get_first_component(vcalendar.get(), ICAL_VEVENT_COMPONENT);
                 vevent; vevent
                 = icalcomponent_get_next_component(vcalendar.get(), ICAL_VEVENT_COMPONENT)) {
                if (vevent != master)
                    orphans.append(vevent);
            }
            for (icalcomponent *orphan : orphans) {
                icalcomponent_remove_component(vcalendar.get(), orphan);
                icalcomponent_free(orphan);
            }
        }
        stamp(master, false);
    }

    const QString oldPath = existing->path;
    if (target.identifier != existing->calendarIdentifier) {
        const QString newPath = d->freePath(target.identifier, event.identifier);
        d->writeFile(newPath, target.identifier, std::move(vcalendar));
        d->removeFile(oldPath);
        d->pathByUid.insert(event.identifier, newPath);
    } else {
        d->writeFile(oldPath, target.identifier, std::move(vcalendar));
    }
    event.calendarIdentifier = target.identifier;
}

void SystemCalendarStore::removeEvent(const SystemEvent &event, Span span)
{
    d->refresh();
    CachedFile *existing = d->fileForUid(event.identifier);
    if (!existing)
        throw SystemCalendarError(SystemCalendarError::Kind::notFound,
            u"No event with identifier "_qs + event.identifier);
    if (!QFileInfo(QFileInfo(existing->path).path()).isWritable())
        throw SystemCalendarError(SystemCalendarError::Kind::readOnly,
            QStringLiteral("The event's calendar cannot be written"));
    const bool recurring = existing->hasRule || !existing->extraDates.isEmpty();
    const QDateTime occurrence = event.occurrenceDate;
    if (!recurring || !occurrence.isValid()
        || (span == Span::futureEvents && occurrence <= existing->master.event.startDate)) {
        d->removeSeries(*existing);
        return;
    }
    ComponentPtr vcalendar(icalcomponent_new_clone(existing->vcalendar.get()));
    icalcomponent *master = masterComponent(vcalendar.get());
    QList<icalcomponent *> dropped;
    for (icalcomponent *vevent
         = icalcomponent_get_first_component(vcalendar.get(), ICAL_VEVENT_COMPONENT);
         vevent;
         vevent = icalcomponent_get_next_component(vcalendar.get(), ICAL_VEVENT_COMPONENT)) {
        icalproperty *recurrenceId
            = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY);
        if (!recurrenceId)
            continue;
        const icaltimetype time = icalproperty_get_recurrenceid(recurrenceId);
        const QDateTime original = toDateTime(time, contextOf(recurrenceId, time, vcalendar.get()));
        if (original == occurrence || (span == Span::futureEvents && original > occurrence))
            dropped.append(vevent);
    }
    for (icalcomponent *vevent : dropped) {
        icalcomponent_remove_component(vcalendar.get(), vevent);
        icalcomponent_free(vevent);
    }
    if (span == Span::thisEvent) {
        icalcomponent_add_property(
            master, seriesTimeProperty(ICAL_EXDATE_PROPERTY, occurrence, existing->master));
    } else {
        icalproperty *rrule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY);
        if (rrule) {
            icalrecurrencetype rule = icalproperty_get_rrule(rrule);
            rule.count = 0;
            if (existing->master.event.isAllDay) {
                rule.until = fromNaive(
                    QDateTime(occurrence.toLocalTime().date().addDays(-1), QTime(0, 0), Qt::UTC),
                    true);
            } else if (existing->master.startContext.kind == TimeContext::Kind::floating) {
                // A floating series needs a floating UNTIL.
                rule.until
                    = localFields(occurrence.addSecs(-1), existing->master.startContext, false);
            } else {
                const QDateTime last = occurrence.addSecs(-1).toUTC();
                rule.until = fromNaive(QDateTime(last.date(), last.time(), Qt::UTC), false);
                rule.until.zone = icaltimezone_get_utc_timezone();
            }
            icalproperty_set_rrule(rrule, rule);
        }
    }
    stamp(master, false);
    d->writeFile(existing->path, existing->calendarIdentifier, std::move(vcalendar));
}

qint64 SystemCalendarStore::libicalNanoseconds() const
{
    return d->libicalNs;
}

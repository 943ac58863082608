#include "Platform/SystemCalendarStore/IcsFileWriter.h"

#include "Models/AllDaySpan.h"
#include "Platform/SystemCalendarError.h"
#include "Platform/SystemCalendarStore/Libical.h"
#include "Utilities/Clock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace ics {

const char *const kProductId = "-//Halvern//Tovrela//EN";

namespace {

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

void writeTimes(icalcomponent *vevent, const SystemEvent &event, const SystemEvent *before)
{
    const bool unchanged = before && before->isAllDay == event.isAllDay
        && SystemEvent::sameDateTime(before->startDate, event.startDate)
        && SystemEvent::sameDateTime(before->endDate, event.endDate);
    if (unchanged)
        return;
    removeProperties(vevent, ICAL_DTSTART_PROPERTY);
    removeProperties(vevent, ICAL_DTEND_PROPERTY);
    removeProperties(vevent, ICAL_DURATION_PROPERTY);
    icalcomponent_add_property(
        vevent, timeProperty(ICAL_DTSTART_PROPERTY, event.startDate, event.isAllDay));
    QDateTime end = event.endDate;
    if (event.isAllDay)
        end = AllDaySpan::of(event.startDate, event.endDate).endExclusive.startOfDay(Qt::LocalTime);
    icalcomponent_add_property(vevent, timeProperty(ICAL_DTEND_PROPERTY, end, event.isAllDay));
}

} // namespace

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

QString ruleBody(const QString &recurrenceRule)
{
    QString body = recurrenceRule.trimmed();
    if (body.startsWith(u"RRULE:", Qt::CaseInsensitive))
        body = body.mid(6);
    return body;
}

void removeProperties(icalcomponent *component, icalproperty_kind kind)
{
    while (icalproperty *property = icalcomponent_get_first_property(component, kind)) {
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
    }
}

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

void writeBasics(icalcomponent *vevent, const SystemEvent &event, const SystemEvent *before)
{
    setTextProperty(vevent, ICAL_SUMMARY_PROPERTY, event.title);
    setTextProperty(vevent, ICAL_DESCRIPTION_PROPERTY, event.notes);
    setTextProperty(vevent, ICAL_LOCATION_PROPERTY, event.location);
    writeTimes(vevent, event, before);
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

QByteArray serialised(icalcomponent *vcalendar, qint64 &libicalNs)
{
    LibicalTimer timer(libicalNs);
    char *text = icalcomponent_as_ical_string_r(vcalendar);
    QByteArray data(text);
    icalmemory_free_buffer(text);
    return data;
}

void writeAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile output(path);
    if (!output.open(QIODevice::WriteOnly) || output.write(data) != data.size()
        || !output.commit())
        throw SystemCalendarError(SystemCalendarError::Kind::writeFailed,
            u"Could not write "_qs + path + u": "_qs + output.errorString());
}

void writeSmallFile(const QString &path, const QString &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content.toUtf8() + '\n') < 0
        || !file.commit())
        throw SystemCalendarError(SystemCalendarError::Kind::writeFailed,
            u"Could not write "_qs + path + u": "_qs + file.errorString());
}

void removeFileFromDisk(const QString &path)
{
    if (!QFile::remove(path) && QFileInfo::exists(path))
        throw SystemCalendarError(
            SystemCalendarError::Kind::writeFailed, u"Could not remove "_qs + path);
}

} // namespace ics

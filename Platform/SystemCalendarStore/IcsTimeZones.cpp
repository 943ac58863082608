/*
 * Turns libical's broken-down times into QDateTime instants and back. contextOf decides once how a
 * property's fields are to be read (date or floating, UTC, system zone, or a zone defined in the
 * calendar itself), and toDateTime and localFields then apply that decision in the two directions.
 * System zone data is preferred; the calendar's own VTIMEZONE is used when zoneNamed does not know
 * the TZID. Naive values carry wall-clock fields labelled as UTC, so they may be compared and
 * added to, but are not instants.
 */
#include "Platform/SystemCalendarStore/IcsTimeZones.h"

#include "Utilities/TimeZoneNames.h"
#include "Utilities/WallClockTime.h"

#include <QHash>
#include <QList>

namespace ics {

QTimeZone zoneNamed(const QByteArray &tzid)
{
    // Per thread: the calendar service reads on a thread of its own, tests on the main one.
    thread_local QHash<QByteArray, QTimeZone> known;
    const auto found = known.constFind(tzid);
    if (found != known.constEnd())
        return *found;
    QTimeZone zone = TimeZoneNames::zone(tzid);
    if (!zone.isValid()) {
        // Some programs prefix IANA names ("/mozilla.org/20050126_1/Europe/Berlin",
        // "/freeassociation.sourceforge.net/Tzfile/Europe/Berlin"); others use Windows names.
        const QList<QByteArray> parts = tzid.split('/');
        // Three parts are tried before two, so a prefixed "America/Argentina/Salta" is found
        // whole; for "/mozilla.org/20050126_1/Europe/Berlin" the three-part tail
        // "20050126_1/Europe/Berlin" fails and "Europe/Berlin" is found.
        for (qsizetype take = 3; take >= 2 && !zone.isValid(); --take) {
            if (parts.size() < take)
                continue;
            const QByteArray tail = parts.mid(parts.size() - take).join('/');
            zone = TimeZoneNames::zone(tail);
        }
        if (!zone.isValid()) {
            const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(tzid);
            if (!iana.isEmpty())
                zone = QTimeZone(iana);
        }
    }
    // Names that gave no zone are stored too, as an invalid QTimeZone, so the search above runs
    // once per name and thread.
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
    // Without a TZID the context stays floating, and toDateTime reads the fields in the system's
    // zone.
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
        return localWallClockTime(dateOf(time), QTime(0, 0));
    switch (context.kind) {
    case TimeContext::Kind::utc: return QDateTime(dateOf(time), timeOf(time), Qt::UTC);
    case TimeContext::Kind::zone: return wallClockTime(dateOf(time), timeOf(time), context.zone);
    case TimeContext::Kind::embeddedZone: {
        // QTimeZone cannot hold the calendar's own zone, so libical does the conversion and the
        // result is kept as a UTC instant.
        icaltimetype local = time;
        local.zone = context.embedded;
        const icaltimetype utc = icaltime_convert_to_zone(local, icaltimezone_get_utc_timezone());
        return QDateTime(dateOf(utc), timeOf(utc), Qt::UTC);
    }
    case TimeContext::Kind::floating: break;
    }
    return localWallClockTime(dateOf(time), timeOf(time));
}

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
        // The zone is cleared so that this branch returns naive fields like the others. The date
        // mark is set only after the conversion, which needs the time of day to find the right
        // day.
        converted.zone = nullptr;
        converted.is_date = isDate ? 1 : 0;
        return converted;
    }
    }
    return fromNaive(local, isDate);
}

QDateTime naive(const icaltimetype &time)
{
    return QDateTime(dateOf(time), timeOf(time), Qt::UTC);
}

qint64 instantKey(const QDateTime &value)
{
    return value.toMSecsSinceEpoch();
}

bool overlapsMs(qint64 start, qint64 end, qint64 from, qint64 to)
{
    if (start >= to)
        return false;
    // The range is half-open: an event that ends exactly at `from` is outside. An event without
    // length has no end after its start, so it counts by its start alone: with start and end both
    // equal to `from` it is inside.
    return end > from || (end <= start && start >= from);
}

std::shared_ptr<icaltimezone> ownedCopy(icaltimezone *zone)
{
    icalcomponent *component = icaltimezone_get_component(zone);
    if (!component)
        return nullptr;
    icaltimezone *copy = icaltimezone_new();
    // The clone lets the copy outlive the calendar it came from. Once set, it belongs to the zone
    // and is freed with it by the deleter below.
    if (!icaltimezone_set_component(copy, icalcomponent_new_clone(component))) {
        icaltimezone_free(copy, 1);
        return nullptr;
    }
    return std::shared_ptr<icaltimezone>(copy, [](icaltimezone *z) { icaltimezone_free(z, 1); });
}

} // namespace ics

#pragma once

#include <libical/ical.h>

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <memory>

// Time zones of the system calendar store: how the local fields of a stored time become an
// instant and back, with the system's zone data for every TZID it knows.
namespace ics {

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
    icaltimezone *embedded = nullptr; // owned by the VCALENDAR, or by `owned`
    std::shared_ptr<icaltimezone> owned; // a copy that outlives the parsed file
    QByteArray tzid;
};

// A copy of an embedded zone that lives as long as its last user.
std::shared_ptr<icaltimezone> ownedCopy(icaltimezone *zone);

// The system zone a TZID names (IANA, prefixed IANA or Windows names); invalid for others.
QTimeZone zoneNamed(const QByteArray &tzid);
TimeContext contextOf(icalproperty *property, const icaltimetype &time, icalcomponent *vcalendar);
QDate dateOf(const icaltimetype &time);
QTime timeOf(const icaltimetype &time);
QDateTime toDateTime(const icaltimetype &time, const TimeContext &context);
// The date and time fields of a value as they read, with no zone attached.
icaltimetype fromNaive(const QDateTime &value, bool isDate);
// Local wall-clock fields of an instant in the context's zone (naive: no zone attached).
icaltimetype localFields(const QDateTime &instant, const TimeContext &context, bool isDate);
// Naive wall-clock arithmetic: the fields as if they were UTC, so adding seconds never meets
// a daylight-saving jump; the zone is applied afterwards.
QDateTime naive(const icaltimetype &time);
qint64 instantKey(const QDateTime &value);
bool overlapsMs(qint64 start, qint64 end, qint64 from, qint64 to);

} // namespace ics

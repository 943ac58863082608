#pragma once

#include "Platform/SystemCalendarStore/CachedFile.h"

#include <functional>

// Series edits of the system calendar store, made on a copy of a file's VCALENDAR: one
// occurrence changed apart, the whole series moved or changed, occurrences removed.
namespace ics {

// The series (the VEVENT without RECURRENCE-ID) of this UID.
icalcomponent *masterComponent(icalcomponent *vcalendar, const QString &uid);
// Calls `visit` with every changed occurrence (a VEVENT with RECURRENCE-ID) of this UID and
// the start it replaces.
void forEachOverride(icalcomponent *vcalendar, const QString &uid,
    const std::function<void(icalcomponent *vevent, const QDateTime &original)> &visit);
// `event` (an occurrence of `existing`) becomes, or changes, its changed occurrence.
void changeOccurrence(
    icalcomponent *vcalendar, const CachedSeries &existing, const SystemEvent &event);
// The series takes the fields of `event`; an occurrence of it moves the series by as much as
// that occurrence moved.
void changeSeries(icalcomponent *vcalendar, const CachedSeries &existing,
    const SystemEvent &event, bool isOccurrence);
// Removes one occurrence (thisEvent) or it and every later one (futureEvents).
void removeOccurrences(icalcomponent *vcalendar, const CachedSeries &existing,
    const QDateTime &occurrence, bool andLater);
// Removes every VEVENT with this UID.
void removeSeries(icalcomponent *vcalendar, const QString &uid);
// Removes the changed occurrence of this UID that replaces `occurrence`.
void removeOverride(icalcomponent *vcalendar, const QString &uid, const QDateTime &occurrence);

} // namespace ics

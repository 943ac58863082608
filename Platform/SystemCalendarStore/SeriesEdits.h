#pragma once

#include "Platform/SystemCalendarStore/CachedFile.h"

#include <functional>

// Series edits of the system calendar store, made on a copy of a file's VCALENDAR: one
// occurrence changed apart, the whole series moved or changed, occurrences removed.
namespace ics {

icalcomponent *masterComponent(icalcomponent *vcalendar);
// Calls `visit` with every changed occurrence (a VEVENT with RECURRENCE-ID) and the start it
// replaces.
void forEachOverride(icalcomponent *vcalendar,
    const std::function<void(icalcomponent *vevent, const QDateTime &original)> &visit);
// `event` (an occurrence of the series in `existing`) becomes, or changes, its changed
// occurrence.
void changeOccurrence(icalcomponent *vcalendar, const CachedFile &existing, const SystemEvent &event);
// The series takes the fields of `event`; an occurrence of it moves the series by as much as
// that occurrence moved.
void changeSeries(icalcomponent *vcalendar, const CachedFile &existing, const SystemEvent &event,
    bool isOccurrence);
// Removes one occurrence (thisEvent) or it and every later one (futureEvents).
void removeOccurrences(icalcomponent *vcalendar, const CachedFile &existing,
    const QDateTime &occurrence, bool andLater);
// Removes every VEVENT with this UID; true when other components remain in the file.
bool removeSeries(icalcomponent *vcalendar, const QString &uid);

} // namespace ics

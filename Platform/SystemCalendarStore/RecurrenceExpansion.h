#pragma once

#include "Platform/SystemCalendarStore/CachedFile.h"

#include <utility>
#include <vector>

// Recurrence expansion of the system calendar store: the occurrences of a file's series in a
// range, with its exceptions, extra dates and changed occurrences.
namespace ics {

using Found = std::vector<std::pair<qint64, SystemEvent>>; // by start, for sorting

bool isExcluded(const CachedFile &file, const QDateTime &occurrence);
void expand(const CachedFile &file, const QDateTime &from, const QDateTime &to, qint64 fromMs,
    qint64 toMs, Found &out, qint64 &libicalNs);

} // namespace ics

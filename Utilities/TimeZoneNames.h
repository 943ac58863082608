#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QLocale>
#include <QTimeZone>

// Time zones by every name tzdata gives them: its zones and its links, the old and other names
// ("US/Central", "Asia/Calcutta", "GB", "Etc/GMT+5") that Qt lists as unavailable although it
// can read them. The names come from the system's zoneinfo, read once.
namespace TimeZoneNames {

// The zone tzdata has under this name, keeping the name; invalid for a name tzdata does not
// have (a path, a POSIX rule, a typo).
QTimeZone zone(QByteArrayView name);

// The zone a tzdata link leads to ("US/Central" is "America/Chicago"), the name itself for a
// zone, and empty for a name tzdata does not have.
QByteArray canonical(QByteArrayView name);

// The zones of a country in tzdata's order, where the most populous come first
// (America/New_York before America/Detroit).
QList<QByteArray> ofCountry(QLocale::Territory country);

} // namespace TimeZoneNames

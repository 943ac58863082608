#pragma once

#include <QHashFunctions>
#include <QString>

// One calendar folder of the system calendar store, as the calendar service sees it.
struct SystemCalendar
{
    QString identifier; // the folder's name
    QString title; // the "displayname" file, else the folder's name
    QString colorHex; // "#rrggbb" from the "color" file; empty when the folder has none
    bool allowsContentModifications = false; // the folder can be written
    bool isDefault = false; // where new events land when no calendar is named
    QString sourceTitle; // where the folder comes from, shown beside the calendar
    QString type; // "local": a folder of .ics files on this computer

    bool operator==(const SystemCalendar &) const = default;
};

inline size_t qHash(const SystemCalendar &calendar, size_t seed = 0) noexcept
{
    return qHashMulti(seed, calendar.identifier, calendar.title, calendar.colorHex,
        calendar.allowsContentModifications, calendar.isDefault);
}

#pragma once

#include "Platform/SystemCalendarStore/DecodedEvent.h"
#include "Platform/SystemCalendarStore/Libical.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <limits>
#include <map>

namespace ics {

struct FileStamp
{
    qint64 modifiedNs = -1;
    qint64 size = -1;
    quint64 inode = 0;
    bool operator==(const FileStamp &) const = default;
};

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

} // namespace ics

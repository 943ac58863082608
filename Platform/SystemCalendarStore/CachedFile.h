#pragma once

#include "Platform/SystemCalendarStore/DecodedEvent.h"
#include "Platform/SystemCalendarStore/Libical.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <limits>
#include <map>
#include <vector>

namespace ics {

struct FileStamp
{
    qint64 modifiedNs = -1;
    qint64 size = -1;
    quint64 inode = 0;
    bool operator==(const FileStamp &) const = default;
};

// An RDATE: a start of its own, and for a PERIOD value its own end.
struct ExtraDate
{
    QDateTime start;
    QDateTime end; // invalid: the series' length
};

// A changed occurrence with RANGE=THISANDFUTURE: its fields, and the move of its start,
// apply to every later occurrence too.
struct FutureChange
{
    qint64 fromMs = 0; // the start it replaces
    qint64 shiftMs = 0; // how far it moved
    qint64 lengthMs = 0;
    DecodedEvent event;
};

// Every component of one UID in a file: the series (or single event) and its changed
// occurrences. Without a series (an occurrence shared on its own) only the changed
// occurrences are shown, each as the single event it is.
struct CachedSeries
{
    QString uid;
    bool hasMaster = false;
    DecodedEvent master;
    icalrecurrencetype rule {};
    QByteArray rscale; // owns the text rule.rscale points to
    bool hasRule = false;
    QSet<qint64> exceptionDates;
    QList<ExtraDate> extraDates;
    std::map<qint64, DecodedEvent> overrides; // by RECURRENCE-ID instant
    std::vector<FutureChange> futureChanges; // by fromMs
    qint64 futureShiftMs = 0; // the largest move of those, either way
    // DTSTART is always the first occurrence (and counts for COUNT), even where the rule
    // would not give it.
    bool startOutsideRule = false;
    // Milliseconds, since comparing zoned QDateTimes converts them every time.
    qint64 seriesStartMs = 0;
    qint64 seriesEndMs = std::numeric_limits<qint64>::max();
    qint64 masterStartMs = 0;
    mutable bool reportedCut = false; // a query showed only part of its occurrences

    bool isRecurring() const { return hasMaster && (hasRule || !extraDates.isEmpty()); }
    // The change of a THISANDFUTURE occurrence that applies to this start, if any.
    const FutureChange *futureChangeAt(qint64 startMs) const
    {
        const FutureChange *found = nullptr;
        for (const FutureChange &change : futureChanges) {
            if (change.fromMs > startMs)
                break;
            found = &change;
        }
        return found;
    }
};

// One .ics file of a calendar folder, as decoded events; its text is read again for a save.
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
    std::vector<CachedSeries> series;
    qint64 spanStartMs = 0;
    qint64 spanEndMs = std::numeric_limits<qint64>::max();

    const CachedSeries *seriesFor(const QString &uid) const
    {
        for (const CachedSeries &candidate : series) {
            if (candidate.uid == uid)
                return &candidate;
        }
        return nullptr;
    }
};

} // namespace ics

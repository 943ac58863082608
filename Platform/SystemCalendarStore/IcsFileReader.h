#pragma once

#include "Platform/SystemCalendarStore/CachedFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Reading of the system calendar store's files: the quick pre-scan of the commonest file
// without libical, and the full read of a file into its events.
namespace ics {

struct QuickScan
{
    QString uid;
    qint64 startMs = 0;
    qint64 endMs = 0;
};

// The series of an event kept outside the store's files (offline and local events): its
// rule and times as the store would read them from a file, so one expansion serves both.
// Nothing for an event without a rule libical reads.
std::optional<CachedSeries> seriesOf(const SystemEvent &event, qint64 &libicalNs);

// A VTIMEZONE rule that is not used: rules finer than monthly make libical's expansion of the
// zone run for ever (no real zone changes its offset that often), and rules that can never
// apply make it search for years.
bool isRefusedZoneRule(const QByteArray &rule);

// A look at the text without libical, for the commonest file: one VEVENT without any
// recurrence. Anything else (or anything unusual) answers nothing and is parsed in full.
// The span found is only a filter, widened by a day, so it never hides an event.
std::optional<QuickScan> quickScan(const QByteArray &data);

// Parses the file at file.path into `file`, or marks it unreadable (kept, skipped, logged
// once) or as holding no event.
void readInto(CachedFile &file, qint64 &libicalNs);
// The same from the file's text, already read.
void readInto(CachedFile &file, const QByteArray &content, qint64 &libicalNs);

// Appends the event's VALARMs to event.alarms; its start and end must be read already.
void readAlarms(icalcomponent *vevent, SystemEvent &event);
std::optional<DecodedEvent> decodeEvent(
    icalcomponent *vevent, icalcomponent *vcalendar, const QString &calendarIdentifier);

} // namespace ics

#pragma once

#include "Platform/SystemCalendarStore/CachedFile.h"
#include "Platform/SystemCalendarStore/DecodedEvent.h"
#include "Platform/SystemCalendarStore/IcsDocument.h"
#include "Platform/SystemCalendarStore/Libical.h"

#include <QList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

// Writing of the system calendar store's files: properties in the form other programs read
// best, the event's own fields, stamps, and atomic writes of whole files.
namespace ics {

extern const char *const kProductId;

// Throws invalidEvent for an event that cannot be stored.
void validate(const SystemEvent &event);
QString ruleBody(const QString &recurrenceRule);
void removeProperties(icalcomponent *component, icalproperty_kind kind);
// A time written the way other programs read it best: "Z" for UTC, a TZID with the IANA
// name for zoned times, VALUE=DATE for all-day dates; floating local times get the system
// zone's name, so the file means the same on another machine.
icalproperty *timeProperty(icalproperty_kind kind, const QDateTime &value, bool isDate);
// The same instant in the form of the series' DTSTART (its zone, or a date), so EXDATE and
// RECURRENCE-ID match what other programs expand.
icalproperty *seriesTimeProperty(
    icalproperty_kind kind, const QDateTime &instant, const DecodedEvent &master);
// DTSTAMP and LAST-MODIFIED now; CREATED for a new event, SEQUENCE one up for a changed one.
void stamp(icalcomponent *vevent, bool isNew);
// SUMMARY, DESCRIPTION, LOCATION, the times and the task-block marks; `before` (when given)
// tells what is unchanged.
void writeBasics(icalcomponent *vevent, const SystemEvent &event, const SystemEvent *before);
void writeRule(icalcomponent *vevent, const SystemEvent &event, const SystemEvent *before);

QString sanitisedFileStem(const QString &uid);
QByteArray serialised(icalcomponent *vcalendar, qint64 &libicalNs);
// Throws writeFailed. New files are 0600; a file that exists keeps its mode. The temporary is
// ".<name>.tmp-<writer's pid>-<six characters>" beside the file.
void writeAtomically(const QString &path, const QByteArray &data);
extern const char *const kTemporaryInfix;
void writeSmallFile(const QString &path, const QString &content);
void removeFileFromDisk(const QString &path);

// A file's events and zones as libical components to edit, tied to the file's text: the text
// written back is the original for every line whose property did not change.
struct EditableCalendar
{
    IcsDocument document;
    ComponentPtr vcalendar; // the VEVENTs and the zones they need
    QList<std::pair<std::shared_ptr<IcsComponent>, icalcomponent *>> events;
    std::vector<ComponentPtr> originals; // each event as read, to tell what changed
    int unparsedEvents = 0; // VEVENTs libical cannot read at all: written back as they are

    static EditableCalendar from(const IcsDocument &document);
    QByteArray text() const;
    // A file of its own for the events of one UID, with the file's time zones.
    QByteArray textOf(const QString &uid) const;
    // True when something besides time zones remains once events are removed.
    bool holdsOtherComponents() const;
    // The TZIDs the events name that no VTIMEZONE of the file defines.
    QList<QByteArray> missingZones() const;
};

// What a save must read back: the events of one UID as the edited model holds them, each
// by its start and title.
struct SavedComponent
{
    std::optional<qint64> replaces; // the occurrence a changed occurrence replaces
    QDateTime start;
    QDateTime end;
    QString title;
};
QList<SavedComponent> savedComponents(
    icalcomponent *vcalendar, const QString &uid, const QString &calendar);
// Throws writeFailed when the text read back into `file` lacks one of them or holds others.
void checkReadBack(
    const CachedFile &file, const QString &uid, const QList<SavedComponent> &saved);

QByteArray rewrittenComponent(
    const IcsComponent &component, icalcomponent *original, icalcomponent *edited);
QByteArray propertyTextOfComponent(icalcomponent *component);
// Adds a VTIMEZONE (from libical's zone data) for every TZID its components name, before them.
void addZoneDefinitions(icalcomponent *vcalendar);

} // namespace ics

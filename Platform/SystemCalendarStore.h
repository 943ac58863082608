#pragma once

#include "Platform/SystemCalendar.h"
#include "Platform/SystemEvent.h"
#include "Utilities/Date.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The system calendar store: calendars are folders of .ics files in the vdir layout that
// vdirsyncer and khal share (one VCALENDAR per file holding one event with its changed
// occurrences, file name = UID + ".ics", optional "displayname" and "color" files per folder);
// files other programs wrote with several events, or a bare VEVENT, are read as well. Files
// are read with libical and cached; changes are noticed per folder, so a second query reads
// only what another program changed, and a plain single event outside the queried range is
// only scanned, not parsed, until it is needed. A save writes back every line it did not
// change as it was. One thread at a time (the calendar service runs it off the main thread).
class SystemCalendarStore
{
public:
    // Which part of a recurring series a save or removal of an occurrence acts on.
    enum class Span {
        thisEvent, // only the given occurrence
        futureEvents, // the given occurrence and every later one; from the first, the series
    };

    // The calendars folder under Application Support.
    SystemCalendarStore();
    // A store over any folder of calendar folders (tests, other vdirs).
    explicit SystemCalendarStore(const QString &rootPath);
    ~SystemCalendarStore();
    SystemCalendarStore(const SystemCalendarStore &) = delete;
    SystemCalendarStore &operator=(const SystemCalendarStore &) = delete;

    QString rootPath() const;

    // Granted when the calendars folder exists or can be made and written; on first use a
    // "Personal" calendar is created so there is somewhere to write.
    bool requestAccess();

    // Every calendar folder, sorted by title. Throws accessDenied without the folder.
    QList<SystemCalendar> calendars();
    std::optional<SystemCalendar> calendar(const QString &identifier);
    std::optional<SystemCalendar> defaultCalendarForNewEvents();
    // Makes a new calendar folder (identifier chosen by the store) and returns it.
    SystemCalendar createCalendar(const QString &title, const QString &colorHex = {});

    // Occurrences of every calendar's events that overlap [from, to), recurring series
    // expanded, sorted by start. Throws accessDenied without the folder.
    QList<SystemEvent> events(Date from, Date to);
    QList<SystemEvent> events(const QDateTime &from, const QDateTime &to);

    // The series (or single event) with this UID; occurrenceDate stays invalid. An event is
    // identified by its calendar and its UID (one invitation can sit in two calendars); without
    // a calendar the first calendar holding the UID answers.
    std::optional<SystemEvent> event(const QString &identifier);
    std::optional<SystemEvent> event(const QString &calendarIdentifier, const QString &identifier);
    // One occurrence of a series, by its start within the series.
    std::optional<SystemEvent> occurrence(
        const QString &identifier, const QDateTime &occurrenceDate);
    std::optional<SystemEvent> occurrence(const QString &calendarIdentifier,
        const QString &identifier, const QDateTime &occurrenceDate);

    // Creates the event when it was not read from this store and none is stored under its
    // identifier (a new UID is set on `event` when it has none); otherwise writes every member
    // `event` holds over the stored one, keeping every property this store does not know. So
    // a change starts from a copy read from this store: a copy whose file changed since it
    // was read (`storedVersion`) is refused, and so is one whose event was deleted since (an
    // event deleted elsewhere is never made again). `event` then carries the saved version. An occurrence (occurrenceDate valid) of a series saved with thisEvent
    // becomes a changed occurrence; with futureEvents the series itself changes, shifted by
    // how far the occurrence moved. A calendar identifier naming no calendar means the
    // default calendar. Throws invalidEvent, readOnly, notFound, changedElsewhere or
    // writeFailed.
    void saveEvent(SystemEvent &event, Span span = Span::thisEvent);

    // What the removal of a whole event or of one occurrence took away, so an undo brings
    // back the very same event: its UID in its calendar, in its file.
    struct RemovedEvent
    {
        QString calendarIdentifier;
        QString identifier; // UID
        QString path;
        // The whole file when the removal removed it, else a VCALENDAR of the event's own
        // components (the file held other events too); for an occurrence, the whole file as
        // it was before.
        QByteArray text;
        bool wholeFile = false;
        // For one occurrence taken out of its series: its start in the series, and the file
        // as the removal left it (empty when it removed the file).
        QDateTime occurrenceDate;
        QByteArray fileAfter;
    };

    // Removes the occurrence (an EXDATE for thisEvent, the series cut short before it for
    // futureEvents) or, for a single event or the first occurrence with futureEvents, the
    // whole event, and with it its file when nothing else is in it; what a whole removal or
    // the removal of one occurrence (thisEvent) took away is answered. Throws notFound,
    // readOnly or writeFailed.
    std::optional<RemovedEvent> removeEvent(const SystemEvent &event, Span span = Span::thisEvent);
    // Brings a removed event back as it was, in its own file again when that name is still
    // free (else in a new file of the same calendar). An event of that UID in the calendar now
    // stays as it is. A removed occurrence comes back by writing its file as it was, only
    // while the file is still as the removal left it (else changedElsewhere: another program's
    // change is never undone with it). Throws notFound when the calendar is gone, readOnly,
    // changedElsewhere or writeFailed.
    void restoreEvent(const RemovedEvent &removed);

    // Time spent inside libical (parsing, iterating, writing) since construction, for the
    // benchmark's share.
    qint64 libicalNanoseconds() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/*
 * Serves events from folders of iCalendar files through a cache of what those files hold. Queries
 * refresh the cache, expand the series that touch the range and keep the last few answers, which
 * later changes are merged into. Saves and removals also refresh first, then edit a tree parsed
 * from the file's present text rather than the cached events. File contents reach the disk through
 * one write helper that checks the new text and updates the cache, so the next lookup sees the
 * result. Refused or failed edits are reported as SystemCalendarError.
 */
#include "Platform/SystemCalendarStore.h"

#include "Platform/SystemCalendarError.h"
#include "Platform/SystemCalendarStore/CalendarFolderCache.h"
#include "Platform/SystemCalendarStore/IcsFileReader.h"
#include "Platform/SystemCalendarStore/IcsFileWriter.h"
#include "Platform/SystemCalendarStore/RecurrenceExpansion.h"
#include "Platform/SystemCalendarStore/SeriesEdits.h"
#include "Utilities/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <vector>

using namespace ics;

namespace {

const QString kDefaultCalendarTitle = QStringLiteral("Personal");

// A file's stamp names the copy its events were read from: any write to it changes it.
QByteArray versionOf(const CachedFile &file)
{
    // A file modified at 1000 ns with 512 bytes and inode 42 gives "1000:512:42". The inode tells
    // apart a file that was replaced by another of equal size and time.
    return QByteArray::number(file.stamp.modifiedNs) + ':' + QByteArray::number(file.stamp.size)
        + ':' + QByteArray::number(file.stamp.inode);
}

// A file that cannot be opened gives the same empty result as an empty file, so callers that must
// tell these apart have to check for existence themselves.
QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Works on a copy, so the cached event stays unstamped. The stamp travels with the event and lets
// saveEvent notice that the file changed in between.
SystemEvent readFrom(const CachedFile &file, SystemEvent event)
{
    event.storedVersion = versionOf(file);
    return event;
}

} // namespace

struct SystemCalendarStore::Private
{
    // Looks the event up anew, because a write replaces the cached file and with it the stamp.
    // Empty when the event is not found.
    QByteArray versionIn(const QString &calendar, const QString &uid)
    {
        const CalendarFolderCache::Found found = cache.find(calendar, uid);
        return found ? versionOf(*found.file) : QByteArray();
    }

    explicit Private(const QString &root) : cache(root) { }

    CalendarFolderCache cache;

    // The answers to the last queries: a view asks for the same range again and again. A
    // change in the folders is brought into an answer file by file, so it costs what the
    // changed files hold, not what the folder holds.
    struct Answer
    {
        qint64 fromMs = 0;
        qint64 toMs = 0;
        // The cache's change count this answer reflects. While it equals the current count, the
        // answer can be returned as it is.
        quint64 changes = 0;
        QList<SystemEvent> events;
        // Beside each event: its start and its file, the order of the events.
        std::vector<std::pair<qint64, QString>> keys;
        // False when the query reached its limit of work: then only a query over every file
        // says what a change does to it.
        bool complete = true;
    };
    QList<Answer> answers;
    static constexpr qsizetype kAnswersKept = 4;

    // The occurrences of these files (in path order) in the range, in the answer's order: by
    // start, then by file, then as the file gives them. False when the query reached its
    // limit of work.
    bool expandFiles(const std::vector<CachedFile *> &files, const QDateTime &from,
        const QDateTime &to, Answer &into)
    {
        const qint64 fromMs = from.toMSecsSinceEpoch();
        const qint64 toMs = to.toMSecsSinceEpoch();
        std::vector<std::pair<std::pair<qint64, QString>, SystemEvent>> found;
        // One budget covers all the files of a query together, so many moderate series can exhaust
        // it just as one endless rule can.
        ExpansionBudget budget;
        for (CachedFile *file : files) {
            // The cached span rules a file out before it is parsed, so a narrow query over a large
            // folder parses just the files that can matter.
            if (!overlapsMs(file->spanStartMs, file->spanEndMs, fromMs, toMs))
                continue;
            cache.ensureParsed(*file);
            Found occurrences;
            for (const CachedSeries &series : file->series)
                expand(series, from, to, fromMs, toMs, occurrences, budget,
                    cache.libicalNanoseconds());
            for (auto &[start, event] : occurrences)
                found.push_back({{start, file->path}, std::move(event)});
        }
        if (budget.exhausted()) {
            qCWarning(ics::lcSystemCalendar).noquote()
                << "A calendar query reached its limit of work; some occurrences are not shown";
        }
        // Sorting by start alone is enough because the sort is stable and the files came in path
        // order: with a.ics and b.ics both starting at 900, a.ics was pushed first and stays
        // first. An unstable sort would break the order the merge in bringUpToDate relies on.
        std::stable_sort(found.begin(), found.end(),
            [](const auto &a, const auto &b) { return a.first.first < b.first.first; });
        into.events.reserve(qsizetype(found.size()));
        into.keys.reserve(found.size());
        for (auto &[key, event] : found) {
            into.keys.push_back(std::move(key));
            into.events.append(std::move(event));
        }
        return !budget.exhausted();
    }

    // The answer with the changes since it was given; false when it must be made anew.
    bool bringUpToDate(Answer &answer, const QDateTime &from, const QDateTime &to)
    {
        // No value means the cache cannot name the changed files. An incomplete answer is turned
        // down as well, since events it left out may lie in unchanged files.
        const std::optional<QSet<QString>> changed = cache.changedSince(answer.changes);
        if (!answer.complete || !changed)
            return false;
        QList<QString> paths(changed->cbegin(), changed->cend());
        // The order serves twice: expandFiles wants its files by path, and the binary search below
        // needs a sorted list.
        std::sort(paths.begin(), paths.end());
        std::vector<CachedFile *> files;
        for (const QString &path : std::as_const(paths)) {
            // A deleted file has no entry and adds no new events, but its path stays in the list,
            // so its old events are still dropped below.
            const auto file = cache.files().find(path);
            if (file != cache.files().end())
                files.push_back(&file->second);
        }
        Answer fresh;
        // Nothing has been moved out of the answer yet, so giving up here leaves it intact for the
        // caller to discard.
        if (!expandFiles(files, from, to, fresh))
            return false;
        // The events of unchanged files, merged with the changed files' new ones; between
        // equal starts the file's path decides, as in a query over every file. The events are
        // moved over: only when a caller still holds the old answer are they copied, once.
        Answer merged {answer.fromMs, answer.toMs, cache.changeCount(), {}, {}, true};
        QList<SystemEvent> kept = std::move(answer.events);
        merged.events.reserve(kept.size() + fresh.events.size());
        merged.keys.reserve(answer.keys.size() + fresh.keys.size());
        std::size_t next = 0;
        // Moves over the new events that sort before the given key, or all that remain when it is
        // null. With a kept key (900, b.ics), a new (900, a.ics) goes ahead of it while (1000,
        // a.ics) waits for a later key.
        const auto takeFreshBefore = [&](const std::pair<qint64, QString> *key) {
            while (next < fresh.keys.size() && (!key || fresh.keys[next] < *key)) {
                merged.keys.push_back(std::move(fresh.keys[next]));
                merged.events.append(std::move(fresh.events[qsizetype(next)]));
                ++next;
            }
        };
        for (std::size_t i = 0; i < answer.keys.size(); ++i) {
            // Old events of a changed file are skipped here, because the fresh list already holds
            // whatever that file still contributes.
            if (std::binary_search(paths.cbegin(), paths.cend(), answer.keys[i].second))
                continue;
            takeFreshBefore(&answer.keys[i]);
            merged.keys.push_back(std::move(answer.keys[i]));
            merged.events.append(std::move(kept[qsizetype(i)]));
        }
        // New events that sort after the last kept one are still waiting, and without this call
        // they would be lost.
        takeFreshBefore(nullptr);
        answer = std::move(merged);
        return true;
    }

    // The text is read back before it is written: a save whose change would not read back
    // (a damaged file read otherwise than it was edited) says so and writes nothing.
    void writeFile(const QString &path, const QString &calendar, const QByteArray &data,
        const QString &uid, const QList<SavedComponent> &saved)
    {
        // The cache entry is built from the very bytes to be written, so the check and later
        // queries both see what a reader of the file would see.
        CachedFile written;
        written.path = path;
        written.calendarIdentifier = calendar;
        readInto(written, data, cache.libicalNanoseconds());
        checkReadBack(written, uid, saved);
        writeAtomically(path, data);
        // Stored last, so a check or a write that throws leaves the cache with its earlier entry.
        cache.store(std::move(written));
    }

    // The file as it is now, to edit: its text is read again so everything not edited is
    // written back as it was.
    EditableCalendar editable(const QString &path)
    {
        // A read failure must throw here. Treated as empty text, it would let the following edit
        // write a file without its other events.
        QFile input(path);
        if (!input.open(QIODevice::ReadOnly))
            throw SystemCalendarError(SystemCalendarError::Kind::writeFailed,
                u"Could not read "_qs + path + u": "_qs + input.errorString());
        return EditableCalendar::from(IcsDocument::parse(input.readAll()));
    }

    void removeFile(const QString &path)
    {
        // The disk comes first: if the removal throws, the cache still knows the file.
        removeFileFromDisk(path);
        cache.forget(path);
    }
};

SystemCalendarStore::SystemCalendarStore()
    : SystemCalendarStore(AppPaths::applicationSupportDirectory() + u"/calendars"_qs)
{ }

SystemCalendarStore::SystemCalendarStore(const QString &rootPath)
    : d(std::make_unique<Private>(QDir::cleanPath(rootPath)))
{
    // A malformed file must be skipped, never abort the program.
    icalerror_set_errors_are_fatal(0);
}

SystemCalendarStore::~SystemCalendarStore() = default;

QString SystemCalendarStore::rootPath() const
{
    return d->cache.root();
}

bool SystemCalendarStore::requestAccess()
{
    if (!QDir().mkpath(d->cache.root()))
        return false;
    const QFileInfo info(d->cache.root());
    // Reading is enough when calendar folders already exist. Write permission matters further
    // down, where a first calendar has to be made.
    if (!info.isDir() || !info.isReadable())
        return false;
    if (!d->cache.calendarFolders().isEmpty())
        return true;
    if (!info.isWritable())
        return false;
    const QString folder = d->cache.root() + u'/' + CalendarFolderCache::kDefaultCalendarIdentifier;
    if (!QDir().mkpath(folder))
        return false;
    // The folder alone makes the calendar usable, so a failed title file is logged and access is
    // still granted.
    try {
        writeSmallFile(folder + u"/displayname"_qs, kDefaultCalendarTitle);
    } catch (const SystemCalendarError &error) {
        qCWarning(ics::lcSystemCalendar).noquote() << error.message();
    }
    return true;
}

QList<SystemCalendar> SystemCalendarStore::calendars()
{
    d->cache.ensureRoot();
    return d->cache.allCalendars();
}

std::optional<SystemCalendar> SystemCalendarStore::calendar(const QString &identifier)
{
    for (const SystemCalendar &calendar : calendars()) {
        if (calendar.identifier == identifier)
            return calendar;
    }
    return std::nullopt;
}

// Relies on the cache having marked a default. The result is empty when no calendar carries the
// mark.
std::optional<SystemCalendar> SystemCalendarStore::defaultCalendarForNewEvents()
{
    for (const SystemCalendar &calendar : calendars()) {
        if (calendar.isDefault)
            return calendar;
    }
    return std::nullopt;
}

SystemCalendar SystemCalendarStore::createCalendar(const QString &title, const QString &colorHex)
{
    d->cache.ensureRoot();
    // The folder name is a fresh UUID, so two calendars may share a title and a title may hold
    // characters that a path cannot.
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString folder = d->cache.root() + u'/' + identifier;
    if (!QDir().mkpath(folder))
        throw SystemCalendarError(
            SystemCalendarError::Kind::writeFailed, u"Could not create "_qs + folder);
    writeSmallFile(folder + u"/displayname"_qs, title);
    const QString color = CalendarFolderCache::normalisedColor(colorHex);
    // A colour that normalises to nothing gets no file, and the calendar then simply has no
    // colour.
    if (!color.isEmpty())
        writeSmallFile(folder + u"/color"_qs, color);
    return d->cache.describe(identifier);
}

QList<SystemEvent> SystemCalendarStore::events(Date from, Date to)
{
    return events(from.toDateTime(), to.toDateTime());
}

QList<SystemEvent> SystemCalendarStore::events(const QDateTime &from, const QDateTime &to)
{
    // The refresh must come before the change count is compared, or an outdated answer would look
    // current.
    d->cache.refresh();
    const qint64 fromMs = from.toMSecsSinceEpoch();
    const qint64 toMs = to.toMSecsSinceEpoch();
    for (qsizetype i = 0; i < d->answers.size(); ++i) {
        Private::Answer &answer = d->answers[i];
        if (answer.fromMs != fromMs || answer.toMs != toMs)
            continue;
        // An incomplete answer is also reused while the count stands, since repeating the query
        // would meet the same limit. After a change bringUpToDate refuses it and the full query
        // below runs.
        if (answer.changes == d->cache.changeCount() || d->bringUpToDate(answer, from, to))
            return answer.events;
        d->answers.removeAt(i);
        break;
    }
    Private::Answer answer {fromMs, toMs, d->cache.changeCount(), {}, {}, true};
    std::vector<CachedFile *> files;
    files.reserve(d->cache.files().size());
    // Takes the files in the order of the cache's map, which has to be path order for equal starts
    // to sort as expandFiles promises.
    for (auto &[path, file] : d->cache.files())
        files.push_back(&file);
    answer.complete = d->expandFiles(files, from, to, answer);
    // Drops the answer that was added first. Reuse does not move an answer back in the list, so
    // this is by age and not by last use.
    if (d->answers.size() >= Private::kAnswersKept)
        d->answers.removeFirst();
    d->answers.append(std::move(answer));
    return d->answers.constLast().events;
}

std::optional<SystemEvent> SystemCalendarStore::event(const QString &identifier)
{
    return event(QString(), identifier);
}

std::optional<SystemEvent> SystemCalendarStore::event(
    const QString &calendarIdentifier, const QString &identifier)
{
    d->cache.refresh();
    const CalendarFolderCache::Found found = d->cache.find(calendarIdentifier, identifier);
    if (!found)
        return std::nullopt;
    // A series without a master consists of changed occurrences alone. The first of them stands in
    // for the event, which requires that such a series holds at least one.
    if (found.series->hasMaster)
        return readFrom(*found.file, found.series->master.event);
    return readFrom(*found.file, found.series->overrides.begin()->second.event);
}

std::optional<SystemEvent> SystemCalendarStore::occurrence(
    const QString &identifier, const QDateTime &occurrenceDate)
{
    return occurrence(QString(), identifier, occurrenceDate);
}

std::optional<SystemEvent> SystemCalendarStore::occurrence(const QString &calendarIdentifier,
    const QString &identifier, const QDateTime &occurrenceDate)
{
    d->cache.refresh();
    const CalendarFolderCache::Found found = d->cache.find(calendarIdentifier, identifier);
    if (!found)
        return std::nullopt;
    const CachedSeries &series = *found.series;
    // Changed occurrences are keyed by the instant the series first gave them, not by their new
    // start. They are looked up before the rule, which would still yield the unchanged version.
    const auto changed = series.overrides.find(instantKey(occurrenceDate));
    if (changed != series.overrides.end())
        return readFrom(*found.file, changed->second.event);
    if (!series.hasMaster || isExcluded(series, occurrenceDate))
        return std::nullopt;
    Found expanded;
    ExpansionBudget budget;
    // Expands a window of one millisecond: for an occurrence at 1000 it runs from 1000 to 1001, so
    // a long series is not unrolled over a wide range.
    const qint64 at = occurrenceDate.toMSecsSinceEpoch();
    expand(series, occurrenceDate, occurrenceDate.addMSecs(1), at, at + 1, expanded, budget,
        d->cache.libicalNanoseconds());
    // The date is compared again instead of taking the first hit. An event that does not repeat
    // has no occurrence date and is matched by its start.
    for (const auto &[start, event] : expanded) {
        if (event.occurrenceDate == occurrenceDate
            || (!event.occurrenceDate.isValid() && event.startDate == occurrenceDate))
            return readFrom(*found.file, event);
    }
    return std::nullopt;
}

void SystemCalendarStore::saveEvent(SystemEvent &event, Span span)
{
    // Invalid input is turned away before anything is looked up or written.
    validate(event);
    d->cache.refresh();
    CalendarFolderCache::Found existing;
    if (!event.identifier.isEmpty()) {
        // The copy in the named calendar; an event named in another calendar moves there.
        existing = d->cache.find(event.calendarIdentifier, event.identifier);
        if (!existing && !event.calendarIdentifier.isEmpty())
            existing = d->cache.find(QString(), event.identifier);
    }
    // Without a named calendar an existing event stays where it is. An event stored in "work" and
    // saved with "home" gets "home" as its target and is moved below.
    const SystemCalendar target = d->cache.targetCalendar(
        event.calendarIdentifier.isEmpty() && existing ? existing.file->calendarIdentifier
                                                       : event.calendarIdentifier);
    if (!target.allowsContentModifications)
        throw SystemCalendarError(SystemCalendarError::Kind::readOnly,
            u"The calendar cannot be written: "_qs + target.title);
    // A missing end is filled in on the caller's event too, giving it no length.
    if (!event.endDate.isValid())
        event.endDate = event.startDate;

    // A stored version proves the event was once read from a file. If it is gone now, saving must
    // not quietly bring it back. An event without a version skips this check and the next.
    if (!existing && !event.storedVersion.isEmpty())
        throw SystemCalendarError(SystemCalendarError::Kind::notFound,
            QStringLiteral("The event is no longer in the calendars folder: ")
                + event.identifier);
    if (existing && !event.storedVersion.isEmpty()
        && event.storedVersion != versionOf(*existing.file))
        throw SystemCalendarError(SystemCalendarError::Kind::changedElsewhere,
            QStringLiteral("The event's file changed since it was read: ") + event.identifier);

    // An identifier that the caller supplied and no file holds is kept, so an event can be created
    // under a known one.
    if (!existing) {
        if (event.identifier.isEmpty())
            event.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        event.calendarIdentifier = target.identifier;
        ComponentPtr vcalendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
        icalcomponent_add_property(vcalendar.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(vcalendar.get(), icalproperty_new_prodid(kProductId));
        icalcomponent *vevent = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(
            vevent, icalproperty_new_uid(event.identifier.toUtf8().constData()));
        stamp(vevent, true);
        writeBasics(vevent, event, nullptr);
        writeRule(vevent, event, nullptr);
        // From here the calendar component owns the event and frees it with itself.
        icalcomponent_add_component(vcalendar.get(), vevent);
        addZoneDefinitions(vcalendar.get());
        d->writeFile(d->cache.freePath(target.identifier, event.identifier), target.identifier,
            serialised(vcalendar.get(), d->cache.libicalNanoseconds()), event.identifier,
            savedComponents(vcalendar.get(), event.identifier, target.identifier));
        // The caller's copy takes the stamp of the new file, so it can be saved again without
        // being refused as changed elsewhere.
        event.storedVersion = d->versionIn(target.identifier, event.identifier);
        return;
    }

    // Path, calendar and series are copied out because the write below replaces the cached file
    // that the lookup result points into.
    const QString sourcePath = existing.file->path;
    const QString sourceCalendar = existing.file->calendarIdentifier;
    // The target was checked above, but a move also rewrites or removes the source file, so its
    // folder must be writable as well.
    if (!QFileInfo(QFileInfo(sourcePath).path()).isWritable())
        throw SystemCalendarError(SystemCalendarError::Kind::readOnly,
            QStringLiteral("The event's calendar cannot be written"));
    const CachedSeries series = *existing.series;
    const bool moving = target.identifier != sourceCalendar;
    EditableCalendar editable = d->editable(sourcePath);
    if (!series.hasMaster) {
        // A changed occurrence shared without its series changes alone.
        SystemEvent changed = event;
        // Without a date from the caller, the first changed occurrence is the one meant, matching
        // what event() returns for such a series.
        if (!changed.occurrenceDate.isValid())
            changed.occurrenceDate = series.overrides.begin()->second.event.occurrenceDate;
        changeOccurrence(editable.vcalendar.get(), series, changed);
    } else if (event.occurrenceDate.isValid() && series.isRecurring() && span == Span::thisEvent) {
        changeOccurrence(editable.vcalendar.get(), series, event);
    } else {
        // Reached for events that do not repeat, for edits without an occurrence and for
        // futureEvents. The last argument is true just in the latter case, for a repeating series
        // with an occurrence date.
        changeSeries(editable.vcalendar.get(), series, event,
            event.occurrenceDate.isValid() && series.isRecurring());
    }

    // Collected before a move takes the series out of the tree, since afterwards there would be
    // nothing left to compare the written file with.
    const QList<SavedComponent> saved
        = savedComponents(editable.vcalendar.get(), series.uid, target.identifier);
    if (!moving) {
        d->writeFile(sourcePath, sourceCalendar, editable.text(), series.uid, saved);
        event.calendarIdentifier = target.identifier;
        event.storedVersion = d->versionIn(target.identifier, series.uid);
        return;
    }
    // Moving to another calendar: the event's components go to a file of their own there,
    // the source file keeps everything else.
    const QByteArray movedText = editable.textOf(series.uid);
    removeSeries(editable.vcalendar.get(), series.uid);
    const QString newPath = d->cache.freePath(target.identifier, event.identifier);
    // The new file is written before the source is touched. If a later step throws, the event
    // exists in both calendars rather than in neither.
    d->writeFile(newPath, target.identifier, movedText, series.uid, saved);
    // The empty list says that no component of the series is expected in what remains. A source
    // that held nothing else is deleted instead of left as an empty calendar.
    if (editable.holdsOtherComponents())
        d->writeFile(sourcePath, sourceCalendar, editable.text(), series.uid, {});
    else
        d->removeFile(sourcePath);
    event.calendarIdentifier = target.identifier;
    event.storedVersion = d->versionIn(target.identifier, series.uid);
}

std::optional<SystemCalendarStore::RemovedEvent> SystemCalendarStore::removeEvent(
    const SystemEvent &event, Span span)
{
    d->cache.refresh();
    CalendarFolderCache::Found existing = d->cache.find(event.calendarIdentifier, event.identifier);
    if (!existing && !event.calendarIdentifier.isEmpty())
        existing = d->cache.find(QString(), event.identifier);
    if (!existing)
        throw SystemCalendarError(SystemCalendarError::Kind::notFound,
            u"No event with identifier "_qs + event.identifier);
    const QString path = existing.file->path;
    const QString calendar = existing.file->calendarIdentifier;
    if (!QFileInfo(QFileInfo(path).path()).isWritable())
        throw SystemCalendarError(SystemCalendarError::Kind::readOnly,
            QStringLiteral("The event's calendar cannot be written"));
    // Copied for the same reason as in saveEvent: writing or forgetting the file ends the life of
    // the cached series.
    const CachedSeries series = *existing.series;
    const QDateTime occurrence = event.occurrenceDate;
    EditableCalendar editable = d->editable(path);
    std::optional<RemovedEvent> removed;
    // Leaves the occurrence date unset, which is how restoreEvent recognises a removed series. The
    // caller below sets it for a single occurrence.
    const auto removal = [&](const QByteArray &text) {
        RemovedEvent taken;
        taken.calendarIdentifier = calendar;
        taken.identifier = series.uid;
        taken.path = path;
        taken.text = text;
        return taken;
    };
    // True for a single occurrence of a repeating series or of one without a master. Deleting an
    // event that does not repeat counts as removing the whole series, even with thisEvent.
    const bool oneOccurrence = span == Span::thisEvent
        && (!series.hasMaster || (series.isRecurring() && occurrence.isValid()));
    if (oneOccurrence) {
        // Keeps the file's bytes from before the edit, because putting back one occurrence means
        // putting back the whole file.
        removed = removal(readFileBytes(path));
        removed->occurrenceDate = occurrence.isValid()
            ? occurrence
            : series.overrides.begin()->second.event.occurrenceDate;
    }
    if (!series.hasMaster) {
        removeOverride(editable.vcalendar.get(), series.uid,
            occurrence.isValid() ? occurrence
                                 : series.overrides.begin()->second.event.occurrenceDate);
    } else if (!series.isRecurring() || !occurrence.isValid()
        || (span == Span::futureEvents && occurrence <= series.master.event.startDate)) {
        // Cutting from the first occurrence onwards leaves nothing: for a series starting on 3
        // March, futureEvents at 3 March takes it all. Both texts must be read before removeSeries
        // empties the tree.
        removed = removal(editable.textOf(series.uid));
        const QByteArray fileText = editable.text();
        removeSeries(editable.vcalendar.get(), series.uid);
        // When the series was alone in its file, the full text is kept, so a restore also brings
        // back what stood outside its components.
        if (!editable.holdsOtherComponents()) {
            removed->text = fileText;
            removed->wholeFile = true;
        }
    } else {
        // With futureEvents nothing was put into the result, so shortening a series returns no
        // RemovedEvent to restore from.
        removeOccurrences(editable.vcalendar.get(), series, occurrence, span == Span::futureEvents);
    }
    // The result leaves with an empty fileAfter here, which restoreEvent reads as "the file should
    // not exist".
    if (!editable.holdsOtherComponents()) {
        d->removeFile(path);
        return removed;
    }
    const QByteArray after = editable.text();
    d->writeFile(path, calendar, after, series.uid,
        savedComponents(editable.vcalendar.get(), series.uid, calendar));
    // Remembers the text just written, so a later restore can tell whether anyone has edited the
    // file since.
    if (removed && removed->occurrenceDate.isValid())
        removed->fileAfter = after;
    return removed;
}

void SystemCalendarStore::restoreEvent(const RemovedEvent &removed)
{
    d->cache.refresh();
    if (removed.occurrenceDate.isValid()) {
        // This restore overwrites the entire file, so it goes ahead just when the disk is exactly
        // as the deletion left it. Otherwise later edits to other events in the file would be
        // lost.
        const bool asLeft = removed.fileAfter.isEmpty()
            ? !QFileInfo::exists(removed.path)
            : readFileBytes(removed.path) == removed.fileAfter;
        if (!asLeft)
            throw SystemCalendarError(SystemCalendarError::Kind::changedElsewhere,
                QStringLiteral("The event's file changed since the occurrence was deleted: ")
                    + removed.identifier);
        // Parsed to list the components the read-back check expects. What gets written is the kept
        // text itself, byte for byte.
        const EditableCalendar restored = EditableCalendar::from(IcsDocument::parse(removed.text));
        d->writeFile(removed.path, removed.calendarIdentifier, removed.text, removed.identifier,
            savedComponents(
                restored.vcalendar.get(), removed.identifier, removed.calendarIdentifier));
        return;
    }
    // The event is already there, so restoring twice does not make a second copy.
    if (d->cache.find(removed.calendarIdentifier, removed.identifier))
        return;
    const std::optional<SystemCalendar> target = calendar(removed.calendarIdentifier);
    if (!target)
        throw SystemCalendarError(SystemCalendarError::Kind::notFound,
            u"The event's calendar is gone: "_qs + removed.calendarIdentifier);
    if (!target->allowsContentModifications)
        throw SystemCalendarError(SystemCalendarError::Kind::readOnly,
            u"The calendar cannot be written: "_qs + target->title);
    // A file that held just this event returns to its old path if that is still free. In other
    // cases the series gets a file of its own, even if it once shared one.
    const QString path = removed.wholeFile && !QFileInfo::exists(removed.path)
        ? removed.path
        : d->cache.freePath(removed.calendarIdentifier, removed.identifier);
    const EditableCalendar restored = EditableCalendar::from(IcsDocument::parse(removed.text));
    d->writeFile(path, removed.calendarIdentifier, removed.text, removed.identifier,
        savedComponents(restored.vcalendar.get(), removed.identifier, removed.calendarIdentifier));
}

// The running count that parsing, expansion and serialising are all handed.
qint64 SystemCalendarStore::libicalNanoseconds() const
{
    return d->cache.libicalNanoseconds();
}

#include "Platform/SystemCalendarStore.h"

#include "Platform/SystemCalendarError.h"
#include "Platform/SystemCalendarStore/CalendarFolderCache.h"
#include "Platform/SystemCalendarStore/IcsFileWriter.h"
#include "Platform/SystemCalendarStore/RecurrenceExpansion.h"
#include "Platform/SystemCalendarStore/SeriesEdits.h"
#include "Utilities/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

using namespace ics;

namespace ics {
Q_LOGGING_CATEGORY(lcSystemCalendar, "com.Halvern.Tovrela.SystemCalendar")
}

namespace {

const QString kDefaultCalendarTitle = QStringLiteral("Personal");

} // namespace

struct SystemCalendarStore::Private
{
    explicit Private(const QString &root) : cache(root) { }

    CalendarFolderCache cache;

    void writeFile(const QString &path, const QString &calendar, ComponentPtr vcalendar)
    {
        writeAtomically(path, serialised(vcalendar.get(), cache.libicalNanoseconds()));
        cache.store(path, calendar);
    }

    void removeFile(const QString &path)
    {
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
    if (!info.isDir() || !info.isReadable())
        return false;
    if (!d->cache.calendarFolders().isEmpty())
        return true;
    if (!info.isWritable())
        return false;
    const QString folder = d->cache.root() + u'/' + CalendarFolderCache::kDefaultCalendarIdentifier;
    if (!QDir().mkpath(folder))
        return false;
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
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString folder = d->cache.root() + u'/' + identifier;
    if (!QDir().mkpath(folder))
        throw SystemCalendarError(
            SystemCalendarError::Kind::writeFailed, u"Could not create "_qs + folder);
    writeSmallFile(folder + u"/displayname"_qs, title);
    const QString color = CalendarFolderCache::normalisedColor(colorHex);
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
    d->cache.refresh();
    const qint64 fromMs = from.toMSecsSinceEpoch();
    const qint64 toMs = to.toMSecsSinceEpoch();
    Found found;
    for (auto &[path, file] : d->cache.files()) {
        if (file.deferred) {
            if (!overlapsMs(file.seriesStartMs, file.seriesEndMs, fromMs, toMs))
                continue;
            d->cache.ensureParsed(file);
        }
        if (file.vcalendar)
            expand(file, from, to, fromMs, toMs, found, d->cache.libicalNanoseconds());
    }
    std::stable_sort(
        found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<SystemEvent> result;
    result.reserve(qsizetype(found.size()));
    for (auto &entry : found)
        result.append(std::move(entry.second));
    return result;
}

std::optional<SystemEvent> SystemCalendarStore::event(const QString &identifier)
{
    d->cache.refresh();
    const CachedFile *file = d->cache.fileForUid(identifier);
    if (!file)
        return std::nullopt;
    return file->master.event;
}

std::optional<SystemEvent> SystemCalendarStore::occurrence(
    const QString &identifier, const QDateTime &occurrenceDate)
{
    d->cache.refresh();
    const CachedFile *file = d->cache.fileForUid(identifier);
    if (!file)
        return std::nullopt;
    const auto changed = file->overrides.find(instantKey(occurrenceDate));
    if (changed != file->overrides.end())
        return changed->second.event;
    if (isExcluded(*file, occurrenceDate))
        return std::nullopt;
    Found found;
    const qint64 at = occurrenceDate.toMSecsSinceEpoch();
    expand(*file, occurrenceDate, occurrenceDate.addMSecs(1), at, at + 1, found,
        d->cache.libicalNanoseconds());
    for (const auto &[start, event] : found) {
        if (event.occurrenceDate == occurrenceDate
            || (!event.occurrenceDate.isValid() && event.startDate == occurrenceDate))
            return event;
    }
    return std::nullopt;
}

void SystemCalendarStore::saveEvent(SystemEvent &event, Span span)
{
    validate(event);
    d->cache.refresh();
    CachedFile *existing
        = event.identifier.isEmpty() ? nullptr : d->cache.fileForUid(event.identifier);
    const SystemCalendar target = d->cache.targetCalendar(
        event.calendarIdentifier.isEmpty() && existing ? existing->calendarIdentifier
                                                       : event.calendarIdentifier);
    if (!target.allowsContentModifications)
        throw SystemCalendarError(SystemCalendarError::Kind::readOnly,
            u"The calendar cannot be written: "_qs + target.title);
    if (!event.endDate.isValid())
        event.endDate = event.startDate;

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
        icalcomponent_add_component(vcalendar.get(), vevent);
        d->writeFile(d->cache.freePath(target.identifier, event.identifier), target.identifier,
            std::move(vcalendar));
        return;
    }

    if (!QFileInfo(QFileInfo(existing->path).path()).isWritable())
        throw SystemCalendarError(SystemCalendarError::Kind::readOnly,
            QStringLiteral("The event's calendar cannot be written"));
    ComponentPtr vcalendar(icalcomponent_new_clone(existing->vcalendar.get()));
    const bool isOccurrence
        = event.occurrenceDate.isValid() && (existing->hasRule || !existing->extraDates.isEmpty());
    if (isOccurrence && span == Span::thisEvent)
        changeOccurrence(vcalendar.get(), *existing, event);
    else
        changeSeries(vcalendar.get(), *existing, event, isOccurrence);

    const QString oldPath = existing->path;
    if (target.identifier != existing->calendarIdentifier) {
        const QString newPath = d->cache.freePath(target.identifier, event.identifier);
        d->writeFile(newPath, target.identifier, std::move(vcalendar));
        d->removeFile(oldPath);
        d->cache.indexUid(event.identifier, newPath);
    } else {
        d->writeFile(oldPath, target.identifier, std::move(vcalendar));
    }
    event.calendarIdentifier = target.identifier;
}

void SystemCalendarStore::removeEvent(const SystemEvent &event, Span span)
{
    d->cache.refresh();
    CachedFile *existing = d->cache.fileForUid(event.identifier);
    if (!existing)
        throw SystemCalendarError(SystemCalendarError::Kind::notFound,
            u"No event with identifier "_qs + event.identifier);
    if (!QFileInfo(QFileInfo(existing->path).path()).isWritable())
        throw SystemCalendarError(SystemCalendarError::Kind::readOnly,
            QStringLiteral("The event's calendar cannot be written"));
    const bool recurring = existing->hasRule || !existing->extraDates.isEmpty();
    const QDateTime occurrence = event.occurrenceDate;
    ComponentPtr vcalendar(icalcomponent_new_clone(existing->vcalendar.get()));
    if (!recurring || !occurrence.isValid()
        || (span == Span::futureEvents && occurrence <= existing->master.event.startDate)) {
        if (!removeSeries(vcalendar.get(), existing->master.event.identifier)) {
            d->removeFile(existing->path);
            return;
        }
        d->cache.forgetUid(existing->master.event.identifier);
    } else {
        removeOccurrences(vcalendar.get(), *existing, occurrence, span == Span::futureEvents);
    }
    d->writeFile(existing->path, existing->calendarIdentifier, std::move(vcalendar));
}

qint64 SystemCalendarStore::libicalNanoseconds() const
{
    return d->cache.libicalNanoseconds();
}

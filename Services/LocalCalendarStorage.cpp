/*
 * Keeps offline events in two JSON files, one for the stored events and one for those waiting to
 * be migrated, and answers range queries from memory. Each change to the stored events loads the
 * full list, edits a copy and hands it to saveLocalEvents(), which replaces the cache only after
 * the file was written. keep() sets the cache, its time and the migration count together and drops
 * the start order, which holds positions in the cached list. Pending events are not cached and are
 * read from their file whenever needed.
 */
#include "Services/LocalCalendarStorage.h"

#include "Services/RecurringEventOccurrences.h"

#include "Models/JSONCoding.h"
#include "Services/Persistence/StorageStatus.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

JSONDecoder isoDecoder()
{
    JSONDecoder decoder;
    decoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
    return decoder;
}

// Must use the same date strategy as isoDecoder(), or files written here could not be read back.
JSONEncoder isoEncoder()
{
    JSONEncoder encoder;
    encoder.dateEncodingStrategy = DateEncodingStrategy::iso8601;
    return encoder;
}

// Handed to both store files as their test of content. It decodes the bytes in full, so JSON of
// another shape fails as well as broken JSON.
bool decodesAsEvents(const QByteArray &bytes)
{
    try {
        isoDecoder().decode<QList<CalendarEvent>>(bytes);
        return true;
    } catch (const DecodingError &) {
        return false;
    }
}

} // namespace

LocalCalendarStorage &LocalCalendarStorage::shared()
{
    // Lives until the process ends, as LocalCalendarServiceOffline::shared() keeps a reference to
    // it.
    static LocalCalendarStorage *instance
        = new LocalCalendarStorage(AppPaths::documentsDirectory());
    return *instance;
}

LocalCalendarStorage::LocalCalendarStorage(const QString &directory, QObject *parent)
    : QObject(parent), m_eventsFile(QDir(directory).filePath(fileName()), decodesAsEvents),
      m_pendingFile(QDir(directory).filePath(pendingMigrationFileName()), decodesAsEvents)
{ }

std::optional<QList<CalendarEvent>> LocalCalendarStorage::readEvents(
    OfflineStoreFile &file, QString *error)
{
    const std::optional<QByteArray> bytes = file.read(error);
    if (!bytes)
        return std::nullopt;
    // The file is marked readable only once its bytes have decoded, since a successful read alone
    // says nothing about their content. The error pointer must not be null: it is written through
    // on failure.
    try {
        QList<CalendarEvent> events = isoDecoder().decode<QList<CalendarEvent>>(*bytes);
        file.markReadable();
        return events;
    } catch (const DecodingError &decoding) {
        *error = decoding.description();
        return std::nullopt;
    }
}

bool LocalCalendarStorage::writeEvents(
    OfflineStoreFile &file, const QList<CalendarEvent> &events, QString *error)
{
    QByteArray data;
    // Encoding comes first, so a failure here leaves the file as it was.
    try {
        data = isoEncoder().encode(events);
    } catch (const EncodingError &encoding) {
        *error = encoding.description();
        return false;
    }
    return file.write(data, error);
}

void LocalCalendarStorage::keep(const QList<CalendarEvent> &events)
{
    m_eventsCache = events;
    m_cacheTimestamp = Clock::now();
    // Positions in the order refer to the list just replaced; the next range read builds them
    // anew.
    m_startOrder.reset();
    m_migrationCount = std::count_if(events.cbegin(), events.cend(),
        [](const CalendarEvent &event) { return event.needsMigration; });
}

QList<CalendarEvent> LocalCalendarStorage::loadLocalEvents()
{
    // At exactly 60 s the cache no longer counts. The copy returned shares its data with the
    // cache, which getLocalEvents() relies on.
    if (m_eventsCache && m_cacheTimestamp
        && Clock::now().timeIntervalSince(*m_cacheTimestamp) < cacheValidityDuration)
        return *m_eventsCache;
    if (!m_eventsFile.exists()) {
        if (!m_reportedMissingFile)
            Console::print(QStringLiteral("📁 No local events file found"));
        m_reportedMissingFile = true;
        // Nothing is kept here or after a failed read below, so the next call looks at the file
        // again.
        m_migrationCount = 0;
        return {};
    }
    m_reportedMissingFile = false;
    QString error;
    const std::optional<QList<CalendarEvent>> events = readEvents(m_eventsFile, &error);
    if (!events) {
        Console::print(QStringLiteral("❌ Failed to load local events: ") + error);
        // Read as empty, as every reader takes it.
        m_migrationCount = 0;
        return {};
    }
    keep(*events);
    Console::print(QStringLiteral("✅ Loaded %1 local events from storage").arg(events->size()));
    return *events;
}

bool LocalCalendarStorage::saveLocalEvents(const QList<CalendarEvent> &events)
{
    QString error;
    // On failure the cache is left alone, so later reads do not show a change that was not stored.
    if (!writeEvents(m_eventsFile, events, &error)) {
        Console::print(QStringLiteral("❌ Failed to save local events: ") + error);
        // The caller learns that the change was not made; the user sees why.
        StorageStatus::shared().reportWriteProblem(m_eventsFile.path(),
            QStringLiteral("Could not save the offline calendar: %1. The change was not made.")
                .arg(error));
        return false;
    }
    // Its own notice goes, and so do notices of writes that failed for want of space or rights
    // in the same folder.
    StorageStatus::shared().reportNotice(m_eventsFile.path(), QString());
    StorageStatus::shared().reportSaved(m_eventsFile.path());
    m_reportedMissingFile = false;
    keep(events);
    Console::print(QStringLiteral("✅ Saved %1 local events to storage").arg(events.size()));
    return true;
}

QList<CalendarEvent> LocalCalendarStorage::getLocalEvents(Date from, Date to)
{
    // Read through a const list: looping over the returned copy would detach it from the cache
    // and copy every stored event.
    const QList<CalendarEvent> events = loadLocalEvents();
    const auto isRepeating = [](const CalendarEvent &event) {
        return event.recurrenceRule && RecurringEventOccurrences::isRepeating(event);
    };
    // Only the kept events have an order by start; a store read without keeping it is walked.
    const bool ordered = m_eventsCache && m_eventsCache->constData() == events.constData();
    // The test for ordered compares data pointers: a list taken from the cache shares its buffer,
    // while the empty list of a failed load does not match a filled cache. Positions in
    // m_startOrder are valid only in the first case.
    if (ordered && !m_startOrder) {
        StartOrder order;
        order.byStart.reserve(size_t(events.size()));
        for (qsizetype at = 0; at < events.size(); ++at) {
            const CalendarEvent &event = events.at(at);
            // Repeating events are kept apart from the sort, because one that began before the
            // range can still have occurrences in it.
            if (isRepeating(event))
                order.repeating.push_back(at);
            else if (!std::isnan(event.startTime.timeIntervalSinceReferenceDate()))
                order.byStart.emplace_back(event.startTime, at); // no range holds a NaN start
        }
        // Sorts by start, then by position. NaN starts had to be left out above, as they would
        // break the strict order std::sort needs.
        std::sort(order.byStart.begin(), order.byStart.end());
        m_startOrder = std::move(order);
    }
    // What the range holds is marked in the store's order, which is the order it is read in.
    std::vector<bool> taken(size_t(events.size()), false);
    qsizetype count = 0;
    if (ordered) {
        const auto &byStart = m_startOrder->byStart;
        // The position in each pair makes ties at both ends count. With entries (9:00, 4), (10:00,
        // 1), (10:00, 3), (11:00, 0) and a range from 10:00 to 10:00, first is (10:00, 1) and end
        // is (11:00, 0), so two events are taken.
        const auto first = std::lower_bound(byStart.cbegin(), byStart.cend(),
            std::pair(from, std::numeric_limits<qsizetype>::min()));
        // Searching from first keeps end from falling before it: if the range ends earlier than it
        // starts, it is empty and count does not go negative.
        const auto end = std::upper_bound(first, byStart.cend(),
            std::pair(to, std::numeric_limits<qsizetype>::max()));
        for (auto it = first; it != end; ++it)
            taken[size_t(it->second)] = true;
        for (const qsizetype at : m_startOrder->repeating)
            taken[size_t(at)] = true;
        count = qsizetype(end - first) + qsizetype(m_startOrder->repeating.size());
    } else {
        for (qsizetype at = 0; at < events.size(); ++at) {
            const CalendarEvent &event = events.at(at);
            if (isRepeating(event) || (from <= event.startTime && event.startTime <= to)) {
                taken[size_t(at)] = true;
                ++count;
            }
        }
    }
    QList<CalendarEvent> inRange;
    // The count is a size hint; a repeating event may add more or fewer than one entry.
    inRange.reserve(count);
    for (qsizetype at = 0; at < events.size(); ++at) {
        if (!taken[size_t(at)])
            continue;
        const CalendarEvent &event = events.at(at);
        if (isRepeating(event))
            inRange.append(RecurringEventOccurrences::occurrences(event, from, to));
        else
            inRange.append(event);
    }
    return inRange;
}

bool LocalCalendarStorage::addLocalEvent(const CalendarEvent &event)
{
    // This list shares data with the cache until begin() detaches it, so the edit below does not
    // reach the cache unless the save succeeds.
    QList<CalendarEvent> events = loadLocalEvents();
    const auto found = std::find_if(events.begin(), events.end(),
        [&event](const CalendarEvent &stored) { return stored.id == event.id; });
    if (found != events.end())
        *found = event;
    else
        events.append(event);
    return saveLocalEvents(events);
}

bool LocalCalendarStorage::updateLocalEvent(const CalendarEvent &event)
{
    QList<CalendarEvent> events = loadLocalEvents();
    const auto found = std::find_if(events.begin(), events.end(),
        [&event](const CalendarEvent &stored) { return stored.id == event.id; });
    if (found == events.end()) {
        Console::print(QStringLiteral("⚠️ Event not found for update: ") + uuidText(event.id));
        return false;
    }
    *found = event;
    return saveLocalEvents(events);
}

bool LocalCalendarStorage::removeLocalEvent(const QUuid &id)
{
    QList<CalendarEvent> events = loadLocalEvents();
    const qsizetype removed
        = events.removeIf([&id](const CalendarEvent &stored) { return stored.id == id; });
    if (removed == 0) {
        Console::print(QStringLiteral("⚠️ Event not found for deletion: ") + uuidText(id));
        return false;
    }
    return saveLocalEvents(events);
}

bool LocalCalendarStorage::markEventsForMigration()
{
    const QList<CalendarEvent> events = loadLocalEvents();
    if (events.isEmpty())
        return true;
    // Events already waiting stay as they are: an offline event that has since been removed or
    // changed locally may still be the only copy of what is to be sent.
    QList<CalendarEvent> pending;
    QString error;
    if (m_pendingFile.exists()) {
        std::optional<QList<CalendarEvent>> stored = readEvents(m_pendingFile, &error);
        if (!stored) {
            // Unreadable pending events are kept aside by the write below, never replaced.
            error.clear();
        } else {
            pending = std::move(*stored);
        }
    }
    // Only ids not already waiting are added. With an older A pending and a newer A and B stored,
    // the file ends up with the older A and B.
    QSet<QUuid> waiting;
    for (const CalendarEvent &event : std::as_const(pending))
        waiting.insert(event.id);
    for (const CalendarEvent &event : events) {
        if (!waiting.contains(event.id))
            pending.append(event);
    }
    if (!writeEvents(m_pendingFile, pending, &error)) {
        Console::print(QStringLiteral("❌ Failed to mark events for migration: ") + error);
        return false;
    }
    Console::print(QStringLiteral("✅ Marked %1 events for migration").arg(events.size()));
    return true;
}

QList<CalendarEvent> LocalCalendarStorage::getEventsPendingMigration()
{
    if (!m_pendingFile.exists())
        return {};
    QString error;
    const std::optional<QList<CalendarEvent>> events = readEvents(m_pendingFile, &error);
    if (!events) {
        Console::print(QStringLiteral("❌ Failed to load pending migration events: ") + error);
        return {};
    }
    Console::print(QStringLiteral("📤 Found %1 events pending migration").arg(events->size()));
    return *events;
}

bool LocalCalendarStorage::clearMigratedEvents(const QList<QUuid> &ids)
{
    const QSet<QUuid> migrated(ids.begin(), ids.end());
    const auto isMigrated = [&migrated](const CalendarEvent &event) {
        return migrated.contains(event.id);
    };
    QList<CalendarEvent> events = loadLocalEvents();
    events.removeIf(isMigrated);
    // The pending file is dealt with even if this save fails, and the result is false if either
    // write fails.
    bool written = saveLocalEvents(events);

    QList<CalendarEvent> pending = getEventsPendingMigration();
    pending.removeIf(isMigrated);
    if (!pending.isEmpty()) {
        QString error;
        if (!writeEvents(m_pendingFile, pending, &error)) {
            Console::print(QStringLiteral("❌ Failed to update pending migration events: ") + error);
            written = false;
        }
    } else {
        m_pendingFile.remove();
        Console::print(QStringLiteral("✅ All events migrated, cleared pending migration file"));
    }
    // The cache and the order go together, since the order is made of positions in the cache;
    // m_migrationCount stays as the save left it.
    m_eventsCache.reset();
    m_cacheTimestamp.reset();
    m_startOrder.reset();
    return written;
}

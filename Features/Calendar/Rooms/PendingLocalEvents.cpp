#include "Features/Calendar/Rooms/PendingLocalEvents.h"

#include "Utilities/Clock.h"
#include "Utilities/Console.h"

namespace {

// Every owner in this process, so a commit can tell the others of the same file.
QList<PendingLocalEvents *> &owners()
{
    static QList<PendingLocalEvents *> all;
    return all;
}

} // namespace

PendingLocalEvents::PendingLocalEvents(const QString &folder, QObject *parent)
    : QObject(parent), m_store(std::make_unique<PendingLocalEventStore>(folder))
{
    owners().append(this);
    const QList<PendingLocalEventStore::Entry> entries = m_store->load();
    if (!entries.isEmpty())
        Console::print(
            QStringLiteral("📝 Loaded %1 local events (not yet synced)").arg(entries.size()));
    hold(entries, false);
}

PendingLocalEvents::~PendingLocalEvents()
{
    owners().removeOne(this);
}

CalendarEvent PendingLocalEvents::madeHere(CalendarEvent event)
{
    event.googleEventId.reset();
    event.calendarId = calendarIdentifier();
    event.created = Clock::now();
    event.updated = event.created;
    event.etag.reset();
    event.metadata.reset();
    event.isLocalOnly = false;
    event.needsMigration = false;
    event.localId.reset();
    return event;
}

void PendingLocalEvents::hold(const QList<PendingLocalEventStore::Entry> &entries, bool announceUnchanged)
{
    QList<CalendarEvent> events;
    events.reserve(entries.size());
    m_writtenToSystemStore.clear();
    for (const PendingLocalEventStore::Entry &entry : entries) {
        events.append(entry.event);
        if (entry.writtenToSystemCalendar)
            m_writtenToSystemStore.insert(entry.event.id);
    }
    if (!announceUnchanged && events == m_events)
        return;
    m_events = std::move(events);
    Q_EMIT changed();
}

void PendingLocalEvents::markWrittenToSystemStore(const QUuid &id)
{
    m_writtenToSystemStore.insert(id);
    // Kept with the event, so no later sync (in this window or another, or after a restart)
    // writes it to the system store again.
    commit(m_events);
}

void PendingLocalEvents::commit(const QList<CalendarEvent> &events)
{
    QList<PendingLocalEventStore::Entry> entries;
    entries.reserve(events.size());
    for (const CalendarEvent &event : events)
        entries.append({event, m_writtenToSystemStore.contains(event.id)});
    hold(m_store->save(entries), true);
    // Queued: the others look once this change has been announced here, and not from inside
    // whatever this window is doing with its events.
    for (PendingLocalEvents *other : std::as_const(owners())) {
        if (other != this && other->m_store->path() == m_store->path())
            QMetaObject::invokeMethod(other, &PendingLocalEvents::pickUp, Qt::QueuedConnection);
    }
}

void PendingLocalEvents::pickUp()
{
    if (m_store->hasChangedSinceSeen())
        hold(m_store->load(), false);
}

std::shared_ptr<void> PendingLocalEvents::claimUpload(const QUuid &id)
{
    return m_store->claimUpload(id);
}

#pragma once

#include "Models/CalendarEvent.h"
#include "Services/PendingLocalEventStore.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>

// The events made in the program that no synchronisation has taken to Google yet (calendar
// "local"), as their file in the data folder holds them, with which of them a synchronisation
// has already written to the system store. Every window has its own, and they meet through the
// file: a change is merged with what the others stored, and a window picks up their changes
// before it reads or changes the events, and on the next turn after another window of this
// process stored one (so an event made in the sidebar shows in the main window at once).
class PendingLocalEvents : public QObject
{
    Q_OBJECT

public:
    // Reads the file in folder at once.
    explicit PendingLocalEvents(const QString &folder, QObject *parent = nullptr);
    ~PendingLocalEvents() override;

    // An event as a new local one holds it: in the "local" calendar, made and changed now, with
    // nothing of a back end (remote id, etag, migration flags) and no annotations.
    static CalendarEvent madeHere(CalendarEvent event);
    static QString calendarIdentifier() { return QStringLiteral("local"); }

    const QList<CalendarEvent> &events() const { return m_events; }
    bool isWrittenToSystemStore(const QUuid &id) const { return m_writtenToSystemStore.contains(id); }
    void markWrittenToSystemStore(const QUuid &id);
    void forgetWrittenToSystemStore(const QUuid &id) { m_writtenToSystemStore.remove(id); }

    // Stores this window's list (merged with what others stored meanwhile) and holds the
    // stored result. Always announced: the caller's change is the news.
    void commit(const QList<CalendarEvent> &events);
    // Holds what another window stored since this one last looked.
    void pickUp();
    // The event's upload by this window; empty while another one sends it.
    std::shared_ptr<void> claimUpload(const QUuid &id);

Q_SIGNALS:
    void changed();

private:
    void hold(const QList<PendingLocalEventStore::Entry> &entries, bool announceUnchanged);

    std::unique_ptr<PendingLocalEventStore> m_store;
    QList<CalendarEvent> m_events;
    QSet<QUuid> m_writtenToSystemStore;
};

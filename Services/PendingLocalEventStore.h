#pragma once

#include "Models/CalendarEvent.h"
#include "Models/JSONCodingDeclarations.h"
#include "Services/Persistence/StoreFile.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// The events made in this program that no synchronisation has taken to Google yet (the
// calendar's "local" events), kept in the data folder's "pendingLocalEvents.json" so that they
// outlive the process: a JSON array of entries, each an event and whether a synchronisation
// has already written it to the system calendar store.
//
// Every calendar view model has an owner of its own (the main window's and the floating
// sidebar's), and they meet only through the file. So an owner never writes its whole list
// over the file: a save applies only what this owner changed since it last read or wrote the
// file (the entries it added, changed and removed, by event id) to the entries on disk now, and
// keeps everything another owner wrote meanwhile. An entry this owner changed that another owner
// has removed meanwhile (uploaded, or deleted there) stays removed, so a synchronised event is
// never sent twice.
//
// The file rests on StoreFile: writes are atomic (temporary file, fsync, rename), one state
// per file is shared by every owner in the process, and a file that does not decode is moved
// aside, with a notice for the user, before anything takes its place; entries that still
// decode are kept. A save that fails stays in memory, is shown to the user and is retried.
// Main thread only.
class PendingLocalEventStore
{
public:
    struct Entry
    {
        CalendarEvent event;
        // A synchronisation wrote it to the system calendar store already (its Google write
        // failed), so the next one must not write it there a second time.
        bool writtenToSystemCalendar = false;

        bool operator==(const Entry &) const = default;
    };

    static QString fileName() { return QStringLiteral("pendingLocalEvents.json"); }

    // The file in folder (the program's data folder in production).
    explicit PendingLocalEventStore(const QString &folder);
    ~PendingLocalEventStore();

    QString path() const;

    // The entries stored now; what this owner's next save is compared with.
    QList<Entry> load();
    // Whether the stored entries may differ from those this owner last loaded or saved.
    bool hasChangedSinceSeen() const;
    // Stores entries as this owner's list: its changes are applied to the stored entries (see
    // above). Answers all the entries stored afterwards, which this owner now holds.
    QList<Entry> save(const QList<Entry> &entries);

    // An upload of the event by this owner, shared with every owner of the file in this
    // process: empty while another owner is sending that event (so two windows syncing at once
    // never send one event twice), else a token that holds the claim until it is destroyed.
    std::shared_ptr<void> claimUpload(const QUuid &id);

    // The error when bytes do not decode as the whole file.
    static std::optional<QString> decodingError(const QByteArray &bytes);

private:
    QList<Entry> readStored();
    void write(const QList<Entry> &entries);
    void noteSeen();

    std::shared_ptr<StoreFile> m_file;
    std::shared_ptr<QSet<QUuid>> m_uploads;
    QList<Entry> m_base;
    std::optional<StoreFile::Identity> m_seenIdentity;
};

template<>
struct JsonCoding<PendingLocalEventStore::Entry>
{
    static boost::json::value encode(
        const PendingLocalEventStore::Entry &entry, const CodingContext &context);
    static PendingLocalEventStore::Entry decode(
        const boost::json::value &value, const CodingContext &context);
};

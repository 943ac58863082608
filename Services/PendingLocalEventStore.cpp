/*
 * Merges the unsynced events of several owners into one JSON file. Three lists meet in save():
 * m_base, which this owner last saw, the entries stored now, and the list it is handed. load() and
 * save() both read through readStored(), which answers from the shared StoreFile cache where it
 * can and otherwise reads the file and salvages what decodes. write() puts new entries into that
 * cache before it tries the disk, so a failed write still reaches the other owners.
 */
#include "Services/PendingLocalEventStore.h"

#include "Models/JSONCoding.h"
#include "Models/RecordSalvage.h"
#include "Services/Persistence/StorageError.h"
#include "Services/Persistence/StorageStatus.h"
#include "Utilities/Console.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

const QString what = QStringLiteral("unsynced events");

// The events each file's owners are sending to Google right now, by file.
std::shared_ptr<QSet<QUuid>> uploadsOf(const QString &path)
{
    // Entries are never taken out of this map, so a set outlives its owners, and a later owner of
    // the same path still meets the claims held there. Nothing locks it, hence the main-thread
    // rule.
    static QHash<QString, std::shared_ptr<QSet<QUuid>>> uploads;
    std::shared_ptr<QSet<QUuid>> &entry = uploads[path];
    if (!entry)
        entry = std::make_shared<QSet<QUuid>>();
    return entry;
}

using Entry = PendingLocalEventStore::Entry;

const QList<Entry> *cachedEntries(const StoreFile &file)
{
    // The pointer form of any_cast answers null instead of throwing when the cache is empty or
    // holds another type; callers then go on to read the file.
    return std::any_cast<QList<Entry>>(&file.cache);
}

} // namespace

boost::json::value JsonCoding<PendingLocalEventStore::Entry>::encode(
    const PendingLocalEventStore::Entry &entry, const CodingContext &context)
{
    JsonObjectWriter writer(context, 2);
    writer.add("event", entry.event);
    writer.add("writtenToSystemCalendar", entry.writtenToSystemCalendar);
    return writer.take();
}

PendingLocalEventStore::Entry JsonCoding<PendingLocalEventStore::Entry>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    PendingLocalEventStore::Entry entry;
    entry.event = reader.required<CalendarEvent>("event");
    // The flag may be absent, unlike the event, and then reads as not written.
    entry.writtenToSystemCalendar = reader.valueOr<bool>("writtenToSystemCalendar", false);
    return entry;
}

// The folder is made absolute first, so a relative and an absolute spelling of it lead to the same
// StoreFile and the same upload set. m_uploads takes its key from m_file, so m_file must stay
// declared before it.
PendingLocalEventStore::PendingLocalEventStore(const QString &folder)
    : m_file(StoreFile::at(QDir(QFileInfo(folder).absoluteFilePath()).filePath(fileName()))),
      m_uploads(uploadsOf(m_file->path()))
{ }

PendingLocalEventStore::~PendingLocalEventStore() = default;

QString PendingLocalEventStore::path() const
{
    return m_file->path();
}

std::optional<QString> PendingLocalEventStore::decodingError(const QByteArray &bytes)
{
    try {
        // Strict, unlike the salvage in readStored(): the result is dropped and only the failure
        // matters. StoreFile is handed this function as its check when it writes or moves a file
        // aside.
        JSONDecoder().decode<QList<Entry>>(bytes);
        return std::nullopt;
    } catch (const DecodingError &error) {
        return error.description();
    }
}

QList<PendingLocalEventStore::Entry> PendingLocalEventStore::load()
{
    m_base = readStored();
    // Comes after the read, because readStored() may itself rewrite a damaged file and so change
    // its identity.
    noteSeen();
    return m_base;
}

bool PendingLocalEventStore::hasChangedSinceSeen() const
{
    // While a save waits for its retry, the shared copy in memory is the truth and may hold
    // another owner's change that the file does not show yet.
    return m_file->unsavedBytes.has_value() || StoreFile::identityOf(path()) != m_seenIdentity;
}

QList<PendingLocalEventStore::Entry> PendingLocalEventStore::save(const QList<Entry> &entries)
{
    // Example: m_base is A, B; another owner has since removed B and added C, so A, C are stored.
    // Saving A changed, B untouched and a new D gives A changed, C, D: B is skipped as unchanged
    // and stays removed, and C is left alone.
    const QList<Entry> stored = readStored();
    QHash<QUuid, Entry> before;
    for (const Entry &entry : std::as_const(m_base))
        before.insert(entry.event.id, entry);
    QSet<QUuid> kept;
    for (const Entry &entry : entries)
        kept.insert(entry.event.id);

    QList<Entry> result = stored;
    // Only an entry this owner had seen and now leaves out counts as removed by it. An id that is
    // stored but not in m_base is another owner's addition and must not be deleted here.
    for (const Entry &entry : std::as_const(m_base)) {
        if (!kept.contains(entry.event.id)) {
            const QUuid id = entry.event.id;
            result.removeIf([&id](const Entry &each) { return each.event.id == id; });
        }
    }
    for (const Entry &entry : entries) {
        const auto known = before.constFind(entry.event.id);
        if (known != before.cend() && *known == entry)
            continue; // not changed here: what is stored stands, whoever wrote it
        const auto at = std::find_if(result.begin(), result.end(),
            [&entry](const Entry &each) { return each.event.id == entry.event.id; });
        // Also covers an id that is new to this owner but already stored: the entry is replaced,
        // so no id is added twice.
        if (at != result.end())
            *at = entry;
        else if (known == before.cend())
            result.append(entry);
        // Otherwise it was changed here after another owner removed it: that removal stands.
    }

    // An unchanged result is not written, which keeps the file's identity and spares the other
    // owners a needless reload.
    if (result != stored)
        write(result);
    // The base now includes entries of other owners, so the caller must go on with the returned
    // list. If it kept its old list without C, its next save would take C for removed here and
    // delete it.
    m_base = result;
    noteSeen();
    return result;
}

std::shared_ptr<void> PendingLocalEventStore::claimUpload(const QUuid &id)
{
    if (m_uploads->contains(id))
        return {};
    m_uploads->insert(id);
    std::shared_ptr<QSet<QUuid>> uploads = m_uploads;
    // The token frees nothing: it points at the set merely to be non-null, and its deleter
    // withdraws the claim. The deleter holds the set itself, not this object, so a token may
    // outlive the owner that made it.
    return std::shared_ptr<void>(
        static_cast<void *>(uploads.get()), [uploads, id](void *) { uploads->remove(id); });
}

void PendingLocalEventStore::noteSeen()
{
    m_seenIdentity = StoreFile::identityOf(path());
}

QList<PendingLocalEventStore::Entry> PendingLocalEventStore::readStored()
{
    // While a save is waiting for its retry the file is behind, so memory must answer before the
    // file's identity is looked at.
    if (m_file->unsavedBytes) {
        if (const QList<Entry> *cached = cachedEntries(*m_file))
            return *cached;
    }
    const std::optional<StoreFile::Identity> current = StoreFile::identityOf(path());
    if (!current) {
        m_file->clearCache();
        return {};
    }
    // The file is still the one the cache was decoded from, so it need not be parsed again.
    if (m_file->cacheIdentity == current) {
        if (const QList<Entry> *cached = cachedEntries(*m_file))
            return *cached;
    }
    m_file->clearCache();

    // Moved aside at once, so the user hears of it now and no later save can write over it.
    // Answers where it went ("" when nothing was there any more), or none when it could not be
    // moved: then nothing may take its place.
    const auto keepAside = [this](const QString &problem) -> std::optional<QString> {
        Console::print(QStringLiteral("❌ Failed to load unsynced local events: ") + problem);
        try {
            const std::optional<QString> aside = m_file->keepUnreadableAside(decodingError);
            if (aside)
                Console::print(QStringLiteral("⚠️ Kept unreadable ") + m_file->fileName()
                    + QStringLiteral(" as ") + QFileInfo(*aside).fileName());
            return aside.value_or(QString());
        } catch (const StorageError &error) {
            StorageStatus::shared().reportNotice(path(),
                QStringLiteral("%1 could not be read (%2), and it could not be kept aside (%3); "
                               "nothing is written over it.")
                    .arg(m_file->fileName(), problem, error.description()));
            return std::nullopt;
        }
    };

    StoreFile::Contents contents;
    try {
        contents = m_file->read();
    } catch (const StorageError &error) {
        keepAside(error.description());
        return {};
    }
    RecordSalvage<Entry> salvaged;
    try {
        salvaged = RecordSalvage<Entry>::decode(contents.bytes);
    } catch (const DecodingError &error) {
        keepAside(error.description());
        return {};
    }
    // An intact file is cached under the identity that came with its bytes, not under the earlier
    // one in current, so cache and identity belong to the same read.
    if (salvaged.intact) {
        m_file->markReadable(contents.identity);
        m_file->cache = salvaged.records;
        m_file->cacheIdentity = contents.identity;
        return salvaged.records;
    }

    // Some entries did not decode: the original is kept aside for whatever it still holds,
    // and the entries that did decode take its place.
    const std::optional<QString> aside = keepAside(salvaged.unreadable == 0
            ? QStringLiteral("the file is damaged")
            : QStringLiteral("%1 entries do not decode").arg(salvaged.unreadable));
    // The damaged original is still in place, so nothing is written or cached; the caller gets
    // what was decoded, and the next read tries again.
    if (!aside)
        return salvaged.records;
    const QString where = aside->isEmpty()
        ? QString()
        : QStringLiteral(" The original file is kept as %1.").arg(*aside);
    StorageStatus::shared().reportNotice(path(),
        salvaged.unreadable == 0
            ? QStringLiteral("%1 was damaged; every unsynced event in it was read.%2")
                  .arg(m_file->fileName(), where)
            : QStringLiteral("%1 of the unsynced events in %2 could not be read; the others are "
                             "kept.%3")
                  .arg(salvaged.unreadable)
                  .arg(m_file->fileName(), where));
    // Must follow keepAside(), or the shortened list would replace the only copy of the damaged
    // entries. With three entries, one of them unreadable, the other two are written here.
    write(salvaged.records);
    return salvaged.records;
}

void PendingLocalEventStore::write(const QList<Entry> &entries)
{
    QByteArray bytes;
    try {
        // Encoding comes first: if it fails, the shared cache and the file both keep their former
        // entries.
        bytes = JSONEncoder().encode(entries);
    } catch (const EncodingError &error) {
        Console::print(
            QStringLiteral("❌ Failed to save unsynced local events: ") + error.description());
        return;
    }
    // The cached fragments and bytes belong to the previous entries, so they are dropped together
    // with them.
    m_file->cache = entries;
    m_file->cachedFragments.reset();
    m_file->cachedBytes.clear();
    try {
        m_file->cacheIdentity = m_file->write(bytes, decodingError);
        m_file->unsavedBytes.reset();
        StorageStatus::shared().reportSaved(path());
    } catch (const StorageError &error) {
        Console::print(
            QStringLiteral("❌ Failed to save unsynced local events: ") + error.description());
        // Kept in memory (every owner reads this copy meanwhile), shown, and written again.
        m_file->unsavedBytes = bytes;
        // The cached entries no longer match what is on disk, so they must not be found by file
        // identity; unsavedBytes makes readStored() use them meanwhile.
        m_file->cacheIdentity.reset();
        // The retry holds the file weakly and so does not keep it alive. It answers true when
        // there is nothing left to write, be it that the file object is gone or that a later save
        // has succeeded.
        const std::weak_ptr<StoreFile> weak = m_file;
        StorageStatus::shared().reportSaveFailed(path(), what, error.description(), [weak] {
            const std::shared_ptr<StoreFile> file = weak.lock();
            if (!file || !file->unsavedBytes)
                return true;
            try {
                // Takes the bytes waiting now, not those of the failure that set up the retry, so
                // a newer failed save is not overwritten by an older one.
                file->cacheIdentity = file->write(*file->unsavedBytes, decodingError);
                file->unsavedBytes.reset();
                Console::print(QStringLiteral("Saved ") + file->fileName()
                    + QStringLiteral(" after an earlier failure"));
                return true;
            } catch (const StorageError &) {
                return false;
            }
        });
    }
}

/*
 * Mirrors the .ics files of the calendar folders below one root in memory and brings the mirror up
 * to date with the disk. A refresh drains the inotify queue into per-folder sets of changed names,
 * then rereads just those names or lists the folder in full where the reports are not enough. New
 * content goes through the quick scan or a full parse and then into the path map, beside which an
 * index from UID to paths is kept in step. Changes to the map are also logged under a running
 * count, so a caller can ask what changed since it last looked. Look-ups work on what the last
 * refresh left.
 */
#include "Platform/SystemCalendarStore/CalendarFolderCache.h"

#include "Platform/SystemCalendarError.h"
#include "Platform/SystemCalendarStore/IcsFileReader.h"
#include "Platform/SystemCalendarStore/IcsFileWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>


#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace ics {

namespace {

// Follows symbolic links, so a link to a regular file gets the stamp of its target; a folder, a
// missing path or a failed stat gives nothing.
std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    FileStamp stamp;
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.size = qint64(info.st_size);
    stamp.inode = quint64(info.st_ino);
    return stamp;
}

// The text of a regular file and its stamp, both from one open file.
std::optional<QByteArray> readWithStamp(const QString &path, FileStamp &stamp)
{
    // One descriptor ties stamp and bytes to the same inode, even when another program renames a
    // new file over the path meanwhile. The stamp is taken before the read, so a write during it
    // normally leaves a newer time on disk and the next refresh reads the file again.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    std::optional<QByteArray> content;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        stamp.size = qint64(info.st_size);
        stamp.inode = quint64(info.st_ino);
        QByteArray data(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        // A read may return less than asked for, hence the loop. When the file shrank after fstat,
        // read returns 0 early and the truncate below cuts off the uninitialised rest.
        while (done < data.size()) {
            const ssize_t got = ::read(fd, data.data() + done, size_t(data.size() - done));
            if (got <= 0)
                break;
            done += got;
        }
        data.truncate(done);
        content = std::move(data);
    }
    ::close(fd);
    return content;
}

// A writer killed before its rename leaves its temporary behind; once that process is gone
// nobody will finish the job.
bool isStaleTemporary(const char *name)
{
    const char *infix = name[0] == '.' ? std::strstr(name, kTemporaryInfix) : nullptr;
    if (!infix)
        return false;
    char *end = nullptr;
    const long pid = std::strtol(infix + std::strlen(kTemporaryInfix), &end, 10);
    // Signal 0 sends nothing and only tests whether the process exists. ESRCH alone proves it
    // gone; a process of another user fails with EPERM and its file stays. The pid must be
    // positive because kill takes 0 and negative numbers as process groups.
    return pid > 0 && *end == '-' && pid != long(::getpid()) && ::kill(pid_t(pid), 0) != 0
        && errno == ESRCH;
}

// Reads at most 4096 bytes and gives a null string when the file cannot be opened, so callers
// choose their own fallback.
QString readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(4096)).trimmed();
}
} // namespace

const QString CalendarFolderCache::kDefaultCalendarIdentifier = QStringLiteral("personal");
const QString CalendarFolderCache::kDefaultCalendarFile = QStringLiteral(".default-calendar");

// Accepts six or eight hex digits after "#", drops the last two of eight and lowers the case:
// "#FF8800CC" becomes "#ff8800". Anything else gives an empty string.
QString CalendarFolderCache::normalisedColor(const QString &value)
{
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{6})([0-9A-Fa-f]{2})?$"));
    const QRegularExpressionMatch match = hex.match(value.trimmed());
    if (!match.hasMatch())
        return {};
    return u'#' + match.captured(1).toLower();
}

// Listing an unreadable root would look like a root without calendars, and a refresh would then
// drop every cached file. Throwing first keeps the cache as it was.
void CalendarFolderCache::ensureRoot() const
{
    const QFileInfo info(m_root);
    if (!info.isDir() || !info.isReadable())
        throw SystemCalendarError(SystemCalendarError::Kind::accessDenied,
            u"The calendars folder cannot be used: "_qs + m_root);
}

// Sorted by name, so refresh() can compare two listings directly. Hidden folders are not listed.
QStringList CalendarFolderCache::calendarFolders() const
{
    return QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Read from disk on every call, so a changed title, colour or permission shows without a refresh.
// Without a title the folder name stands in.
SystemCalendar CalendarFolderCache::describe(const QString &identifier) const
{
    const QString folder = m_root + u'/' + identifier;
    SystemCalendar calendar;
    calendar.identifier = identifier;
    calendar.title = readSmallFile(folder + u"/displayname"_qs);
    if (calendar.title.isEmpty())
        calendar.title = identifier;
    calendar.colorHex = normalisedColor(readSmallFile(folder + u"/color"_qs));
    calendar.allowsContentModifications = QFileInfo(folder).isWritable();
    calendar.sourceTitle = QStringLiteral("Local");
    calendar.type = QStringLiteral("local");
    return calendar;
}

// Although const, this settles which calendar is the default and may write that choice to the root
// folder.
QList<SystemCalendar> CalendarFolderCache::allCalendars() const
{
    QList<SystemCalendar> result;
    for (const QString &identifier : calendarFolders())
        result.append(describe(identifier));
    // Stable, so calendars with equal titles keep the folder-name order they were listed in.
    std::stable_sort(
        result.begin(), result.end(), [](const SystemCalendar &a, const SystemCalendar &b) {
            return QString::localeAwareCompare(a.title, b.title) < 0;
        });
    // The default stays where it was while it can be written: a folder another program adds
    // (a new vdirsyncer collection) never takes new events away from it.
    if (m_defaultIdentifier.isNull())
        m_defaultIdentifier = readSmallFile(m_root + u'/' + kDefaultCalendarFile);
    const auto writable = [&result](const QString &identifier) -> const SystemCalendar * {
        for (const SystemCalendar &calendar : result) {
            if (calendar.identifier == identifier && calendar.allowsContentModifications)
                return &calendar;
        }
        return nullptr;
    };
    // A writable "personal" folder wins, then the remembered default, then the first writable
    // calendar by title. With "home" and "work" both writable and "work" remembered, "work" stays
    // the default although "home" sorts first.
    const SystemCalendar *chosen = writable(kDefaultCalendarIdentifier);
    if (!chosen && !m_defaultIdentifier.isEmpty())
        chosen = writable(m_defaultIdentifier);
    for (const SystemCalendar &calendar : result) {
        if (!chosen && calendar.allowsContentModifications)
            chosen = &calendar;
    }
    // `chosen` points into `result`, so the list must not grow or be reordered from its choice to
    // the end of the function.
    for (SystemCalendar &calendar : result)
        calendar.isDefault = chosen && calendar.identifier == chosen->identifier;
    // With nothing writable the remembered default is left alone, so it can return once its folder
    // is writable again. A failed write is only logged: the choice still holds in memory.
    if (chosen && chosen->identifier != m_defaultIdentifier) {
        m_defaultIdentifier = chosen->identifier;
        try {
            writeSmallFile(m_root + u'/' + kDefaultCalendarFile, m_defaultIdentifier);
        } catch (const SystemCalendarError &error) {
            qCWarning(lcSystemCalendar).noquote() << error.message();
        }
    }
    return result;
}

// A calendar found by its identifier is returned even when it is read-only, so the caller has to
// check that itself. Only an unknown identifier falls back to the default, and having no default
// means that no calendar can be written.
SystemCalendar CalendarFolderCache::targetCalendar(const QString &identifier) const
{
    const QList<SystemCalendar> calendars = allCalendars();
    for (const SystemCalendar &calendar : calendars) {
        if (calendar.identifier == identifier)
            return calendar;
    }
    for (const SystemCalendar &calendar : calendars) {
        if (calendar.isDefault)
            return calendar;
    }
    throw SystemCalendarError(SystemCalendarError::Kind::readOnly,
        QStringLiteral("There is no calendar that can be written"));
}

CalendarFolderCache::CalendarFolderCache(QString root) : m_root(std::move(root))
{
    // Non-blocking, since readChanges() reads until the queue is empty and would otherwise hang
    // there. If this fails the descriptor is negative and each refresh lists every folder in full.
    m_notifier = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

CalendarFolderCache::~CalendarFolderCache()
{
    if (m_notifier >= 0)
        ::close(m_notifier);
}

// Content the quick scan cannot handle is parsed at once. Otherwise only the UID and time span are
// filled in, and ensureParsed() must run before the series are used.
void CalendarFolderCache::scanOrParse(CachedFile &file, const QByteArray &content)
{
    if (const std::optional<QuickScan> scan = quickScan(content)) {
        file.deferred = true;
        file.scannedUid = scan->uid;
        file.spanStartMs = scan->startMs;
        file.spanEndMs = scan->endMs;
        return;
    }
    readInto(file, content, m_libicalNs);
}

// Turns a deferred file into a parsed one. The entry must leave the index while `deferred` is
// still set, because unindex() picks the scanned UID or the parsed series by that flag; clearing
// it first would leave the scanned UID behind. It is not logged as a change.
void CalendarFolderCache::ensureParsed(CachedFile &file)
{
    if (!file.deferred)
        return;
    // Indexed by the UID the scan found; the parse almost always finds just that one.
    unindex(file);
    file.deferred = false;
    readInto(file, m_libicalNs);
    index(file);
}

// What the kernel reported since the last refresh, folder by folder; a lost report (the
// queue overflowed) means every folder is checked in full.
void CalendarFolderCache::readChanges()
{
    if (m_notifier < 0)
        return;
    // Aligned because the bytes are read in place as inotify_event structures.
    alignas(inotify_event) char buffer[16384];
    while (true) {
        const ssize_t length = ::read(m_notifier, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // `len` counts the name with its padding, so this lands on the next event. It moves on
            // before the event is handled, so each `continue` below is free to skip the rest.
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                for (Folder &folder : m_folders)
                    folder.fullScan = true;
                continue;
            }
            // Events still queued for a watch that was already dropped find no calendar and are
            // skipped.
            const auto calendar = m_calendarByWatch.constFind(event->wd);
            if (calendar == m_calendarByWatch.constEnd())
                continue;
            Folder &folder = m_folders[*calendar];
            // The watch is gone or no longer stands for this path. Setting it to -1 makes
            // refreshFolder() add a new one and list the folder in full.
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                folder.fullScan = true;
                folder.watch = -1;
                m_calendarByWatch.remove(event->wd);
            } else if (event->len > 0) {
                folder.changed.insert(QFile::decodeName(event->name));
            } else {
                // An event without a name concerns the folder itself, so it does not tell which
                // file to look at.
                folder.fullScan = true;
            }
        }
    }
}

// Brings one path up to date. An equal stamp only marks the file as seen in this generation,
// without opening it; a path that can no longer be read as a regular file leaves the cache, which
// is also how a reported deletion is handled.
void CalendarFolderCache::refreshFile(const QString &calendar, const QString &path)
{
    auto existing = m_files.find(path);
    if (existing != m_files.end()) {
        const std::optional<FileStamp> stamp = stampOf(path);
        if (stamp && existing->second.stamp == *stamp) {
            existing->second.seen = m_generation;
            return;
        }
    }
    // A new or changed file: its stamp and its text from one open.
    CachedFile file;
    file.path = path;
    file.calendarIdentifier = calendar;
    file.seen = m_generation;
    std::optional<QByteArray> content = readWithStamp(path, file.stamp);
    if (!content) {
        if (existing != m_files.end())
            erase(existing);
        return;
    }
    scanOrParse(file, *content);
    put(std::move(file));
}

void CalendarFolderCache::refreshFolder(const QString &calendar, Folder &folder)
{
    const QString path = m_root + u'/' + calendar;
    if (folder.watch < 0 && m_notifier >= 0) {
        // Watched before it is read, so nothing changed in between goes unnoticed.
        folder.watch = inotify_add_watch(m_notifier, QFile::encodeName(path).constData(),
            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY
                | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        if (folder.watch >= 0)
            m_calendarByWatch.insert(folder.watch, calendar);
        // Set even when the watch could not be added; the folder is then listed in full on every
        // refresh, as `watch` stays negative.
        folder.fullScan = true;
    }
    if (folder.fullScan || folder.watch < 0) {
        folder.fullScan = false;
        folder.changed.clear();
        const QString prefix = path + u'/';
        // Read directly: the file type comes with the entry, so listing costs no stat.
        if (DIR *entries = ::opendir(QFile::encodeName(path).constData())) {
            while (const dirent *entry = ::readdir(entries)) {
                // Leftover temporaries are cleared only during the first successful listing of a
                // folder.
                if (!folder.swept && isStaleTemporary(entry->d_name))
                    ::unlinkat(::dirfd(entries), entry->d_name, 0);
                const qsizetype length = qsizetype(qstrlen(entry->d_name));
                // Five characters is the shortest name with a stem, as in "a.ics". Links and
                // entries of unknown type pass, since refreshFile() finds out what they really
                // are.
                if (length < 5 || entry->d_name[0] == '.'
                    || qstrcmp(entry->d_name + length - 4, ".ics") != 0
                    || (entry->d_type != DT_REG && entry->d_type != DT_LNK
                        && entry->d_type != DT_UNKNOWN))
                    continue;
                refreshFile(calendar, prefix + QFile::decodeName(entry->d_name));
            }
            ::closedir(entries);
            folder.swept = true;
        }
        // The map is sorted by path, so the folder's files lie together from the prefix on. The
        // closing slash keeps "work/" from matching "work2/". Files this listing did not mark with
        // the current generation are no longer there and are erased.
        for (auto it = m_files.lower_bound(prefix);
             it != m_files.end() && it->first.startsWith(prefix);) {
            if (it->second.seen != m_generation && it->second.calendarIdentifier == calendar) {
                it = erase(it);
            } else {
                ++it;
            }
        }
        return;
    }
    // Taken out and emptied in one step, so the next refresh starts with only newly reported
    // names.
    const QSet<QString> names = std::exchange(folder.changed, {});
    for (const QString &name : names) {
        if (name.endsWith(u".ics"_qs) && !name.contains(u'/'))
            refreshFile(calendar, path + u'/' + name);
    }
}

// The order matters: the root is checked before anything changes, the generation rises before
// files are marked with it, and the reports are read before the folders that use them.
void CalendarFolderCache::refresh()
{
    ensureRoot();
    ++m_generation;
    readChanges();
    const QStringList calendars = calendarFolders();
    const QSet<QString> present(calendars.cbegin(), calendars.cend());
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        // Taking the watch out of the map as well makes the kernel's closing IN_IGNORED event for
        // it find no calendar later.
        if (it->watch >= 0) {
            inotify_rm_watch(m_notifier, it->watch);
            m_calendarByWatch.remove(it->watch);
        }
        it = m_folders.erase(it);
    }
    if (calendars != m_calendars) {
        // Files of calendar folders that went away go with them.
        for (auto it = m_files.begin(); it != m_files.end();) {
            if (!present.contains(it->second.calendarIdentifier)) {
                it = erase(it);
            } else {
                ++it;
            }
        }
        m_calendars = calendars;
    }
    for (const QString &calendar : calendars)
        refreshFolder(calendar, m_folders[calendar]);
}

// Adds or replaces the file under its path. The old entry has to be unindexed before it is
// overwritten, as its UIDs are known only from its own content.
void CalendarFolderCache::put(CachedFile file)
{
    const QString path = file.path;
    auto existing = m_files.find(path);
    if (existing != m_files.end()) {
        unindex(existing->second);
        existing->second = std::move(file);
    } else {
        existing = m_files.emplace(path, std::move(file)).first;
    }
    index(existing->second);
    noteChange(path);
}

// Returns the iterator after the erased file, so loops can go on from it. The path is logged first
// because the key dies with the entry.
std::map<QString, CachedFile>::iterator CalendarFolderCache::erase(
    std::map<QString, CachedFile>::iterator file)
{
    unindex(file->second);
    noteChange(file->first);
    return m_files.erase(file);
}

// A file with several series is listed under each of their UIDs, but only once per UID.
void CalendarFolderCache::index(const CachedFile &file)
{
    if (file.deferred) {
        m_pathsByUid[file.scannedUid].append(file.path);
        return;
    }
    for (const CachedSeries &series : file.series) {
        QStringList &paths = m_pathsByUid[series.uid];
        if (!paths.contains(file.path))
            paths.append(file.path);
    }
}

// Mirrors index() and reads the same fields, so it must run before `deferred`, `scannedUid` or
// `series` change. A UID left without paths is removed.
void CalendarFolderCache::unindex(const CachedFile &file)
{
    const auto drop = [this, &file](const QString &uid) {
        const auto paths = m_pathsByUid.find(uid);
        if (paths == m_pathsByUid.end())
            return;
        paths->removeAll(file.path);
        if (paths->isEmpty())
            m_pathsByUid.erase(paths);
    };
    if (file.deferred) {
        drop(file.scannedUid);
        return;
    }
    for (const CachedSeries &series : file.series)
        drop(series.uid);
}

// The count keeps growing while only the latest paths are kept, up to kChangesLogged.
void CalendarFolderCache::noteChange(const QString &path)
{
    ++m_changes;
    m_changedPaths.push_back(path);
    if (m_changedPaths.size() > kChangesLogged)
        m_changedPaths.pop_front();
}

// No value means the log does not reach back that far, so everything must be taken as changed.
// With 10 changes and the last 4 logged, a count of 8 gives the last two paths, 10 gives an empty
// set, and 5 gives no value because 5 changes are asked for.
std::optional<QSet<QString>> CalendarFolderCache::changedSince(quint64 count) const
{
    if (count > m_changes || m_changes - count > m_changedPaths.size())
        return std::nullopt;
    QSet<QString> paths;
    for (auto it = m_changedPaths.cend() - qsizetype(m_changes - count); it != m_changedPaths.cend();
         ++it)
        paths.insert(*it);
    return paths;
}

// An empty calendar matches any, and the first path that fits answers. Parsing may show that a
// scanned file does not hold the UID after all, and the search then goes on. The returned pointers
// lead into the cache, so they must not be kept past a change to that file.
CalendarFolderCache::Found CalendarFolderCache::find(const QString &calendar, const QString &uid)
{
    // A copy: parsing a file on the way may index it again.
    const QStringList paths = m_pathsByUid.value(uid);
    for (const QString &path : paths) {
        auto file = m_files.find(path);
        if (file == m_files.end()
            || (!calendar.isEmpty() && file->second.calendarIdentifier != calendar))
            continue;
        ensureParsed(file->second);
        if (const CachedSeries *series = file->second.seriesFor(uid))
            return {&file->second, series};
    }
    return {};
}

// Tries "x.ics", then "x-2.ics", "x-3.ics" and so on. It asks the disk rather than the cache, so
// files that were skipped count as taken too. The name is not reserved.
QString CalendarFolderCache::freePath(const QString &calendar, const QString &uid) const
{
    const QString stem = m_root + u'/' + calendar + u'/' + sanitisedFileStem(uid);
    QString path = stem + u".ics"_qs;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + u'-' + QString::number(n) + u".ics"_qs;
    return path;
}

// Call after the file is on disk: the stamp taken here lets the next refresh recognise it and skip
// reading it again. If the stat fails, the default stamp with size -1 matches no real file, so the
// next check reads it.
void CalendarFolderCache::store(CachedFile file)
{
    file.stamp = stampOf(file.path).value_or(FileStamp {});
    file.seen = m_generation;
    put(std::move(file));
}

// Drops the file from the cache only, not from the disk; an unknown path is ignored and not
// logged.
void CalendarFolderCache::forget(const QString &path)
{
    const auto file = m_files.find(path);
    if (file != m_files.end())
        erase(file);
}

} // namespace ics

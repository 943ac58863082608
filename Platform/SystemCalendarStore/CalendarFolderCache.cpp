#include "Platform/SystemCalendarStore/CalendarFolderCache.h"

#include "Platform/SystemCalendarError.h"
#include "Platform/SystemCalendarStore/IcsFileReader.h"
#include "Platform/SystemCalendarStore/IcsFileWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>

namespace ics {

namespace {

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.size = qint64(info.st_size);
    stamp.inode = quint64(info.st_ino);
    return stamp;
}

QString readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(4096)).trimmed();
}
} // namespace

const QString CalendarFolderCache::kDefaultCalendarIdentifier = QStringLiteral("personal");

QString CalendarFolderCache::normalisedColor(const QString &value)
{
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{6})([0-9A-Fa-f]{2})?$"));
    const QRegularExpressionMatch match = hex.match(value.trimmed());
    if (!match.hasMatch())
        return {};
    return u'#' + match.captured(1).toLower();
}

void CalendarFolderCache::ensureRoot() const
{
    const QFileInfo info(m_root);
    if (!info.isDir() || !info.isReadable())
        throw SystemCalendarError(SystemCalendarError::Kind::accessDenied,
            u"The calendars folder cannot be used: "_qs + m_root);
}

QStringList CalendarFolderCache::calendarFolders() const
{
    return QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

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

QList<SystemCalendar> CalendarFolderCache::allCalendars() const
{
    QList<SystemCalendar> result;
    for (const QString &identifier : calendarFolders())
        result.append(describe(identifier));
    std::stable_sort(
        result.begin(), result.end(), [](const SystemCalendar &a, const SystemCalendar &b) {
            return QString::localeAwareCompare(a.title, b.title) < 0;
        });
    const SystemCalendar *chosen = nullptr;
    for (const SystemCalendar &calendar : result) {
        if (!calendar.allowsContentModifications)
            continue;
        if (calendar.identifier == kDefaultCalendarIdentifier) {
            chosen = &calendar;
            break;
        }
        if (!chosen)
            chosen = &calendar;
    }
    for (SystemCalendar &calendar : result)
        calendar.isDefault = chosen && calendar.identifier == chosen->identifier;
    return result;
}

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

void CalendarFolderCache::scanOrParse(CachedFile &file)
{
    QFile input(file.path);
    if (input.open(QIODevice::ReadOnly)) {
        if (const std::optional<QuickScan> scan = quickScan(input.readAll())) {
            file.deferred = true;
            file.scannedUid = scan->uid;
            file.seriesStartMs = scan->startMs;
            file.seriesEndMs = scan->endMs;
            return;
        }
    }
    readInto(file, m_libicalNs);
}

void CalendarFolderCache::ensureParsed(CachedFile &file)
{
    if (!file.deferred)
        return;
    file.deferred = false;
    readInto(file, m_libicalNs);
}

// Brings the cache in line with the folders: new and changed files are parsed, removed
// ones dropped. Unchanged files (same modification time and size) cost one stat, made
// directly because QFileInfo's local-time QDateTime costs more than the stat itself.
void CalendarFolderCache::refresh()
{
    ensureRoot();
    ++m_generation;
    bool changed = false;
    for (const QString &calendar : calendarFolders()) {
        const QString folder = m_root + u'/' + calendar;
        QDirIterator entries(folder, {QStringLiteral("*.ics")}, QDir::Files);
        while (entries.hasNext()) {
            const QString path = entries.next();
            const std::optional<FileStamp> stamp = stampOf(path);
            if (!stamp)
                continue;
            auto existing = m_files.find(path);
            if (existing != m_files.end() && existing->second.stamp == *stamp) {
                existing->second.seen = m_generation;
                continue;
            }
            CachedFile file;
            file.path = path;
            file.calendarIdentifier = calendar;
            file.stamp = *stamp;
            file.seen = m_generation;
            scanOrParse(file);
            m_files.insert_or_assign(path, std::move(file));
            changed = true;
        }
    }
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (it->second.seen != m_generation) {
            it = m_files.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (!changed)
        return;
    m_pathByUid.clear();
    for (const auto &[path, file] : m_files) {
        const QString uid = file.deferred ? file.scannedUid
            : file.vcalendar              ? file.master.event.identifier
                                          : QString();
        if (!uid.isEmpty() && !m_pathByUid.contains(uid))
            m_pathByUid.insert(uid, path);
    }
}

CachedFile *CalendarFolderCache::fileForUid(const QString &uid)
{
    const auto found = m_pathByUid.constFind(uid);
    if (found == m_pathByUid.constEnd())
        return nullptr;
    auto file = m_files.find(*found);
    if (file == m_files.end())
        return nullptr;
    ensureParsed(file->second);
    if (!file->second.vcalendar || file->second.master.event.identifier != uid)
        return nullptr;
    return &file->second;
}

QString CalendarFolderCache::freePath(const QString &calendar, const QString &uid) const
{
    const QString stem = m_root + u'/' + calendar + u'/' + sanitisedFileStem(uid);
    QString path = stem + u".ics"_qs;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + u'-' + QString::number(n) + u".ics"_qs;
    return path;
}

void CalendarFolderCache::store(const QString &path, const QString &calendar)
{
    CachedFile file;
    file.path = path;
    file.calendarIdentifier = calendar;
    file.stamp = stampOf(path).value_or(FileStamp {});
    file.seen = m_generation;
    readInto(file, m_libicalNs);
    if (file.vcalendar)
        m_pathByUid.insert(file.master.event.identifier, path);
    m_files.insert_or_assign(path, std::move(file));
}

void CalendarFolderCache::forget(const QString &path)
{
    auto found = m_files.find(path);
    if (found == m_files.end())
        return;
    if (found->second.vcalendar)
        m_pathByUid.remove(found->second.master.event.identifier);
    else if (found->second.deferred)
        m_pathByUid.remove(found->second.scannedUid);
    m_files.erase(found);
}

} // namespace ics

#pragma once

#include "Platform/SystemCalendar.h"
#include "Platform/SystemCalendarStore/CachedFile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <optional>

namespace ics {

// The folder cache of the system calendar store: the calendar folders under one root and
// their .ics files, read once and read again only when they change, with the index from UID
// to every file holding it. Changes are noticed per folder: the kernel reports which files
// of a watched folder changed, so a query over an unchanged folder costs no file access; a
// folder that cannot be watched is checked file by file (modification time, size, inode).
class CalendarFolderCache
{
public:
    // The calendar made on first use, and the default when it can be written.
    static const QString kDefaultCalendarIdentifier;
    // Beside the calendar folders: the default chosen last, kept while it can be written.
    static const QString kDefaultCalendarFile;
    // "#rrggbb" from "#RRGGBB" or "#RRGGBBAA"; empty for anything else.
    static QString normalisedColor(const QString &value);

    explicit CalendarFolderCache(QString root);
    ~CalendarFolderCache();
    CalendarFolderCache(const CalendarFolderCache &) = delete;
    CalendarFolderCache &operator=(const CalendarFolderCache &) = delete;

    const QString &root() const { return m_root; }
    // Throws accessDenied when the root cannot be used.
    void ensureRoot() const;
    QStringList calendarFolders() const;
    SystemCalendar describe(const QString &identifier) const;
    // Sorted by title; the default is "personal" when it can be written, else the one chosen
    // before, else the first calendar that can.
    QList<SystemCalendar> allCalendars() const;
    // The calendar with this identifier, else the default; throws readOnly without one.
    SystemCalendar targetCalendar(const QString &identifier) const;

    // Brings the cache in line with the folders.
    void refresh();
    std::map<QString, CachedFile> &files() { return m_files; }
    void ensureParsed(CachedFile &file);

    struct Found
    {
        CachedFile *file = nullptr;
        const CachedSeries *series = nullptr;
        explicit operator bool() const { return file; }
    };
    // The events with this UID in that calendar; with no calendar given, in any calendar.
    Found find(const QString &calendar, const QString &uid);
    // A file name for a new event in that calendar, never one in use.
    QString freePath(const QString &calendar, const QString &uid) const;
    // The file was just written with the text `file` was read from: it takes the file's
    // place at once, so a rewrite within the file system's timestamp granularity is never
    // mistaken for "unchanged".
    void store(CachedFile file);
    void forget(const QString &path);

    qint64 &libicalNanoseconds() { return m_libicalNs; }
    // Grows with every file the cache takes in, changes or drops: equal counts mean equal
    // contents.
    quint64 changeCount() const { return m_changes; }
    // The files changed since the cache stood at that count; none when it changed too much
    // since to say (the caller then starts over).
    std::optional<QSet<QString>> changedSince(quint64 count) const;

private:
    struct Folder
    {
        int watch = -1;
        bool fullScan = true; // every file is checked on the next refresh
        bool swept = false; // temporaries of killed writers cleared away
        QSet<QString> changed; // names the kernel reported since the last refresh
    };

    void scanOrParse(CachedFile &file, const QByteArray &content);
    void readChanges();
    void refreshFolder(const QString &calendar, Folder &folder);
    void refreshFile(const QString &calendar, const QString &path);
    // Every change of a file goes through these two, which keep the index by UID and the log
    // of changes: a change costs in proportion to the file, not to the folder.
    void put(CachedFile file);
    std::map<QString, CachedFile>::iterator erase(std::map<QString, CachedFile>::iterator file);
    void index(const CachedFile &file);
    void unindex(const CachedFile &file);
    void noteChange(const QString &path);

    QString m_root;
    mutable QString m_defaultIdentifier; // null until read from its file
    std::map<QString, CachedFile> m_files; // by path
    QHash<QString, QStringList> m_pathsByUid;
    QHash<QString, Folder> m_folders; // by calendar identifier
    QStringList m_calendars; // the calendar folders the last refresh found
    QHash<int, QString> m_calendarByWatch;
    int m_notifier = -1;
    qint64 m_libicalNs = 0;
    quint64 m_generation = 0;
    quint64 m_changes = 0;
    // The paths of the last changes, the newest last; the oldest go once it is full.
    std::deque<QString> m_changedPaths;
    static constexpr std::size_t kChangesLogged = 4096;
};

} // namespace ics

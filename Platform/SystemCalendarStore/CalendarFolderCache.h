#pragma once

#include "Platform/SystemCalendar.h"
#include "Platform/SystemCalendarStore/CachedFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>

namespace ics {

// The folder cache of the system calendar store: the calendar folders under one root and
// their .ics files, read once and read again only when they change (modification time, size
// and inode), with the index from UID to file.
class CalendarFolderCache
{
public:
    // The calendar made on first use, and the default when it can be written.
    static const QString kDefaultCalendarIdentifier;
    // "#rrggbb" from "#RRGGBB" or "#RRGGBBAA"; empty for anything else.
    static QString normalisedColor(const QString &value);

    explicit CalendarFolderCache(QString root) : m_root(std::move(root)) { }

    const QString &root() const { return m_root; }
    // Throws accessDenied when the root cannot be used.
    void ensureRoot() const;
    QStringList calendarFolders() const;
    SystemCalendar describe(const QString &identifier) const;
    // Sorted by title; the default is "personal" when it can be written, else the first
    // calendar that can.
    QList<SystemCalendar> allCalendars() const;
    // The calendar with this identifier, else the default; throws readOnly without one.
    SystemCalendar targetCalendar(const QString &identifier) const;

    // Brings the cache in line with the folders.
    void refresh();
    std::map<QString, CachedFile> &files() { return m_files; }
    void ensureParsed(CachedFile &file);
    CachedFile *fileForUid(const QString &uid);
    // A file name for a new event in that calendar, never one in use.
    QString freePath(const QString &calendar, const QString &uid) const;
    // The file was just written: read it into the cache at once, so a rewrite within the
    // file system's timestamp granularity is never mistaken for "unchanged".
    void store(const QString &path, const QString &calendar);
    void forget(const QString &path);
    void forgetUid(const QString &uid) { m_pathByUid.remove(uid); }
    void indexUid(const QString &uid, const QString &path) { m_pathByUid.insert(uid, path); }

    qint64 &libicalNanoseconds() { return m_libicalNs; }

private:
    void scanOrParse(CachedFile &file);

    QString m_root;
    std::map<QString, CachedFile> m_files; // by path
    QHash<QString, QString> m_pathByUid;
    qint64 m_libicalNs = 0;
    quint64 m_generation = 0;
};

} // namespace ics

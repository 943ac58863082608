/*
 * Deletes cache entries and reads their age, acting on a link itself and not on its target.
 * clearContents() lists one folder and hands each entry to removeEntry(), which takes real folders
 * away whole.
 */
#include "Utilities/CacheFolderCleaner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

bool CacheFolderCleaner::removeEntry(const QString &path)
{
    const QFileInfo info(path);
    // isDir() follows links, so a link to a folder would pass for a folder without the link test.
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    // QDir::removeRecursively deletes links it meets inside instead of following them.
    return QDir(path).removeRecursively();
}

bool CacheFolderCleaner::clearContents(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return false;
    bool removedAll = true;
    // Without QDir::System, links whose target is gone would be left out of the list.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // removeEntry() stands left of && so that the remaining entries are still tried after one
    // fails.
    for (const QFileInfo &entry : entries)
        removedAll = removeEntry(entry.filePath()) && removedAll;
    return removedAll;
}

QDateTime CacheFolderCleaner::creationDate(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(native.constData(), &status) != 0)
        return {};
    QDateTime earliest = QDateTime::fromSecsSinceEpoch(qint64(status.st_mtim.tv_sec), Qt::UTC)
                             .addMSecs(status.st_mtim.tv_nsec / 1000000);
    struct statx extended = {};
    if (::statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &extended) == 0
        && (extended.stx_mask & STATX_BTIME)) {
        const QDateTime birth
            = QDateTime::fromSecsSinceEpoch(qint64(extended.stx_btime.tv_sec), Qt::UTC)
                  .addMSecs(extended.stx_btime.tv_nsec / 1000000);
        // The earlier time wins, so a modification time set back before the file's birth is the
        // one returned.
        if (birth < earliest)
            earliest = birth;
    }
    return earliest;
}

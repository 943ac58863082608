#pragma once

#include "Utilities/Date.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <optional>

// One store file as this process knows it. Every reader and writer of the file in the process
// works through the same StoreFile (looked up by path), so they share one cache and one backup
// bookkeeping: an owner that saves after another one starts from what the other wrote, not from
// an older copy of its own.
//
// The file primitives keep what is on disk sound:
// - writes go to a temporary file that replaces the old one in one rename, so a crash leaves
//   either the old or the new bytes, never a mix, and never a half-written temporary file (the
//   temporary has no name until it is complete; one left by a killed writer, complete, is
//   named ".<name>.tmp-<pid>-<n>" and removed by the next write once that process is gone);
// - a file that exists but does not decode is never overwritten or deleted: before anything
//   takes its place it is renamed to "<name>.unreadable-<UTC yyyyMMddTHHmmssZ>", one line is
//   logged and the user is told where it went (StorageStatus);
// - a symbolic link is written through to its target; only regular files are read, so a FIFO
//   in a file's place cannot hold the program up;
// - new files and copies are for the user alone (0600), and the folder is synced after a
//   rename so that the new file survives a power cut.
//
// Main thread only, like every store; the lookup itself may happen from any thread.
class StoreFile
{
public:
    // Enough of a file's status to tell one version from the next: an atomic write makes a new
    // inode, and an edit in place by another program changes the size or the times.
    struct Identity
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;

        bool operator==(const Identity &) const = default;
    };

    struct Contents
    {
        QByteArray bytes;
        Identity identity;
    };

    // The error description when the bytes do not decode as the store's content, else none.
    using Validator = std::function<std::optional<QString>(const QByteArray &bytes)>;

    // The one state of the file at path (an absolute path), made on first use.
    static std::shared_ptr<StoreFile> at(const QString &path);
    // Forgets every file's state: caches, backup times, what is known to decode. For tests that
    // start over on the same folder within one process.
    static void forgetAll();

    const QString &path() const { return m_path; }
    QString fileName() const;

    static std::optional<Identity> identityOf(const QString &path);
    bool exists() const;

    // The bytes on disk and the identity of exactly those bytes. Throws StorageError when the
    // file is missing or cannot be read.
    Contents read() const;
    // Records that the bytes of this identity decoded, so a later write need not check them.
    void markReadable(const Identity &identity) { m_readable = identity; }

    // When a file that does not decode sits at the path, renames it aside (see above). Answers
    // the path it was moved to, or none when nothing was moved. Throws StorageError when it
    // cannot be moved: then nothing may be written in its place.
    std::optional<QString> keepUnreadableAside(const Validator &validator);

    // Replaces the file atomically with bytes, after keeping an unreadable file aside. Makes the
    // parent folder when it is missing. Throws StorageError.
    Identity write(const QByteArray &bytes, const Validator &validator);

    // Removes the file. Throws StorageError, also when there is no file.
    void remove();

    // Copies source to destination atomically, failing when destination exists already.
    // Throws StorageError.
    static void copyWithoutReplacing(const QString &source, const QString &destination);
    // Keeps the bytes the file holds now under destination, failing when destination exists
    // already. Store files are never changed in place, only replaced by a rename, so when the
    // file is private and has no other name, destination becomes a second name for it: the
    // next write takes this file's name away from those bytes, and the destination alone keeps
    // them, with no copy made. Otherwise (another file system, a shared or widely readable
    // file) it copies. What is known of the file's bytes stays known. Throws StorageError.
    void keepVersionWithoutReplacing(const QString &destination);

    // --- state shared by every owner of the file -----------------------------------------
    // When a backup of this file was last decided on.
    std::optional<Date> lastBackupTime;
    // The decoded content last read or written, and what it stands for: the moment it was
    // filled (for time-bounded caches) or the identity of the file it came from.
    std::any cache;
    std::optional<Date> cacheTime;
    std::optional<Identity> cacheIdentity;
    // Encoded form of each element of a cached array, in order, when known; lets a change of
    // one element be written without encoding all the others again. They are views into
    // cachedBytes, so the two are only ever replaced or cleared together.
    std::optional<QList<QByteArray>> cachedFragments;
    // The bytes the cached content was decoded from, or last written.
    QByteArray cachedBytes;
    // A change that could not be written (a full disk, a read-only folder): the bytes still to
    // write. Meanwhile the cache holds the truth, whatever the file says.
    std::optional<QByteArray> unsavedBytes;

    void clearCache();

    explicit StoreFile(QString path) : m_path(std::move(path)) { }

private:
    QString temporaryPrefix() const;
    void sweepTemporaries() const;
    void replaceAtomically(const QByteArray &bytes) const;

    QString m_path;
    std::optional<Identity> m_readable;
    bool m_sweptTemporaries = false;
};

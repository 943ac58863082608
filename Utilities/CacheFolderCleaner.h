#pragma once

#include <QDateTime>
#include <QString>

// Removes entries of our own cache folders without ever following a symbolic link: a link is
// removed as a link (its target is left alone), and a folder reached through a link is never
// entered.
class CacheFolderCleaner
{
public:
    // Removes one entry: a file, a link, or a real folder with everything in it.
    static bool removeEntry(const QString &path);
    // Removes everything inside folder, keeping the folder. False when folder is not a real
    // folder (missing, a file, or a link).
    static bool clearContents(const QString &folder);
    // The earliest time the file system reports for an entry, read from the entry itself and
    // not from a link's target: its birth time where the file system keeps one, else its last
    // modification.
    static QDateTime creationDate(const QString &path);
};

#pragma once

#include <QString>

// Keeps Tovrela in the desktop's application menu. When no package installed our desktop entry,
// it writes the user's own entry (pointing at the running binary) and icons under the user's
// data folder; after that, or after an update, it refreshes the desktop's index of application
// entries: `update-desktop-database` on the user's applications folder. It is a courtesy: a
// missing tool or folder, or a failed run, is logged and launch goes on.
class DesktopEntryRegistrar
{
public:
    DesktopEntryRegistrar();

    // Seams for tests; production uses the user's applications folder and the tool on PATH.
    void setApplicationsDirectory(const QString &directory) { m_applicationsDirectory = directory; }
    void setProgram(const QString &program) { m_program = program; }
    void setTimeoutMilliseconds(int timeout) { m_timeoutMilliseconds = timeout; }

    // True when the tool ran and exited with status 0.
    bool refresh() const;

    // Writes our own entry for `executable` when none is installed, or when the one we wrote
    // earlier points at another binary (a moved build). An installed entry, or one the user
    // wrote, is left alone. True when the entry was written.
    bool ensureUserEntry(const QString &executable) const;

    static QString entryFileName();
    // The entry as written for `executable`; empty for a path no entry can hold.
    static QByteArray userEntry(const QString &executable);
    // False for a path with a line break or another control character.
    static bool canBeWritten(const QString &executable);
    // One Exec argument, quoted and escaped as desktop entries require.
    static QString execArgument(const QString &argument);
    // A plain string value (TryExec), escaped as key files require.
    static QString stringValue(const QString &text);

private:
    QString m_applicationsDirectory;
    QString m_program;
    int m_timeoutMilliseconds = 30000;
};

#pragma once

#include <QString>

// After an update, refreshes the desktop's index of application entries so menus and file
// associations pick up our new desktop entry: `update-desktop-database` on the user's
// applications folder. It is a courtesy: a missing tool or folder, or a failed run, is logged
// and launch goes on.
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

private:
    QString m_applicationsDirectory;
    QString m_program;
    int m_timeoutMilliseconds = 30000;
};

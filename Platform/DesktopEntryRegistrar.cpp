#include "Platform/DesktopEntryRegistrar.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcRegistrar, "com.Halvern.Tovrela.General")

DesktopEntryRegistrar::DesktopEntryRegistrar()
    : m_applicationsDirectory(
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)),
      m_program(QStringLiteral("update-desktop-database"))
{ }

bool DesktopEntryRegistrar::refresh() const
{
    const QFileInfo folder(m_applicationsDirectory);
    if (m_applicationsDirectory.isEmpty() || !folder.isDir()) {
        qCInfo(lcRegistrar) << "No applications folder to refresh";
        return false;
    }
    const QString program
        = QFileInfo(m_program).isAbsolute() ? m_program : QStandardPaths::findExecutable(m_program);
    if (program.isEmpty()) {
        qCInfo(lcRegistrar).noquote()
            << m_program << "is not installed; desktop entries not refreshed";
        return false;
    }
    QProcess process;
    process.setProgram(program);
    // An argument list, never a shell line: the folder name is passed as it is.
    process.setArguments({folder.absoluteFilePath()});
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted(m_timeoutMilliseconds)) {
        qCWarning(lcRegistrar).noquote()
            << "Could not start" << program << ":" << process.errorString();
        return false;
    }
    if (!process.waitForFinished(m_timeoutMilliseconds)) {
        qCWarning(lcRegistrar).noquote() << program << "did not finish; stopping it";
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qCWarning(lcRegistrar).noquote()
            << program << "failed with exit code" << process.exitCode();
        return false;
    }
    return true;
}

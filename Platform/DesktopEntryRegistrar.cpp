#include "Platform/DesktopEntryRegistrar.h"

#include "Utilities/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

DesktopEntryRegistrar::DesktopEntryRegistrar()
    : m_applicationsDirectory(
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)),
      m_program(QStringLiteral("update-desktop-database"))
{ }

bool DesktopEntryRegistrar::refresh() const
{
    const QFileInfo folder(m_applicationsDirectory);
    if (m_applicationsDirectory.isEmpty() || !folder.isDir()) {
        qCInfo(lcGeneral) << "No applications folder to refresh";
        return false;
    }
    const QString program
        = QFileInfo(m_program).isAbsolute() ? m_program : QStandardPaths::findExecutable(m_program);
    if (program.isEmpty()) {
        qCInfo(lcGeneral).noquote()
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
        qCWarning(lcGeneral).noquote()
            << "Could not start" << program << ":" << process.errorString();
        return false;
    }
    if (!process.waitForFinished(m_timeoutMilliseconds)) {
        qCWarning(lcGeneral).noquote() << program << "did not finish; stopping it";
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qCWarning(lcGeneral).noquote()
            << program << "failed with exit code" << process.exitCode();
        return false;
    }
    return true;
}

namespace {

// Marks the entries this class wrote, so a later launch may update them and never touches one
// a package or the user put there.
constexpr char generatedMarker[] = "X-Tovrela-Generated=true";

bool writeFileAtomically(const QString &path, const QByteArray &content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    return file.commit();
}

} // namespace

QString DesktopEntryRegistrar::entryFileName()
{
    return QStringLiteral(TOVRELA_BUNDLE_ID ".desktop");
}

QString DesktopEntryRegistrar::execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString escaped = argument;
    escaped.replace(u'%', QStringLiteral("%%"));
    bool needsQuotes = false;
    for (const QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (!needsQuotes)
        return escaped;
    QString quoted;
    for (const QChar c : std::as_const(escaped)) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // The quoted argument is itself a string value, whose backslashes are escaped once more.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + quoted + u'"';
}

QString DesktopEntryRegistrar::stringValue(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    // A leading blank would be read as the blank after "=".
    if (escaped.startsWith(u' '))
        escaped.replace(0, 1, QStringLiteral("\\s"));
    return escaped;
}

bool DesktopEntryRegistrar::canBeWritten(const QString &executable)
{
    // A line break would end the value and start a line of its own choosing (a second Exec=);
    // the other control characters have no place in a key file either.
    return !executable.isEmpty()
        && std::none_of(executable.cbegin(), executable.cend(),
            [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

QByteArray DesktopEntryRegistrar::userEntry(const QString &executable)
{
    if (!canBeWritten(executable))
        return {};
    QByteArray entry = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Tovrela\n"
                       "GenericName=Planner\n"
                       "Comment=Calendars, task lists and time blocking in one window\n";
    entry += "Exec=" + execArgument(executable).toUtf8() + "\n";
    // TryExec is a path as it stands, not a command line: no quotes.
    entry += "TryExec=" + stringValue(executable).toUtf8() + "\n";
    entry += "Icon=" TOVRELA_BUNDLE_ID "\n"
             "Terminal=false\n"
             "Categories=Office;Calendar;ProjectManagement;Qt;\n"
             "Keywords=calendar;tasks;to-do;planner;time blocking;schedule;\n"
             "StartupNotify=true\n"
             "StartupWMClass=tovrela\n";
    entry += generatedMarker;
    entry += "\n";
    return entry;
}

bool DesktopEntryRegistrar::ensureUserEntry(const QString &executable) const
{
    if (m_applicationsDirectory.isEmpty() || executable.isEmpty())
        return false;
    if (!canBeWritten(executable)) {
        qCWarning(lcGeneral) << "The program's path holds a control character; no desktop "
                                 "entry is written for it";
        return false;
    }
    const QString ownPath = m_applicationsDirectory + u'/' + entryFileName();
    const QStringList installed
        = QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation, entryFileName());
    for (const QString &path : installed) {
        if (QFileInfo(path).absoluteFilePath() != QFileInfo(ownPath).absoluteFilePath())
            return false; // a package installed it
    }
    const QByteArray wanted = userEntry(executable);
    QFile existing(ownPath);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        const QByteArray current = existing.readAll();
        if (!current.contains(generatedMarker) || current == wanted)
            return false; // the user's own entry, or ours and up to date
    }
    // Icons first, so the menu never shows an entry without its icon.
    const QString icons = QFileInfo(m_applicationsDirectory).absolutePath()
        + QStringLiteral("/icons/hicolor");
    struct Icon { const char *resource; const char *folder; };
    static const Icon iconFiles[] = {
        {":/icons/" TOVRELA_BUNDLE_ID ".svg", "/scalable/apps/" TOVRELA_BUNDLE_ID ".svg"},
        {":/icons/" TOVRELA_BUNDLE_ID "-256.png", "/256x256/apps/" TOVRELA_BUNDLE_ID ".png"},
        {":/icons/" TOVRELA_BUNDLE_ID "-48.png", "/48x48/apps/" TOVRELA_BUNDLE_ID ".png"},
    };
    for (const Icon &icon : iconFiles) {
        QFile source(QString::fromLatin1(icon.resource));
        if (!source.open(QIODevice::ReadOnly)
            || !writeFileAtomically(icons + QString::fromLatin1(icon.folder), source.readAll())) {
            qCWarning(lcGeneral) << "Could not write the application icon";
            return false;
        }
    }
    if (!writeFileAtomically(ownPath, wanted)) {
        qCWarning(lcGeneral) << "Could not write the desktop entry";
        return false;
    }
    qCInfo(lcGeneral) << "Desktop entry written to the user's applications folder";
    return true;
}

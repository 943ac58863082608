#pragma once

#include "Platform/DesktopEntryRegistrar.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWindow>

#include <optional>

// The application's launch and reopen duties: records the main window, starts the software
// update controller, notices a new build (refreshing our desktop entry and clearing the URL
// cache) and brings the window back when Tovrela is launched again. Closing the last window
// leaves the program running.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(QObject *parent = nullptr);

    // The build this program runs; "0" when none was compiled in.
    static QString runningBuildNumber();
    static QString lastKnownBuildNumberKey() { return QStringLiteral("LastKnownBuildNumber"); }

    static QWindow *currentWindow() { return s_currentWindow; }
    static void setCurrentWindow(QWindow *window) { s_currentWindow = window; }
    std::optional<QRect> originalWindowSize() const { return m_originalWindowSize; }

    void applicationDidFinishLaunching(QWindow *firstWindow);
    // A further launch asked for the window: bring it forward. Always true.
    bool applicationShouldHandleReopen();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }

    // Seams for tests.
    void setCurrentBuildNumber(const QString &build) { m_currentBuild = build; }
    DesktopEntryRegistrar &registrar() { return m_registrar; }
    void setStartsUpdateController(bool starts) { m_startsUpdateController = starts; }

    void checkAndUpdateLastBuildNumber();

private:
    void clearLaunchServicesCache();

    static inline QPointer<QWindow> s_currentWindow;
    std::optional<QRect> m_originalWindowSize;
    QString m_currentBuild;
    DesktopEntryRegistrar m_registrar;
    bool m_launchServicesRefreshed = false;
    bool m_startsUpdateController = true;
};

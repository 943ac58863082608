#include "App/AppDelegate.h"

#include "Features/EdgeToggle/EdgeToggleManager.h"

#include "Services/UpdateController.h"
#include "Utilities/Console.h"
#include "Utilities/URLCache.h"

#include <QGuiApplication>
#include <QSettings>

AppDelegate::AppDelegate(QObject *parent) : QObject(parent), m_currentBuild(runningBuildNumber())
{
    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}

QString AppDelegate::runningBuildNumber()
{
    const QString build = QStringLiteral(TOVRELA_BUILD_NUMBER);
    return build.isEmpty() ? QStringLiteral("0") : build;
}

void AppDelegate::applicationDidFinishLaunching(QWindow *firstWindow)
{
    if (firstWindow) {
        setCurrentWindow(firstWindow);
        m_originalWindowSize = firstWindow->geometry();
    }
    if (m_startsUpdateController)
        UpdateController::shared();
    // The stored choice holds: tabs switched off stay off at the next launch.
    if (EdgeToggleManager::isEnabled())
        EdgeToggleManager::shared().install();
    // Without an installed entry, the user's own one puts Tovrela in the application menu.
    if (m_registrar.ensureUserEntry(QCoreApplication::applicationFilePath()))
        clearLaunchServicesCache();
    checkAndUpdateLastBuildNumber();
}

bool AppDelegate::applicationShouldHandleReopen()
{
    QWindow *window = currentWindow();
    if (!window) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        window = windows.isEmpty() ? nullptr : windows.first();
    }
    if (window) {
        window->show();
        if (window->windowStates().testFlag(Qt::WindowMinimized))
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->raise();
        window->requestActivate();
    }
    return true;
}

void AppDelegate::checkAndUpdateLastBuildNumber()
{
    const QString current = m_currentBuild.isEmpty() ? QStringLiteral("0") : m_currentBuild;
    QSettings settings;
    const QString stored
        = settings.value(lastKnownBuildNumberKey(), QStringLiteral("0")).toString();
    if (current == stored) {
        Console::print(QStringLiteral("ℹ️ Running build ") + current);
        return;
    }
    Console::print(
        QStringLiteral("🆕 New build detected: ") + stored + QStringLiteral(" → ") + current);
    clearLaunchServicesCache();
    URLCache::removeAllCachedResponses();
    Console::print(QStringLiteral("App caches cleared for new build"));
    settings.setValue(lastKnownBuildNumberKey(), current);
}

void AppDelegate::clearLaunchServicesCache()
{
    // Waits for the tool, as a new build's first launch may; any failure is logged inside. Once
    // per launch is enough, whether a new entry or a new build asked for it.
    if (m_launchServicesRefreshed)
        return;
    m_launchServicesRefreshed = true;
    m_registrar.refresh();
}

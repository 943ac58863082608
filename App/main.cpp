#include "App/AppDelegate.h"
#include "App/AppViewModels.h"
#include "App/WindowGeometry.h"
#include "Features/EdgeToggle/EdgeToggleManager.h"
#include "Platform/QuitSignals.h"
#include "Platform/SingleInstanceGuard.h"
#include "Services/GoogleAuthManager.h"
#include "Services/Persistence/StorageStatus.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/Logger.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QSessionManager>
#include <QSettings>
#include <QWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Every line of the program's logging categories reaches the file log as well.
    Logger::installMessageHandler();
    AppPaths::applyApplicationIdentity();
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/" TOVRELA_BUNDLE_ID ".svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral(TOVRELA_BUNDLE_ID));

    // One process owns the data folders, from before anything is read: a second launch hands
    // over to the running instance, which shows its window again, or says why it stops.
    SingleInstanceGuard instance;
    switch (instance.claim()) {
    case SingleInstanceGuard::Claim::primary: break;
    case SingleInstanceGuard::Claim::handedOver: return 0;
    case SingleInstanceGuard::Claim::folderInUse:
        std::fprintf(stderr, "%s\n", qPrintable(instance.folderInUseMessage()));
        return 1;
    }
    // From here on a logout or `kill` quits through the event loop, never in the middle of a
    // save; the event loop runs the quit once it turns.
    QuitSignals quitSignals;
    // A full or read-only folder still holds the user's data: Tovrela starts and shows it, and
    // the window says why changes are not saved.
    for (const DataFolderLock::Problem &problem : instance.folderProblems()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem.message()));
        StorageStatus::shared().reportWriteProblem(problem.folder, problem.message());
    }

    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    AppDelegate delegate;
    // The application's two state objects: the one Google session and the composition root,
    // whose preload starts once the event loop runs.
    GoogleAuthManager::shared();
    AppViewModels appViewModels;

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    // The window opens where the user left it, on a screen that exists now.
    QVariantMap initialProperties {
        {QStringLiteral("appViewModels"), QVariant::fromValue(&appViewModels)}};
    const std::optional<WindowGeometry::Saved> savedGeometry
        = WindowGeometry::load(QSettings(), WindowGeometry::availableScreenAreas());
    if (savedGeometry)
        initialProperties.insert(WindowGeometry::initialProperties(*savedGeometry));
    engine.setInitialProperties(initialProperties);
    engine.load(QUrl(QStringLiteral("qrc:/Tovrela/App/Main.qml")));

    QWindow *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QWindow *>(engine.rootObjects().constFirst());
    if (window) {
        QObject::connect(window, SIGNAL(quitRequested()), &app, SLOT(quit()));
        new WindowGeometry(window, savedGeometry, window);
    }
    QObject::connect(&instance, &SingleInstanceGuard::activationRequested, &delegate,
        [&delegate] { delegate.applicationShouldHandleReopen(); });
    // The sidebars' task lists are the main window's, through the one task store.
    EdgeToggleManager::shared().setTaskStore(appViewModels.taskStore());
    delegate.applicationDidFinishLaunching(window);
    // Once the main content is up, it records the window that now shows it.
    QObject::connect(&appViewModels, &AppViewModels::isLoadingChanged, &app, [&appViewModels] {
        if (appViewModels.isLoading())
            return;
        ClockTimer::singleShot(0.1, &appViewModels, [] {
            const QWindowList windows = QGuiApplication::topLevelWindows();
            if (!windows.isEmpty())
                AppDelegate::setCurrentWindow(windows.constFirst());
        });
    });
    // A change that could not be saved gets one last try on the way out, also when the session
    // ends: a logout's signal quits as File > Quit does, and the session manager asks first.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app,
        [] { StorageStatus::shared().retryNow(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
        [](QSessionManager &) { StorageStatus::shared().retryNow(); });
    return app.exec();
}

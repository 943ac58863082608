#include "App/AppDelegate.h"
#include "App/StartupState.h"
#include "Platform/SingleInstanceGuard.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TovrelaPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();

    // A second launch hands over to the running instance, which shows its window again.
    SingleInstanceGuard instance;
    if (!instance.claim())
        return 0;

    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    AppDelegate delegate;
    StartupState startupState;

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.setInitialProperties(
        {{QStringLiteral("startupState"), QVariant::fromValue(&startupState)}});
    engine.load(QUrl(QStringLiteral("qrc:/Tovrela/App/Main.qml")));

    QWindow *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QWindow *>(engine.rootObjects().constFirst());
    if (window)
        QObject::connect(window, SIGNAL(quitRequested()), &app, SLOT(quit()));
    QObject::connect(&instance, &SingleInstanceGuard::activationRequested, &delegate,
        [&delegate] { delegate.applicationShouldHandleReopen(); });
    delegate.applicationDidFinishLaunching(window);
    // Once the main content is up, it records the window that now shows it.
    QObject::connect(&startupState, &StartupState::isLoadingChanged, &app, [&startupState] {
        if (startupState.isLoading())
            return;
        ClockTimer::singleShot(0.1, &startupState, [] {
            const QWindowList windows = QGuiApplication::topLevelWindows();
            if (!windows.isEmpty())
                AppDelegate::setCurrentWindow(windows.constFirst());
        });
    });

    // Nothing is preloaded yet; the composition root will drive the loading screen.
    startupState.finish();
    return app.exec();
}

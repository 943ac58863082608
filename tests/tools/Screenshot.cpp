// Renders one QML view of the Tovrela module offscreen with fixture data and writes a PNG.
//
//   tovrela-screenshot <ViewName> <output.png> [--size WIDTHxHEIGHT]
//
// Views whose root is a window are grabbed as they are; other views are placed in a window
// of the given size (1200x800 by default).

#include "Utilities/AppPaths.h"
#include "tests/support/QmlWarningGuard.h"
#include "tests/tools/ScreenshotFixtures.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// The fixtures write task lists, tasks and settings; outside an isolated test home they get a
// home of their own for the run, so a user's own files are never touched.
void isolateHome(QTemporaryDir &root)
{
    // The test for an empty root is needed because every string starts with an empty one, and the
    // user's real HOME would then pass as isolated.
    const QByteArray testRoot = qgetenv("TOVRELA_TEST_ROOT");
    if (!testRoot.isEmpty() && qgetenv("HOME").startsWith(testRoot))
        return;
    const QString home = root.path() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(home + QStringLiteral("/.config"));
    // These must be set before the application object, settings or standard paths are first used,
    // since later readers take the folders from them.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/.local/state")));
    // Qt looks up the Documents folder in this file on Linux, under XDG_CONFIG_HOME. The text
    // $HOME is written as it is and resolved by the reader.
    QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
}

} // namespace

int main(int argc, char *argv[])
{
    // Declared first so that it is destroyed last: the folder must outlive everything in main that
    // may still write to it.
    QTemporaryDir isolatedRoot;
    isolateHome(isolatedRoot);
    // Qt reads the platform when the application object is built. A value the caller has set is
    // kept, so a view can also be shown on a real display.
    qputenv("QT_QPA_PLATFORM",
        qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The renderer has to be chosen before the first window starts its scene graph. The software
    // one needs no GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("view"), QStringLiteral("QML type name"));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("PNG file"));
    QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size"),
        QStringLiteral("WIDTHxHEIGHT"), QStringLiteral("1200x800"));
    parser.addOption(sizeOption);
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // showHelp ends the process, so both arguments exist below.
    if (args.size() != 2) {
        parser.showHelp(2);
    }
    const QString viewName = args[0];
    const QString output = args[1];
    const QStringList size = parser.value(sizeOption).split(u'x');
    // A missing, unreadable or non-positive part falls back by itself: "900" gives 900x800 and
    // "x600" gives 1200x600.
    const int width = size.value(0).toInt() > 0 ? size.value(0).toInt() : 1200;
    const int height = size.value(1).toInt() > 0 ? size.value(1).toInt() : 800;

    // Checked before any fixture is written or any QML is loaded. The name is compared with its
    // "#" variant included.
    if (!ScreenshotFixtures::knownViews().contains(viewName)) {
        std::fprintf(stderr, "No fixtures for view %s\nKnown views: %s\n", qPrintable(viewName),
            qPrintable(ScreenshotFixtures::knownViews().join(QStringLiteral(", "))));
        return 2;
    }

    // Set up ahead of the engine, so that it is in place when the first QML loads.
    QmlWarningGuard warnings;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Declared before the component and the view, so the view is destroyed while the view models
    // that belong to the fixtures still exist.
    ScreenshotFixtures fixtures;
    const QVariantMap properties = fixtures.prepare(viewName, engine);

    // Only the part before "#" is a QML type: "TaskListsView#nested" creates a TaskListsView, and
    // the fixtures handle the rest.
    const QString typeName = viewName.section(u'#', 0, 0);
    QQmlComponent component(&engine);
    component.setData(
        QStringLiteral("import QtQuick\nimport Tovrela\n%1 {}\n").arg(typeName).toUtf8(),
        QUrl(QStringLiteral("qrc:/screenshot/%1.qml").arg(typeName)));
    // Qt crashes creating from a component that failed to load, so ask first.
    if (!component.isReady()) {
        std::fprintf(stderr, "Unknown view %s (%s)\nKnown views: %s\n", qPrintable(viewName),
            qPrintable(component.errorString().trimmed()),
            qPrintable(ScreenshotFixtures::knownViews().join(QStringLiteral(", "))));
        return 2;
    }
    // The properties are given during creation, so required ones are filled and the first bindings
    // already see the fixtures.
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    if (!object) {
        std::fprintf(stderr, "Could not create %s: %s\n", qPrintable(viewName),
            qPrintable(component.errorString()));
        return 1;
    }

    QQuickWindow *window = qobject_cast<QQuickWindow *>(object.get());
    std::unique_ptr<QQuickWindow> host;
    if (!window) {
        auto *item = qobject_cast<QQuickItem *>(object.get());
        if (!item) {
            std::fprintf(stderr, "%s is neither a window nor an item\n", qPrintable(viewName));
            return 1;
        }
        host = std::make_unique<QQuickWindow>();
        host->setColor(QColor(QStringLiteral("#1E1E1E")));
        // This sets the visual parent only. The item still belongs to object, and host, declared
        // later, is destroyed before it.
        item->setParentItem(host->contentItem());
        item->setSize(QSizeF(width, height));
        window = host.get();
    }
    window->resize(width, height);
    window->show();

    // Both timers count from about the same moment, so a view's settle time has to be longer than
    // these 200 ms plus any delay arrange adds.
    QTimer::singleShot(200, &app, [&] { fixtures.arrange(viewName, object.get()); });
    // Let bindings, loaders and a first animation frame settle before grabbing.
    QTimer::singleShot(fixtures.settleMilliseconds(viewName), &app, &QCoreApplication::quit);
    app.exec();

    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(output)) {
        std::fprintf(stderr, "Could not write %s\n", qPrintable(output));
        return 1;
    }
    for (const QString &message : warnings.messages())
        std::fprintf(stderr, "QML warning: %s\n", qPrintable(message));
    std::printf("Wrote %s (%dx%d)\n", qPrintable(output), image.width(), image.height());
    // The picture is written even when QML warned, but the exit code 3 still tells a script. 1
    // stands for a failed creation or save, 2 for bad arguments or an unknown view.
    return warnings.hasMessages() ? 3 : 0;
}

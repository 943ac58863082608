/*
 * Builds the edge tab, sidebar and settings windows from QML files in the program's resources.
 * Tabs and sidebars follow one path: createWindow instantiates the file with its C++ object as an
 * initial property, placeOn moves the window to its display, and a WindowPanelSurface wraps it for
 * the caller. The settings window gets no surface and looks after its own lifetime. All windows
 * share one engine, made on first use and destroyed with the factory.
 */
#include "Features/EdgeToggle/QmlEdgePanelFactory.h"

#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/EdgeToggle/EdgeTabWindow.h"
#include "Features/EdgeToggle/SidebarSettings.h"
#include "Features/EdgeToggle/SidebarWindow.h"
#include "Platform/GuiScreenProvider.h"
#include "Platform/WindowPanelSurface.h"
#include "Services/GoogleAuthManager.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>
#include <QWindow>

QmlEdgePanelFactory::QmlEdgePanelFactory() = default;

QmlEdgePanelFactory::~QmlEdgePanelFactory() = default;

QQmlEngine &QmlEdgePanelFactory::engine()
{
    if (!m_engine) {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }
    return *m_engine;
}

QWindow *QmlEdgePanelFactory::createWindow(const QString &file, const QVariantMap &properties)
{
    QQmlComponent component(&engine(), QUrl(QStringLiteral("qrc:/Tovrela/Features/EdgeToggle/") + file));
    // Initial properties are set before the bindings are first evaluated, so the QML can use "tab"
    // or "sidebar" from the start.
    QObject *object = component.createWithInitialProperties(properties);
    auto *window = qobject_cast<QWindow *>(object);
    // The cast also gives null when the file loads but its root is not a window; that object is
    // deleted here, and deleting null does nothing.
    if (!window) {
        qWarning("Edge panel %s could not be made: %s", qPrintable(file),
            qPrintable(component.errorString()));
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    return window;
}

namespace {

void placeOn(QWindow *window, const DisplayInfo &display)
{
    // The display may have gone by now; the window then stays on the screen Qt gave it.
    if (QScreen *screen = GuiScreenProvider::screenForId(display.id))
        window->setScreen(screen);
}

} // namespace

std::unique_ptr<PanelSurface> QmlEdgePanelFactory::createTabSurface(
    EdgeTabWindow *tab, const DisplayInfo &display)
{
    QWindow *window = createWindow(QStringLiteral("EdgeTabPanel.qml"),
        {{QStringLiteral("tab"), QVariant::fromValue(tab)}});
    if (!window)
        return nullptr;
    placeOn(window, display);
    return std::make_unique<WindowPanelSurface>(
        window, WindowPanelSurface::Focus::never, SidebarSettings::showOnAllWorkspaces());
}

std::unique_ptr<PanelSurface> QmlEdgePanelFactory::createSidebarSurface(
    SidebarWindow *sidebar, const DisplayInfo &display)
{
    // Each panel has a calendar model of its own: loading or syncing in one display's sidebar
    // leaves the others and the main window alone.
    auto *calendar = new CalendarViewModel(&GoogleAuthManager::shared());
    calendar->setTaskStore(sidebar->taskStore());
    // The model is attached before the window is made, so bindings that reach it through the
    // sidebar find it at creation.
    sidebar->setCalendarViewModel(calendar);
    QWindow *window = createWindow(QStringLiteral("SidebarPanel.qml"),
        {{QStringLiteral("sidebar"), QVariant::fromValue(sidebar)}});
    if (!window)
        return nullptr;
    placeOn(window, display);
    return std::make_unique<WindowPanelSurface>(window, WindowPanelSurface::Focus::whenAsked,
        SidebarSettings::showOnAllWorkspaces());
}

void QmlEdgePanelFactory::openSettingsWindow()
{
    QWindow *window = createWindow(QStringLiteral("EdgeToggleSettingsWindow.qml"), {});
    if (!window)
        return;
    // Nobody keeps the window: it frees itself once the user closes it.
    QObject::connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
        // deleteLater waits for the event loop, because the window is still emitting this signal.
        if (!visible)
            window->deleteLater();
    });
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->setPosition(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->show();
    window->raise();
    window->requestActivate();
}

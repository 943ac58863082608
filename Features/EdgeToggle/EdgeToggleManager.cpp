/*
 * Keeps a tab and, once opened, a sidebar for each display, keyed by display id, and turns tab
 * clicks and a keyboard shortcut into sidebars shown or hidden. Both inputs end in handleTabTap,
 * which decides from the display's recorded state, and callbacks from the sidebar write that state
 * back through setState. Tabs are made on install or when a display appears; a sidebar is made at
 * its first opening and then reused. The stored enabled setting decides whether reinstalling or a
 * screen change may create tabs.
 */
#include "Features/EdgeToggle/EdgeToggleManager.h"

#include "Features/EdgeToggle/EdgeTabWindow.h"
#include "Features/EdgeToggle/QmlEdgePanelFactory.h"
#include "Features/EdgeToggle/SidebarSettings.h"
#include "Features/EdgeToggle/SidebarWindow.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskStore.h"
#include "Platform/GuiScreenProvider.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

// Keeps alive the screen provider and factory that the shared manager makes for itself. A manager
// that is handed them from outside does not own them.
struct EdgeToggleManager::Owned
{
    std::unique_ptr<ScreenProvider> screens;
    std::unique_ptr<EdgePanelFactory> factory;
};

EdgeToggleManager &EdgeToggleManager::shared()
{
    // Held by pointer, so no destructor runs during static destruction, when the application
    // object may already be gone.
    static EdgeToggleManager *instance = [] {
        auto owned = std::make_unique<Owned>();
        owned->screens = std::make_unique<GuiScreenProvider>();
        owned->factory = std::make_unique<QmlEdgePanelFactory>();
        return new EdgeToggleManager(std::move(owned));
    }();
    return *instance;
}

EdgeToggleManager *EdgeToggleManager::create(QQmlEngine *, QJSEngine *)
{
    EdgeToggleManager *manager = &shared();
    // Without this the QML engine could delete the shared manager along with itself while C++ code
    // still uses it.
    QJSEngine::setObjectOwnership(manager, QJSEngine::CppOwnership);
    return manager;
}

EdgeToggleManager::EdgeToggleManager(std::unique_ptr<Owned> owned)
    : EdgeToggleManager(owned->screens.get(), owned->factory.get())
{
    // The raw pointers passed to the other constructor stay valid, since moving the unique_ptr
    // does not move the objects it holds.
    m_owned = std::move(owned);
}

EdgeToggleManager::EdgeToggleManager(ScreenProvider *screens, EdgePanelFactory *factory,
    PanelAnimationDurations durations, QObject *parent)
    : QObject(parent), m_screens(screens), m_factory(factory), m_durations(durations)
{
    if (m_screens) {
        connect(m_screens, &ScreenProvider::displaysChanged, this,
            &EdgeToggleManager::handleScreenChange);
        connect(m_screens, &ScreenProvider::workspaceChanged, this,
            &EdgeToggleManager::handleWorkspaceChange);
    }
    // "Show on all workspaces" applies to the panels that exist as soon as it is stored.
    connect(&SidebarSettings::shared(), &SidebarSettings::valuesChanged, this, [this] {
        const bool all = SidebarSettings::showOnAllWorkspaces();
        for (EdgeTabWindow *tab : std::as_const(m_tabs)) {
            if (tab->surface())
                tab->surface()->setOnAllWorkspaces(all);
        }
        for (SidebarWindow *sidebar : std::as_const(m_sidebars)) {
            if (sidebar->surface())
                sidebar->surface()->setOnAllWorkspaces(all);
        }
    });
    setupKeyboardShortcut();
}

EdgeToggleManager::~EdgeToggleManager()
{
    removeKeyboardShortcut();
    // Deleted directly, because an event loop may no longer be running to carry out a deleteLater.
    for (EdgeTabWindow *tab : std::as_const(m_tabs))
        delete tab;
    for (SidebarWindow *sidebar : std::as_const(m_sidebars))
        delete sidebar;
}

bool EdgeToggleManager::isEnabled()
{
    return SidebarSettings::edgeToggleEnabled();
}

std::optional<DisplayInfo> EdgeToggleManager::displayById(const QString &id) const
{
    if (!m_screens)
        return std::nullopt;
    for (const DisplayInfo &display : m_screens->displays()) {
        if (display.id == id)
            return display;
    }
    return std::nullopt;
}

// Reduces the states of all displays to one: expanded wins over compact, and compact over hidden.
// One compact and one expanded sidebar give expanded; an empty map gives hidden.
EdgeToggleManager::SidebarState EdgeToggleManager::currentState() const
{
    SidebarState result = SidebarState::hidden;
    for (SidebarState state : m_states) {
        if (state == SidebarState::expanded)
            return state;
        if (state == SidebarState::compact)
            result = state;
    }
    return result;
}

EdgeToggleManager::SidebarState EdgeToggleManager::state(const QString &displayId) const
{
    return m_states.value(displayId, SidebarState::hidden);
}

void EdgeToggleManager::setState(const QString &displayId, SidebarState state)
{
    const SidebarState before = currentState();
    const SidebarState old = this->state(displayId);
    // Hidden is recorded by absence, so an empty map means that no sidebar is shown; uninstall
    // relies on this.
    if (state == SidebarState::hidden)
        m_states.remove(displayId);
    else
        m_states.insert(displayId, state);
    if (old != state || before != currentState())
        Q_EMIT stateChanged();
}

void EdgeToggleManager::installTab(const DisplayInfo &display)
{
    const QString displayId = display.id;
    // A closed tab lives on until its deferred deletion, so its callback checks that the manager
    // still exists. The id is captured by value because the display reference ends with this call.
    QPointer<EdgeToggleManager> self(this);
    auto *tab = new EdgeTabWindow(display, SidebarSettings::tabHeight(), collapsedTabWidth,
        expandedTabWidth, SidebarSettings::edgePosition(),
        [self, displayId] {
            if (self)
                self->handleTabTap(displayId);
        },
        m_durations);
    QPointer<ScreenProvider> screens = m_screens;
    // Without a provider the pointer is reported far away from any real frame, so a wide tab can
    // still narrow.
    tab->setPointerLocator([screens] { return screens ? screens->pointerPosition() : QPointF(-1e9, -1e9); });
    if (m_factory)
        tab->setSurface(m_factory->createTabSurface(tab, display));
    m_tabs.insert(displayId, tab);
    tab->orderFront();
}

void EdgeToggleManager::install()
{
    const bool before = isInstalled();
    if (m_screens) {
        for (const DisplayInfo &display : m_screens->displays()) {
            // Makes repeated installs harmless: a display that has a tab keeps it.
            if (!m_tabs.contains(display.id))
                installTab(display);
        }
    }
    // Must come before the shortcut is set up, which reads this setting and would otherwise leave
    // the shortcut off.
    SidebarSettings::shared().setEdgeToggleEnabled(true);
    setupKeyboardShortcut();
    m_wasInstalled = true;
    if (before != isInstalled())
        Q_EMIT isInstalledChanged();
}

void EdgeToggleManager::closeTabs()
{
    // The map is emptied first, so code that runs while the tabs close finds none of them.
    // Deferred deletion lets a click handler still running inside a tab finish.
    const auto tabs = std::exchange(m_tabs, {});
    for (EdgeTabWindow *tab : tabs) {
        tab->close();
        tab->deleteLater();
    }
}

void EdgeToggleManager::uninstall()
{
    const bool before = isInstalled();
    closeTabs();
    const auto sidebars = std::exchange(m_sidebars, {});
    // Deleted later: an uninstall may come from a control inside one of these windows.
    for (SidebarWindow *sidebar : sidebars) {
        sidebar->close();
        sidebar->deleteLater();
    }
    // One signal covers all displays, and none is sent if no sidebar was shown.
    const bool wasShown = !m_states.isEmpty();
    m_states.clear();
    if (wasShown)
        Q_EMIT stateChanged();
    removeKeyboardShortcut();
    SidebarSettings::shared().setEdgeToggleEnabled(false);
    m_wasInstalled = false;
    if (before != isInstalled())
        Q_EMIT isInstalledChanged();
}

void EdgeToggleManager::reinstall()
{
    // Needed because install() turns the setting on, so a disabled toggle would become enabled
    // here.
    if (!isEnabled())
        return;
    // The sidebars stay: what the user set up in one (its switches, the list it shows) lives
    // in its panel. They follow the tabs to the stored edge.
    closeTabs();
    const QString edge = SidebarSettings::edgePosition();
    for (SidebarWindow *sidebar : std::as_const(m_sidebars))
        sidebar->setEdge(edge);
    install();
}

void EdgeToggleManager::showSettings()
{
    if (m_factory)
        m_factory->openSettingsWindow();
}

// Toggles one display's sidebar: hidden opens it compact, while compact and expanded both dismiss
// it. The display is looked up afresh by id, so a tap for one that has gone opens nothing.
void EdgeToggleManager::handleTabTap(const QString &displayId)
{
    m_activeScreen = displayId;
    SidebarWindow *sidebar = m_sidebars.value(displayId);
    if (state(displayId) == SidebarState::hidden) {
        const std::optional<DisplayInfo> display = displayById(displayId);
        if (display)
            showCompactSidebar(*display);
        return;
    }
    if (sidebar) {
        sidebar->dismiss(true);
        // Recorded at once, without relying on the sidebar's own callback; if that reports hidden
        // too, setState finds no change and emits nothing.
        setState(displayId, SidebarState::hidden);
    }
}

void EdgeToggleManager::showCompactSidebar(const DisplayInfo &display)
{
    SidebarWindow *sidebar = m_sidebars.value(display.id);
    if (!sidebar) {
        sidebar = createSidebarWindow(display);
        m_sidebars.insert(display.id, sidebar);
    }
    sidebar->show(true);
    setState(display.id, SidebarState::compact);
}

SidebarWindow *EdgeToggleManager::createSidebarWindow(const DisplayInfo &display)
{
    const QString displayId = display.id;
    QPointer<EdgeToggleManager> self(this);
    auto *sidebar = new SidebarWindow(display, SidebarSettings::edgePosition(),
        SidebarWindow::Mode::compact,
        [self, displayId](SidebarWindow::Mode mode) {
            if (self)
                self->setState(displayId,
                    mode == SidebarWindow::Mode::expanded ? SidebarState::expanded
                                                          : SidebarState::compact);
        },
        [self, displayId] {
            if (self)
                self->setState(displayId, SidebarState::hidden);
        },
        m_durations);
    // Set before the surface is made, so the factory receives a sidebar that already has its task
    // store.
    sidebar->setTaskStore(m_taskStore);
    if (m_factory)
        sidebar->setSurface(m_factory->createSidebarSurface(sidebar, display));
    return sidebar;
}

void EdgeToggleManager::closeDisplay(const QString &displayId)
{
    // take() removes the entry before closing the window, so nothing can find it in the map any
    // more. A display without a tab or sidebar simply skips that part.
    if (EdgeTabWindow *tab = m_tabs.take(displayId)) {
        tab->close();
        tab->deleteLater();
    }
    if (SidebarWindow *sidebar = m_sidebars.take(displayId)) {
        sidebar->close();
        sidebar->deleteLater();
    }
    setState(displayId, SidebarState::hidden);
}

void EdgeToggleManager::handleScreenChange()
{
    if (!m_screens)
        return;
    const QList<DisplayInfo> now = m_screens->displays();
    QHash<QString, DisplayInfo> current;
    for (const DisplayInfo &display : now)
        current.insert(display.id, display);

    // A copy of the keys, so closeDisplay can change the maps during the loop. A display with both
    // a tab and a sidebar is listed twice; the second call finds nothing to close and emits
    // nothing.
    const QStringList known = m_tabs.keys() + m_sidebars.keys();
    for (const QString &id : known) {
        if (!current.contains(id))
            closeDisplay(id);
    }
    // A display that stays may have moved or changed size: its tab and panel follow it.
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        if (EdgeTabWindow *tab = m_tabs.value(it.key()))
            tab->setDisplayFrame(it->frame);
        if (SidebarWindow *sidebar = m_sidebars.value(it.key()))
            sidebar->setDisplayFrame(it->frame);
    }
    // Closing and moving windows above happens even when the toggle is disabled; only making new
    // tabs depends on the setting.
    if (!isEnabled())
        return;
    const bool before = isInstalled();
    for (const DisplayInfo &display : now) {
        if (!m_tabs.contains(display.id))
            installTab(display);
    }
    if (before != isInstalled())
        Q_EMIT isInstalledChanged();
}

void EdgeToggleManager::handleWorkspaceChange()
{
    // Tabs are raised first and sidebars after them, so that an open sidebar is not left beneath
    // its tab.
    for (EdgeTabWindow *tab : std::as_const(m_tabs))
        tab->orderFront();
    for (SidebarWindow *sidebar : std::as_const(m_sidebars))
        sidebar->bringForwardIfShown();
}

void EdgeToggleManager::setupKeyboardShortcut()
{
    // Starting from a removal lets this be called repeatedly: each call takes up the stored
    // shortcut, or leaves it off when the toggle is disabled.
    removeKeyboardShortcut();
    if (!isEnabled())
        return;
    m_shortcut = KeyboardShortcut::parse(SidebarSettings::keyboardShortcut());
    m_shortcutActive = true;
    // A filter on the application object sees the events of all its objects on the main thread,
    // but not keys pressed in other programs.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

void EdgeToggleManager::removeKeyboardShortcut()
{
    if (!m_shortcutActive)
        return;
    m_shortcutActive = false;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool EdgeToggleManager::handleKeyPress(Qt::KeyboardModifiers modifiers, int key)
{
    if (!m_shortcutActive || !m_shortcut.matches(modifiers, KeyboardShortcut::keyText(key)))
        return false;
    QPointer<EdgeToggleManager> self(this);
    // Deferred to the event loop, so that no window is opened or dismissed while the key event is
    // still being delivered. The press counts as handled straight away.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->toggleSidebarUnderPointer();
    });
    return true;
}

bool EdgeToggleManager::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses reach a window first and then its focus item; only the window's copy counts,
    // and a match is swallowed there, before any item sees it.
    if (event->type() == QEvent::KeyPress && qobject_cast<QWindow *>(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat is excluded because holding the keys down would keep opening and closing the
        // sidebar.
        if (!key->isAutoRepeat() && handleKeyPress(key->modifiers(), key->key()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void EdgeToggleManager::toggleSidebarUnderPointer()
{
    if (!m_screens)
        return;
    const QList<DisplayInfo> displays = m_screens->displays();
    const QPointF pointer = m_screens->pointerPosition();
    for (const DisplayInfo &display : displays) {
        const QRectF &f = display.frame;
        // The right and bottom borders are excluded so that adjoining displays do not both match:
        // with frames from 0 to 1920 and 1920 to 3840, a pointer at x 1920 belongs only to the
        // second. QRectF::contains would accept it in both.
        if (pointer.x() >= f.left() && pointer.x() < f.right() && pointer.y() >= f.top()
            && pointer.y() < f.bottom()) {
            handleTabTap(display.id);
            return;
        }
    }
    // A pointer outside every frame, as in a gap between displays, falls back to the main display,
    // then to the first one listed; with no display nothing happens.
    if (const std::optional<DisplayInfo> main = m_screens->mainDisplay()) {
        handleTabTap(main->id);
        return;
    }
    if (!displays.isEmpty())
        handleTabTap(displays.constFirst().id);
}

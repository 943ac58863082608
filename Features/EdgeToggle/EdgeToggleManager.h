#pragma once

#include "Features/EdgeToggle/EdgePanelFactory.h"
#include "Features/EdgeToggle/KeyboardShortcut.h"
#include "Features/EdgeToggle/PanelAnimationDurations.h"
#include "Platform/DisplayInfo.h"
#include "Platform/ScreenProvider.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class EdgeTabWindow;
class QJSEngine;
class QQmlEngine;
class SidebarWindow;
class TaskStore;

// Owns the edge tabs and the floating sidebar panels: one tab on the chosen edge of every
// display, one sidebar panel per display made on first use. A click on a tab, or the keyboard
// shortcut (on the display under the pointer), shows that display's sidebar or hides it.
// Displays coming, going or changing their frame are followed; a workspace switch brings the
// tabs and the panels on screen forward.
//
// The sidebar's state is kept per display, so the panels of two displays never answer for each
// other. The four tab settings are read from the store each time they are needed.
class EdgeToggleManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isInstalled READ isInstalled NOTIFY isInstalledChanged)
    Q_PROPERTY(SidebarState currentState READ currentState NOTIFY stateChanged)

public:
    enum class SidebarState { hidden, compact, expanded };
    Q_ENUM(SidebarState)

    static constexpr double collapsedTabWidth = 10;
    static constexpr double expandedTabWidth = 24;

    // The program's manager: the application's displays, panels built from QML.
    static EdgeToggleManager &shared();
    static EdgeToggleManager *create(QQmlEngine *, QJSEngine *);

    // A manager over the given displays and panel factory (tests); it owns neither.
    EdgeToggleManager(ScreenProvider *screens, EdgePanelFactory *factory,
        PanelAnimationDurations durations = {}, QObject *parent = nullptr);
    ~EdgeToggleManager() override;

    // The program's task store, which every sidebar's task lists bind to.
    void setTaskStore(TaskStore *store) { m_taskStore = store; }

    // The stored "edgeToggleEnabled", true when absent.
    static bool isEnabled();

    // A tab on every display that has none; stores true; rebuilds the shortcut from its stored
    // text.
    Q_INVOKABLE void install();
    // Closes and forgets every tab and panel, removes the shortcut and stores false.
    Q_INVOKABLE void uninstall();
    // The settings section's and window's reinstall: when the tabs are switched on, the tabs
    // are made anew at the stored edge and height, and the sidebars move to that edge.
    Q_INVOKABLE void reinstall();
    Q_INVOKABLE void showSettings();
    // The shortcut's action: a tab click on the display under the pointer.
    Q_INVOKABLE void toggleSidebarUnderPointer();

    bool isInstalled() const { return !m_tabs.isEmpty() || m_shortcutActive; }
    // Compact while any display shows its sidebar.
    SidebarState currentState() const;
    SidebarState state(const QString &displayId) const;
    std::optional<QString> activeScreen() const { return m_activeScreen; }

    EdgeTabWindow *tab(const QString &displayId) const { return m_tabs.value(displayId); }
    SidebarWindow *sidebar(const QString &displayId) const { return m_sidebars.value(displayId); }
    QStringList tabDisplayIds() const { return m_tabs.keys(); }
    int sidebarCount() const { return int(m_sidebars.size()); }
    bool hasShortcutMonitor() const { return m_shortcutActive; }
    KeyboardShortcut shortcut() const { return m_shortcut; }

    void handleTabTap(const QString &displayId);
    void handleScreenChange();
    void handleWorkspaceChange();
    // Whether a key press is the shortcut; a match starts the toggle on the next turn of the
    // event loop.
    bool handleKeyPress(Qt::KeyboardModifiers modifiers, int key);

Q_SIGNALS:
    void isInstalledChanged();
    void stateChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Owned;
    explicit EdgeToggleManager(std::unique_ptr<Owned> owned);

    void installTab(const DisplayInfo &display);
    // Closes and forgets every tab; deleted later, as a click in one may have asked for it.
    void closeTabs();
    void showCompactSidebar(const DisplayInfo &display);
    SidebarWindow *createSidebarWindow(const DisplayInfo &display);
    void setupKeyboardShortcut();
    void removeKeyboardShortcut();
    void setState(const QString &displayId, SidebarState state);
    void closeDisplay(const QString &displayId);
    std::optional<DisplayInfo> displayById(const QString &id) const;

    std::unique_ptr<Owned> m_owned;
    QPointer<ScreenProvider> m_screens;
    EdgePanelFactory *m_factory = nullptr;
    PanelAnimationDurations m_durations;
    // The composition root's store, alive as long as the program.
    TaskStore *m_taskStore = nullptr;
    QHash<QString, EdgeTabWindow *> m_tabs;
    QHash<QString, SidebarWindow *> m_sidebars;
    QHash<QString, SidebarState> m_states;
    std::optional<QString> m_activeScreen;
    KeyboardShortcut m_shortcut;
    bool m_shortcutActive = false;
    bool m_wasInstalled = false;
};

import QtQuick
import QtQuick.Controls
import Tovrela

// The menu commands: Undo and Redo of the app-wide stack, the edge-tab items and the sidebar
// toggle (Ctrl stands for Command, Alt for Option). Closing the window leaves the program
// running, so "Quit Tovrela" is the way to end it.
//
// The bar keeps its one piece of state itself, which menu is open: a click on a title opens
// its menu, or closes it when it is the open one; while a menu is open, pointing at another
// title or pressing Left or Right opens that one instead. However a menu closes (Escape, one of
// its actions, a click elsewhere), the bar is back at rest with no title highlighted, so the
// next click on any title, the pointer still on it or not, opens its menu.
Rectangle {
    id: bar

    required property MenuCommands commands
    // The index of the open menu, -1 while every menu is closed.
    readonly property int currentIndex: openIndex
    readonly property list<Menu> menus: [fileMenu, editMenu, viewMenu, windowMenu]
    readonly property int count: menus.length

    property int openIndex: -1
    // Where the keyboard focus was before a menu opened; it goes back there when the menus close.
    property Item focusBeforeMenus: null

    signal toggleSidebarRequested()
    signal quitRequested()

    function menuAt(index) {
        return index >= 0 && index < menus.length ? menus[index] : null
    }

    function itemAt(index) {
        return titles.itemAt(index)
    }

    function openMenu(index) {
        const menu = menuAt(index)
        const title = itemAt(index)
        if (!menu || !title || index === openIndex)
            return
        if (openIndex === -1)
            focusBeforeMenus = Window.window ? Window.window.activeFocusItem : null
        const previous = menuAt(openIndex)
        openIndex = index
        if (previous)
            previous.close()
        // The title is the menu's parent, so a press on it is no press outside the menu: the
        // click that follows decides, and closes the open menu.
        menu.parent = title
        menu.x = 0
        menu.y = title.height
        menu.open()
    }

    function toggleMenu(index) {
        if (index === openIndex)
            menuAt(index).close()
        else
            openMenu(index)
    }

    function openNeighbour(step) {
        if (openIndex !== -1)
            openMenu((openIndex + step + count) % count)
    }

    // The bar is at rest as soon as the open menu starts to hide, so a click during its exit
    // fade already opens it again.
    function menuHiding(menu) {
        if (menuAt(openIndex) === menu)
            openIndex = -1
    }

    function menuClosed() {
        if (openIndex !== -1)
            return
        const window = Window.window
        // A closed popup hands the focus to the window itself; the control the user was on
        // takes it back, unless the chosen action moved it on.
        if (window && focusBeforeMenus && focusBeforeMenus.visible
                && (window.activeFocusItem === null || window.activeFocusItem === window.contentItem))
            focusBeforeMenus.forceActiveFocus()
        focusBeforeMenus = null
    }

    implicitWidth: titleRow.implicitWidth
    implicitHeight: titleRow.implicitHeight
    color: Theme.toolbarBackground

    // Ctrl+Y redoes too, without a second Redo item in the menu.
    Shortcut {
        objectName: "redoSecondShortcut"
        sequence: "Ctrl+Y"
        enabled: bar.commands.canRedo
        onActivated: bar.commands.redo()
    }

    Row {
        id: titleRow

        Repeater {
            id: titles

            model: bar.menus

            delegate: MenuBarItem {
                required property Menu modelData
                required property int index

                objectName: "menuTitle_" + modelData.title.replace("&", "")
                menu: modelData
                text: modelData.title
                highlighted: bar.openIndex === index
                focusPolicy: Qt.NoFocus
                // The bar follows the pointer from title to title whatever the style's hover look.
                hoverEnabled: true
                onClicked: bar.toggleMenu(index)
                onHoveredChanged: {
                    if (hovered && bar.openIndex !== -1)
                        bar.openMenu(index)
                }
            }
        }
    }

    AppMenu {
        id: fileMenu

        title: "&File"
        onAboutToHide: bar.menuHiding(fileMenu)
        onClosed: bar.menuClosed()
        onNeighbourRequested: (step) => bar.openNeighbour(step)

        Action {
            objectName: "quitAction"
            text: "&Quit Tovrela"
            shortcut: "Ctrl+Q"
            onTriggered: bar.quitRequested()
        }
    }

    AppMenu {
        id: editMenu

        title: "&Edit"
        onAboutToHide: bar.menuHiding(editMenu)
        onClosed: bar.menuClosed()
        onNeighbourRequested: (step) => bar.openNeighbour(step)

        Action {
            objectName: "undoAction"
            text: bar.commands.undoTitle
            enabled: bar.commands.canUndo
            shortcut: "Ctrl+Z"
            onTriggered: bar.commands.undo()
        }
        Action {
            objectName: "redoAction"
            text: bar.commands.redoTitle
            enabled: bar.commands.canRedo
            shortcut: "Ctrl+Shift+Z"
            onTriggered: bar.commands.redo()
        }
    }

    AppMenu {
        id: viewMenu

        title: "&View"
        onAboutToHide: bar.menuHiding(viewMenu)
        onClosed: bar.menuClosed()
        onNeighbourRequested: (step) => bar.openNeighbour(step)

        Action {
            objectName: "toggleSidebarAction"
            text: "Toggle Sidebar"
            shortcut: "Ctrl+S"
            onTriggered: bar.toggleSidebarRequested()
        }
    }

    AppMenu {
        id: windowMenu

        title: "&Window"
        onAboutToHide: bar.menuHiding(windowMenu)
        onClosed: bar.menuClosed()
        onNeighbourRequested: (step) => bar.openNeighbour(step)

        MenuSeparator {}
        Action {
            objectName: "showEdgeToggleAction"
            text: "Show Edge Toggle"
            checkable: true
            checked: bar.commands.edgeToggleEnabled
            shortcut: "Ctrl+Shift+E"
            onTriggered: bar.commands.edgeToggleEnabled = checked
        }
        Action {
            objectName: "edgeToggleSettingsAction"
            text: "Edge Toggle Settings..."
            enabled: bar.commands.edgeToggleSettingsAvailable
            shortcut: "Ctrl+Alt+E"
            onTriggered: bar.commands.showEdgeToggleSettings()
        }
    }
}

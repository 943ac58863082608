import QtQuick
import QtQuick.Controls
import Tovrela

// The menu commands: Undo and Redo of the app-wide stack, the edge-tab items and the sidebar
// toggle (Ctrl stands for Command, Alt for Option). Closing the window leaves the program
// running, so "Quit Tovrela" is the way to end it.
MenuBar {
    id: menuBar

    required property MenuCommands commands

    signal toggleSidebarRequested()
    signal quitRequested()

    // Ctrl+Y redoes too, without a second Redo item in the menu.
    Shortcut {
        objectName: "redoSecondShortcut"
        sequence: "Ctrl+Y"
        enabled: menuBar.commands.canRedo
        onActivated: menuBar.commands.redo()
    }

    // A menu closed by Escape, by its action or by a shortcut leaves no title highlighted, so
    // the next click opens a menu again instead of only clearing the highlight.
    function releaseHighlight() {
        currentIndex = -1
        for (let i = 0; i < count; ++i) {
            const title = itemAt(i)
            if (title && !(title.menu && title.menu.visible))
                title.highlighted = false
        }
        focus = false
    }

    AppMenu {
        onClosed: menuBar.releaseHighlight()
        title: "&File"

        Action {
            objectName: "quitAction"
            text: "&Quit Tovrela"
            shortcut: "Ctrl+Q"
            onTriggered: menuBar.quitRequested()
        }
    }

    AppMenu {
        onClosed: menuBar.releaseHighlight()
        title: "&Edit"

        Action {
            objectName: "undoAction"
            text: menuBar.commands.undoTitle
            enabled: menuBar.commands.canUndo
            shortcut: "Ctrl+Z"
            onTriggered: menuBar.commands.undo()
        }
        Action {
            objectName: "redoAction"
            text: menuBar.commands.redoTitle
            enabled: menuBar.commands.canRedo
            shortcut: "Ctrl+Shift+Z"
            onTriggered: menuBar.commands.redo()
        }
    }

    AppMenu {
        onClosed: menuBar.releaseHighlight()
        title: "&View"

        Action {
            objectName: "toggleSidebarAction"
            text: "Toggle Sidebar"
            shortcut: "Ctrl+S"
            onTriggered: menuBar.toggleSidebarRequested()
        }
    }

    AppMenu {
        onClosed: menuBar.releaseHighlight()
        title: "&Window"

        MenuSeparator {}
        Action {
            objectName: "showEdgeToggleAction"
            text: "Show Edge Toggle"
            checkable: true
            checked: menuBar.commands.edgeToggleEnabled
            shortcut: "Ctrl+Shift+E"
            onTriggered: menuBar.commands.edgeToggleEnabled = checked
        }
        Action {
            objectName: "edgeToggleSettingsAction"
            text: "Edge Toggle Settings..."
            enabled: menuBar.commands.edgeToggleSettingsAvailable
            shortcut: "Ctrl+Alt+E"
            onTriggered: menuBar.commands.showEdgeToggleSettings()
        }
    }
}

import QtQuick
import QtTest
import Tovrela

TestCase {
    name: "MainWindow"
    when: windowShown

    Component {
        id: mainComponent

        Main {
            visible: false
        }
    }

    Component {
        id: startupComponent

        StartupState {}
    }

    function test_window() {
        const window = createTemporaryObject(mainComponent, null)
        verify(window)
        compare(window.title, "Tovrela")
        compare(window.width, 1200)
        compare(window.height, 800)
    }

    function test_loadingScreenFollowsTheStartupState() {
        const state = createTemporaryObject(startupComponent, null)
        const window = createTemporaryObject(mainComponent, null, { startupState: state })
        const content = findChild(window.contentItem, "content")
        verify(content.item instanceof LoadingView)
        compare(content.item.message, "Initializing...")
        compare(window.minimumWidth, 400)
        compare(window.minimumHeight, 600)

        const seen = []
        for (const progress of [0.25, 0.5, 0.75]) {
            state.loadingProgress = progress
            state.loadingMessage = "step " + progress
            seen.push(content.item.progress)
            compare(content.item.message, "step " + progress)
        }
        compare(seen, [0.25, 0.5, 0.75])
        state.finish()
        compare(content.item.progress, 1.0)
        compare(content.item.message, "Ready!")
        verify(content.item instanceof LoadingView)
        tryVerify(() => content.item instanceof ContentView, 2000)
        compare(window.minimumWidth, 0)
        compare(window.minimumHeight, 0)
    }

    function test_menuTitlesFollowTheUndoState() {
        const window = createTemporaryObject(mainComponent, null)
        const commands = window.menuCommands
        const undo = findChild(window.menuBar, "undoAction")
        const redo = findChild(window.menuBar, "redoAction")
        const redoSecond = findChild(window.menuBar, "redoSecondAction")
        compare(undo.text, "Undo ")
        compare(redo.text, "Redo ")
        verify(!undo.enabled)
        verify(!redo.enabled)
        verify(!redoSecond.enabled)

        commands.undoMessage = "Update Task: Write report"
        commands.canUndo = true
        compare(undo.text, "Undo Update Task: Write report")
        verify(undo.enabled)
        verify(!redo.enabled)

        commands.redoMessage = "Create List: Home"
        commands.canRedo = true
        compare(redo.text, "Redo Create List: Home")
        compare(redoSecond.text, "Redo Create List: Home")
        verify(redo.enabled && redoSecond.enabled)
        compare(redo.shortcut, "Ctrl+Shift+Z")
        compare(redoSecond.shortcut, "Ctrl+Y")
        compare(undo.shortcut, "Ctrl+Z")
    }

    SignalSpy {
        id: undoSpy
        signalName: "undoRequested"
    }

    function test_undoRequestedOnlyWhileEnabled() {
        const window = createTemporaryObject(mainComponent, null)
        const commands = window.menuCommands
        undoSpy.target = commands
        undoSpy.clear()
        const undo = findChild(window.menuBar, "undoAction")
        undo.trigger()
        compare(undoSpy.count, 0)
        commands.canUndo = true
        undo.trigger()
        compare(undoSpy.count, 1)
    }

    function test_toggleSidebarHidesTheRail() {
        const window = createTemporaryObject(mainComponent, null)
        const content = findChild(window.contentItem, "content")
        verify(content.item.sidebarVisible)
        findChild(window.menuBar, "toggleSidebarAction").trigger()
        verify(!content.item.sidebarVisible)
        findChild(window.menuBar, "toggleSidebarAction").trigger()
        verify(content.item.sidebarVisible)
    }

    function test_shortcutsWorkWithTheMenusClosed() {
        const window = createTemporaryObject(mainComponent, null, { visible: true })
        waitForRendering(window.contentItem)
        window.requestActivate()
        tryCompare(window, "active", true)
        const content = findChild(window.contentItem, "content")
        const commands = window.menuCommands
        undoSpy.target = commands
        undoSpy.clear()
        commands.canUndo = true
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        compare(undoSpy.count, 1)
        keyClick(Qt.Key_S, Qt.ControlModifier)
        verify(!content.item.sidebarVisible)
    }
}

import QtQuick
import QtTest
import Tovrela
import TovrelaTest

TestCase {
    name: "MainWindow"
    when: windowShown

    Component {
        id: mainComponent

        Main {
            visible: false
        }
    }

    function test_window() {
        const window = createTemporaryObject(mainComponent, null)
        verify(window)
        compare(window.title, "Tovrela")
        compare(window.width, 1200)
        compare(window.height, 800)
    }

    function cleanup() {
        Fixtures.resetClock()
        Fixtures.resetUndoHistory()
    }

    // Whatever order the steps finish in, progress climbs by a quarter per finished step.
    function test_loadingScreenFollowsThePreload_data() {
        return [
            { tag: "table order", order: [0, 1, 2, 3] },
            { tag: "task lists last", order: [0, 1, 3, 2] },
            { tag: "reversed", order: [3, 2, 1, 0] },
            { tag: "calendars last", order: [2, 3, 1, 0] }
        ]
    }

    function test_loadingScreenFollowsThePreload(data) {
        Fixtures.setManualClock()
        const root = Fixtures.makeGatedAppViewModels()
        const window = createTemporaryObject(mainComponent, null, { appViewModels: root })
        const content = findChild(window.contentItem, "content")
        verify(content.item instanceof LoadingView)
        compare(content.item.message, "Initializing...")
        compare(content.item.progress, 0.0)
        compare(window.minimumWidth, 400)
        compare(window.minimumHeight, 600)

        // All four steps begin at once, in table order; the message shown is the last one set.
        tryCompare(root, "messageHistory", ["Initializing calendars...", "Loading emails...",
                                            "Loading task lists...", "Loading notes..."])
        compare(content.item.message, "Loading notes...")
        compare(content.item.progress, 0.0)

        for (let i = 0; i < data.order.length - 1; ++i) {
            root.releaseStep(data.order[i])
            tryCompare(content.item, "progress", 0.25 * (i + 1))
            verify(content.item instanceof LoadingView)
        }
        wait(20)
        compare(content.item.progress, 0.75, "the slowest step holds the bar")

        root.releaseStep(data.order[3])
        tryCompare(content.item, "message", "Ready!")
        compare(content.item.progress, 1.0)
        compare(root.progressHistory, [0.25, 0.5, 0.75, 1.0])
        // The loading screen stays 0.2 seconds after the last step.
        Fixtures.advanceClock(0.19)
        verify(content.item instanceof LoadingView)
        Fixtures.advanceClock(0.01)
        tryVerify(() => content.item instanceof ContentView)
        verify(!root.isLoading)
        compare(window.minimumWidth, 0)
        compare(window.minimumHeight, 0)
    }

    function test_theRealPreloadEndsInTheMainContent() {
        const root = Fixtures.makeAppViewModels()
        const window = createTemporaryObject(mainComponent, null, { appViewModels: root })
        const content = findChild(window.contentItem, "content")
        verify(content.item instanceof LoadingView)
        tryVerify(() => content.item instanceof ContentView, 3000)
        compare(root.loadingProgress, 1.0)
        compare(root.loadingMessage, "Ready!")
        // The main content was handed the session and the root.
        compare(content.item.appViewModels, root)
        compare(content.item.auth, root.auth)
        verify(root.auth !== null)
    }

    // A screen opened from the rail takes the keyboard, so its keys work without a click on it
    // first.
    function test_aScreenOpenedFromTheRailHasTheKeyboard() {
        const root = Fixtures.makeAppViewModels()
        const window = createTemporaryObject(mainComponent, null,
                                             { appViewModels: root, visible: true })
        const content = findChild(window.contentItem, "content")
        tryVerify(() => content.item instanceof ContentView, 3000)
        waitForItemPolished(content.item)
        window.requestActivate()
        tryCompare(window, "active", true)

        mouseClick(findChild(content.item, "railItem_calendar"))
        const screen = findChild(content.item, "screen")
        tryVerify(() => screen.item instanceof CalendarView)
        const title = findChild(screen.item, "calendarTitle")
        tryVerify(() => screen.item.activeFocus)
        const before = title.text
        keyClick(Qt.Key_Right)
        verify(title.text !== before, "the arrow moved to the next " + before)
        keyClick(Qt.Key_Left)
        compare(title.text, before)

        // Back from another screen, and chosen again while shown.
        mouseClick(findChild(content.item, "railItem_account"))
        mouseClick(findChild(content.item, "railItem_calendar"))
        tryVerify(() => screen.item instanceof CalendarView && screen.item.activeFocus)
        mouseClick(findChild(content.item, "railItem_calendar"))
        tryVerify(() => screen.item.activeFocus)
    }

    function test_menuTitlesFollowTheUndoStack() {
        Fixtures.resetUndoHistory()
        const window = createTemporaryObject(mainComponent, null)
        const undo = findChild(window.menuBar, "undoAction")
        const redo = findChild(window.menuBar, "redoAction")
        const redoSecond = findChild(window.menuBar, "redoSecondShortcut")
        compare(undo.text, "Undo ")
        compare(redo.text, "Redo ")
        verify(!undo.enabled && !redo.enabled && !redoSecond.enabled)

        Fixtures.registerUndoAction("Create List: Home")
        Fixtures.registerUndoAction("Update Task: Write report")
        compare(undo.text, "Undo Update Task: Write report")
        verify(undo.enabled)
        verify(!redo.enabled && !redoSecond.enabled)

        undo.trigger()
        tryCompare(redo, "text", "Redo Update Task: Write report")
        verify(redo.enabled && redoSecond.enabled)
        compare(undo.text, "Undo Create List: Home")

        undo.trigger()
        tryCompare(undo, "text", "Undo ")
        verify(!undo.enabled)
        compare(redo.text, "Redo Create List: Home")

        // The second Redo shortcut redoes like the first.
        redoSecond.activated()
        tryCompare(undo, "text", "Undo Create List: Home")
        compare(redo.text, "Redo Update Task: Write report")
        redo.trigger()
        tryCompare(undo, "text", "Undo Update Task: Write report")
        compare(redo.text, "Redo ")
        verify(!redo.enabled && !redoSecond.enabled)
    }

    function test_menuTitlesFollowTheUndoState() {
        const window = createTemporaryObject(mainComponent, null)
        const commands = window.menuCommands
        const undo = findChild(window.menuBar, "undoAction")
        const redo = findChild(window.menuBar, "redoAction")
        const redoSecond = findChild(window.menuBar, "redoSecondShortcut")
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
        verify(redo.enabled && redoSecond.enabled)
        compare(redo.shortcut, "Ctrl+Shift+Z")
        compare(redoSecond.sequence, "Ctrl+Y")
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

    function test_menuItemsShowShortcutsAndTheirState() {
        const window = createTemporaryObject(mainComponent, null, { visible: true })
        waitForRendering(window.contentItem)
        const commands = window.menuCommands
        const edit = window.menuBar.menuAt(1)
        edit.open()
        tryCompare(edit, "opened", true)
        const undoItem = findChild(edit.contentItem, "undoActionItem")
        const redoItem = findChild(edit.contentItem, "redoActionItem")
        verify(undoItem && redoItem)
        compare(findChild(undoItem, "menuItemShortcut").text, "Ctrl+Z")
        compare(findChild(redoItem, "menuItemShortcut").text, "Ctrl+Shift+Z")
        // Disabled items are drawn dimmed, enabled ones in the normal text colour.
        verify(!undoItem.enabled)
        compare(findChild(undoItem, "menuItemTitle").color, Theme.tertiaryText)
        commands.undoMessage = "Update Task: " + "A very long task title that goes on and on ".repeat(4) + "END"
        commands.canUndo = true
        compare(findChild(undoItem, "menuItemTitle").color, Theme.primaryText)
        // A long title is shortened in the middle: its start and its end both stay in view.
        const title = findChild(undoItem, "menuItemTitle")
        compare(title.elide, Text.ElideMiddle)
        tryVerify(() => title.truncated)
        edit.close()
    }

    function test_menuClosedByEscapeLeavesNoHighlight() {
        const window = createTemporaryObject(mainComponent, null, { visible: true })
        waitForRendering(window.contentItem)
        window.requestActivate()
        tryCompare(window, "active", true)
        const bar = window.menuBar
        const editTitle = bar.itemAt(1)
        const edit = bar.menuAt(1)
        mouseClick(editTitle)
        tryCompare(edit, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(edit, "visible", false)
        compare(bar.currentIndex, -1)
        verify(!editTitle.highlighted)
        // The next click opens the menu again.
        mouseClick(editTitle)
        tryCompare(edit, "opened", true)
        edit.close()
        tryCompare(edit, "visible", false)
        compare(bar.currentIndex, -1)
    }
}

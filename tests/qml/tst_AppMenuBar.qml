import QtQuick
import QtQuick.Controls
import QtTest
import Tovrela

// The menu bar as a desktop user works it: titles that open and close their menus whatever
// closed the last one, the pointer moving from title to title while a menu is open, the arrow
// keys, and the focus given back when the menus close.
TestCase {
    id: testCase

    name: "AppMenuBar"
    when: windowShown

    Component {
        id: mainComponent

        Main {
            visible: true
        }
    }

    function createWindow() {
        const window = createTemporaryObject(mainComponent, null)
        verify(window)
        waitForRendering(window.contentItem)
        window.requestActivate()
        tryCompare(window, "active", true)
        return window
    }

    function openMenus(bar) {
        const open = []
        for (let i = 0; i < bar.count; ++i) {
            if (bar.menuAt(i).visible)
                open.push(i)
        }
        return open
    }

    function highlightedTitles(bar) {
        const highlighted = []
        for (let i = 0; i < bar.count; ++i) {
            if (bar.itemAt(i).highlighted)
                highlighted.push(i)
        }
        return highlighted
    }

    // The pointer rests on the title the whole time, as it does after a click: the menu closed
    // by Escape opens again on the very next click, and a click on the open title closes it.
    function test_theNextClickOpensTheMenuWhateverClosedIt_data() {
        return [
            { tag: "Escape", close: "escape" },
            { tag: "click on its title", close: "title" },
            { tag: "click outside", close: "outside" }
        ]
    }

    function test_theNextClickOpensTheMenuWhateverClosedIt(data) {
        const window = createWindow()
        const bar = window.menuBar
        const title = bar.itemAt(1)
        const edit = bar.menuAt(1)
        mouseMove(title)
        tryVerify(() => title.hovered)
        for (let round = 0; round < 2; ++round) {
            mouseClick(title)
            tryCompare(edit, "opened", true)
            compare(bar.currentIndex, 1)
            compare(highlightedTitles(bar), [1])
            if (data.close === "escape")
                keyClick(Qt.Key_Escape)
            else if (data.close === "title")
                mouseClick(title)
            else
                mouseClick(window.contentItem, window.width / 2, window.height / 2)
            tryCompare(edit, "visible", false)
            compare(bar.currentIndex, -1)
            compare(highlightedTitles(bar), [])
            if (data.close === "outside")
                mouseMove(title)
        }
    }

    function test_movingToAnotherTitleOrAnArrowKeyOpensItsMenu() {
        const window = createWindow()
        const bar = window.menuBar
        mouseClick(bar.itemAt(0))
        tryCompare(bar.menuAt(0), "opened", true)
        mouseMove(bar.itemAt(2))
        tryCompare(bar.menuAt(2), "opened", true)
        tryCompare(bar.menuAt(0), "visible", false)
        compare(bar.currentIndex, 2)
        compare(highlightedTitles(bar), [2])

        keyClick(Qt.Key_Right)
        tryCompare(bar.menuAt(3), "opened", true)
        keyClick(Qt.Key_Right)
        tryCompare(bar.menuAt(0), "opened", true)
        keyClick(Qt.Key_Left)
        tryCompare(bar.menuAt(3), "opened", true)
        tryCompare(bar, "currentIndex", 3)
        tryVerify(() => openMenus(bar).length === 1)

        keyClick(Qt.Key_Escape)
        tryCompare(bar.menuAt(3), "visible", false)
        compare(bar.currentIndex, -1)
        // At rest, pointing at a title opens nothing.
        mouseMove(bar.itemAt(1))
        wait(50)
        compare(openMenus(bar), [])
    }

    function test_theMnemonicOpensTheMenu() {
        const window = createWindow()
        const bar = window.menuBar
        keyClick(Qt.Key_E, Qt.AltModifier)
        tryCompare(bar.menuAt(1), "opened", true)
        compare(bar.currentIndex, 1)
        keyClick(Qt.Key_Escape)
        tryCompare(bar.menuAt(1), "visible", false)
        compare(bar.currentIndex, -1)
    }

    function test_closedMenusGiveTheFocusBack() {
        const window = createWindow()
        const bar = window.menuBar
        const content = findChild(window.contentItem, "content")
        tryVerify(() => content.item instanceof ContentView)
        const rail = findChild(content.item, "railItem_account")
        rail.forceActiveFocus(Qt.TabFocusReason)
        mouseClick(bar.itemAt(2))
        tryCompare(bar.menuAt(2), "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(bar.menuAt(2), "visible", false)
        tryCompare(rail, "activeFocus", true)
        // The keys reach the screen again.
        keyClick(Qt.Key_Return)
        compare(content.item.currentScreen, "account")
    }
}

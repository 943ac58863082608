import QtQuick
import QtQuick.Controls
import QtTest
import Tovrela

// The Account screen by keyboard alone: Tab and Shift+Tab through the rail, the sign-in button
// and every control of the edge sidebar's settings, in reading order, scrolling each into view;
// Return on the focused control; the focus ring on it.
TestCase {
    id: testCase

    name: "AccountFocus"
    width: 1000
    // Short enough that the settings run below the fold.
    height: 500
    visible: true
    when: windowShown

    Component {
        id: contentComponent

        ContentView {
            width: testCase.width
            height: testCase.height
        }
    }

    function activeItem() {
        return testCase.Window.window.activeFocusItem
    }

    // The ring drawn for the item: inside it, or inside the frame it is drawn within.
    function ringShown(item) {
        for (let up = item; up; up = up.parent) {
            for (let i = 0; i < up.children.length; ++i) {
                const child = up.children[i]
                if (child.objectName === "focusRing" && child.target === item)
                    return child.visible
            }
        }
        return false
    }

    // The window's content opened on Account by the keyboard.
    function createScreen() {
        const content = createTemporaryObject(contentComponent, testCase)
        verify(content)
        waitForRendering(content)
        testCase.forceActiveFocus()
        for (let i = 0; i < 3; ++i)
            keyClick(Qt.Key_Tab)
        compare(activeItem().objectName, "railItem_account")
        keyClick(Qt.Key_Return)
        compare(content.currentScreen, "account")
        const screen = findChild(content, "screen")
        tryVerify(() => screen.item instanceof AccountView)
        // The rail's screen switch drew no new frame; the screen's layout is what the focus
        // chain needs.
        tryVerify(() => screen.item.width > 0 && screen.item.height > 0)
        waitForItemPolished(screen.item)
        return screen.item
    }

    // What the keyboard passes through, as the settings stand: controls of a switched-off edge
    // sidebar are disabled and skipped, and "Hide after" shows only with auto-hide.
    function expectedChain() {
        const chain = ["railItem_calendar", "railItem_tasklists", "railItem_account",
                       "googleSignInButton", "showEdgeSidebarSwitch"]
        if (!SidebarSettings.edgeToggleEnabled)
            return chain
        chain.push("position_left", "position_right", "tabSizeGroupSlider",
                   "sidebarWidthGroupSlider", "sidebarHeightGroupSlider",
                   "dismissOnClickOutsideSwitch", "autoHideSwitch")
        if (SidebarSettings.autoHide)
            chain.push("hideAfterSlider")
        chain.push("opacityGroupSlider")
        return chain
    }

    // Every control the focus lands on is ringed and lies inside the scrolled view.
    function walk(steps, backwards, view) {
        const names = []
        for (let i = 0; i < steps; ++i) {
            keyClick(Qt.Key_Tab, backwards ? Qt.ShiftModifier : Qt.NoModifier)
            const item = activeItem()
            names.push(item.objectName)
            verify(ringShown(item), "no focus ring on " + item.objectName)
            if (!item.objectName.startsWith("railItem_")) {
                const top = item.mapToItem(view, 0, 0).y
                verify(top >= 0 && top + item.height <= view.height,
                       item.objectName + " is out of view at " + top)
            }
        }
        return names
    }

    function test_tabWalksTheScreenInReadingOrderAndWraps() {
        const view = createScreen()
        const chain = expectedChain()
        testCase.forceActiveFocus()
        compare(walk(chain.length + 1, false, view), chain.concat([chain[0]]))
        const backward = walk(chain.length, true, view)
        const expected = []
        for (let i = 1; i <= chain.length; ++i)
            expected.push(chain[(chain.length - i) % chain.length])
        compare(backward, expected)
    }

    function test_returnFlipsTheFocusedSwitch() {
        const view = createScreen()
        const toggle = findChild(view, "dismissOnClickOutsideSwitch")
        const before = SidebarSettings.dismissOnClickOutside
        toggle.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(SidebarSettings.dismissOnClickOutside, !before)
        compare(toggle.checked, !before)
        keyClick(Qt.Key_Enter)
        compare(SidebarSettings.dismissOnClickOutside, before)
    }

    function test_arrowsMoveTheFocusedSlider() {
        const view = createScreen()
        const slider = findChild(view, "opacityGroupSlider")
        if (!slider.enabled)
            skip("the edge sidebar is switched off in these settings")
        const before = SidebarSettings.sidebarOpacity
        slider.forceActiveFocus(Qt.TabFocusReason)
        keyClick(before > 60 ? Qt.Key_Left : Qt.Key_Right)
        const moved = SidebarSettings.sidebarOpacity
        verify(moved !== before)
        keyClick(before > 60 ? Qt.Key_Right : Qt.Key_Left)
        compare(SidebarSettings.sidebarOpacity, before)
    }
}

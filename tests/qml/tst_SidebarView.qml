import QtQuick
import QtTest
import Tovrela

TestCase {
    id: testCase

    name: "SidebarView"
    width: 400
    height: 600
    visible: true
    when: windowShown

    Component {
        id: contentComponent

        ContentView {
            width: 400
            height: 600
        }
    }

    function railItem(view, key) {
        return findChild(view, "railItem_" + key)
    }

    function caption(view, key) {
        return findChild(railItem(view, key), "caption")
    }

    function ring(view, key) {
        return findChild(railItem(view, key), "ring")
    }

    function createView() {
        const view = createTemporaryObject(contentComponent, testCase)
        verify(view)
        waitForRendering(view)
        return view
    }

    function test_captionAppearsOnlyAfterTheHoverDelay() {
        const view = createView()
        const sidebar = findChild(view, "sidebar")
        const item = railItem(view, "tasklists")
        mouseMove(item, 30, 30)
        compare(sidebar.hoveredItem, "tasklists")
        verify(ring(view, "tasklists").visible)
        compare(sidebar.tooltipItem, "")
        wait(250)
        compare(sidebar.tooltipItem, "", "caption shown before half a second")
        tryCompare(sidebar, "tooltipItem", "tasklists", 1000)
        tryCompare(caption(view, "tasklists"), "opacity", 1.0, 1000)
        compare(caption(view, "calendar").opacity, 0.0)

        mouseMove(view, 300, 300)
        compare(sidebar.hoveredItem, "")
        verify(!ring(view, "tasklists").visible)
        compare(sidebar.tooltipItem, "")
        tryCompare(caption(view, "tasklists"), "opacity", 0.0, 1000)
    }

    function test_leavingEarlyShowsNoCaption() {
        const view = createView()
        const sidebar = findChild(view, "sidebar")
        mouseMove(railItem(view, "calendar"), 30, 30)
        verify(ring(view, "calendar").visible)
        wait(200)
        mouseMove(view, 300, 300)
        verify(!ring(view, "calendar").visible)
        wait(sidebar.captionDelay + 200)
        compare(sidebar.tooltipItem, "")
    }

    function test_movingToTheNextItemRestartsTheDelay() {
        const view = createView()
        const sidebar = findChild(view, "sidebar")
        mouseMove(railItem(view, "calendar"), 30, 30)
        wait(350)
        mouseMove(railItem(view, "tasklists"), 30, 30)
        compare(sidebar.hoveredItem, "tasklists")
        wait(300)
        // The first item's timer would have fired by now.
        compare(sidebar.tooltipItem, "")
        tryCompare(sidebar, "tooltipItem", "tasklists", 1000)
    }

    // Screens this version has are shown; the others stand as placeholders with their titles.
    function test_choosingAnItemOpensItsScreen_data() {
        return [
            { tag: "calendar", key: "calendar", placeholderTitle: "Calendar" },
            { tag: "tasklists", key: "tasklists", placeholderTitle: "Task Lists" },
            { tag: "account", key: "account", placeholderTitle: "" }
        ]
    }

    function checkScreen(view, data) {
        const screen = findChild(view, "screen")
        if (data.key === "tasklists") {
            // The real screen, not a placeholder.
            verify(!screen.visible)
            const taskLists = findChild(view, "taskListsScreen")
            verify(taskLists.visible)
            tryVerify(() => taskLists.item !== null)
            compare(taskLists.item.title, data.placeholderTitle)
            return
        }
        verify(screen.visible)
        verify(screen.item)
        const placeholder = findChild(screen.item, "placeholder")
        if (data.placeholderTitle === "") {
            verify(screen.item instanceof AccountView)
            verify(placeholder === null)
        } else {
            compare(placeholder.title, data.placeholderTitle)
        }
    }

    function test_choosingAnItemOpensItsScreen(data) {
        const view = createView()
        const welcome = findChild(view, "welcome")
        const screen = findChild(view, "screen")
        verify(welcome.visible)
        verify(!screen.visible)
        mouseClick(railItem(view, data.key), 30, 30)
        compare(view.currentScreen, data.key)
        verify(!welcome.visible)
        checkScreen(view, data)
        verify(findChild(railItem(view, data.key), "selection").color.a > 0)
        // Choosing the same item again keeps the same screen.
        mouseClick(railItem(view, data.key), 30, 30)
        compare(view.currentScreen, data.key)
        checkScreen(view, data)
    }

    function test_movingBetweenScreensReplacesTheDetail() {
        const view = createView()
        mouseClick(railItem(view, "account"), 30, 30)
        checkScreen(view, { placeholderTitle: "" })
        mouseClick(railItem(view, "calendar"), 30, 30)
        checkScreen(view, { placeholderTitle: "Calendar" })
        mouseClick(railItem(view, "account"), 30, 30)
        checkScreen(view, { placeholderTitle: "" })
    }

    function test_aShownCaptionTakesNoClicks() {
        const view = createView()
        const sidebar = findChild(view, "sidebar")
        mouseMove(railItem(view, "calendar"), 30, 30)
        tryCompare(sidebar, "tooltipItem", "calendar", 1000)
        const shown = caption(view, "calendar")
        mouseClick(shown, shown.width / 2, shown.height / 2)
        // The click went to the rail beneath, which is no button.
        compare(view.currentScreen, "")
    }
}

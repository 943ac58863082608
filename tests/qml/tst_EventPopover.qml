import QtQuick
import QtQuick.Controls
import QtTest
import Tovrela
import TovrelaTest

// The event block's editor popover as a window of its own, where it does not fit the block's
// window: it opens beside the block on the screen and closes on Escape, on a click outside it
// and when its block goes.
TestCase {
    id: testCase

    name: "EventPopover"
    width: 200
    height: 200
    visible: true
    when: windowShown

    property var apps: null

    EventPopoverManager { id: manager }

    Component {
        id: hostComponent

        Window {
            id: host

            property var event
            property CalendarViewModel viewModel
            readonly property alias block: block

            x: 0
            y: 0
            width: 320
            height: 300
            visible: true

            EventView {
                id: block

                x: 10
                y: 20
                width: 120
                height: 60
                event: host.event
                eventId: host.event.id
                title: host.event.title
                blockColor: "#5FBF4E"
                startTime: host.event.startTime
                endTime: host.event.endTime
                popoverManager: manager
                viewModel: host.viewModel
                onEventUpdated: event => host.viewModel.updateEvent(event, true)
            }
        }
    }

    function init() {
        Fixtures.setManualClock()
        manager.activePopoverId = ""
    }

    function cleanup() {
        Fixtures.resetClock()
    }

    function makeHost(width, height) {
        apps = Fixtures.makeAppViewModels()
        const vm = apps.calendarViewModel
        const start = new Date(2027, 0, 14, 10, 0)
        vm.addEvent(vm.newEvent(start, new Date(2027, 0, 14, 11, 0)).withChanges({title: "Gym"}))
        tryVerify(() => vm.localEventsModel.count === 1, 3000)
        const host = createTemporaryObject(hostComponent, testCase,
            {event: vm.localEventsModel.get(0), viewModel: vm, width: width, height: height})
        verify(host)
        tryVerify(() => host.active || host.visible, 2000)
        waitForRendering(host.contentItem)
        return host
    }

    // One single click, taken after the double-click interval.
    function openPopover(host) {
        mouseClick(host.block, 30, 30)
        tryCompare(manager, "activePopoverId", host.event.id, 2000)
        tryVerify(() => host.block.popoverWindow !== null && host.block.popoverWindow.visible, 2000)
        return host.block.popoverWindow
    }

    function test_opensAsItsOwnWindowBesideTheBlockAndClosesOnEscape() {
        const host = makeHost(320, 300)
        const popup = openPopover(host)
        compare(popup.width, 400)
        compare(popup.height, 420)
        // Right of the block, on the screen's available area.
        const blockRight = host.block.mapToGlobal(host.block.width, 0).x
        compare(popup.x, blockRight + 8)
        verify(popup.y >= 0)
        verify(popup.y + popup.height <= Screen.desktopAvailableHeight)
        const title = findChild(popup.contentItem, "popoverTitle")
        verify(title)
        compare(title.text, "Gym")

        // Its date picker opens inside the popover's window, above the field when there is no
        // room below it.
        const startField = findChild(popup.contentItem, "dateField_Start")
        verify(startField)
        mouseClick(startField)
        let month = null
        tryVerify(() => (month = findChild(popup.contentItem, "monthTitle")) !== null
                  && month.visible, 1000)
        let picker = month
        while (picker.parent && picker.parent !== popup.contentItem && picker.parent.parent !== null
               && picker.parent.parent !== popup.contentItem)
            picker = picker.parent
        const pickerTop = picker.mapToItem(null, 0, 0).y
        verify(pickerTop >= 0, "the picker starts above the window")
        verify(pickerTop + picker.height <= popup.height, "the picker runs past the window's bottom")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !month.visible, 1000)
        compare(manager.activePopoverId, host.event.id)

        tryVerify(() => popup.active, 2000)
        keyClick(Qt.Key_Escape)
        tryCompare(manager, "activePopoverId", "", 2000)
        verify(host.block.popoverWindow === null)
        verify(!host.block.isShowingPopover)

        // A single click on its block while it is open closes it, and it stays closed.
        openPopover(host)
        mouseClick(host.block, 30, 30)
        tryCompare(manager, "activePopoverId", "", 2000)
        wait(Qt.styleHints.mouseDoubleClickInterval + 100)
        compare(manager.activePopoverId, "")
        verify(host.block.popoverWindow === null)
    }

    function test_closesWhenTheFocusGoesElsewhereAndWhenTheBlockGoes() {
        const host = makeHost(320, 300)
        const popup = openPopover(host)
        tryVerify(() => popup.active, 2000)
        // A click on the block's window takes the focus away from the popover.
        host.requestActivate()
        tryCompare(manager, "activePopoverId", "", 2000)
        verify(host.block.popoverWindow === null)

        openPopover(host)
        host.destroy()
        tryCompare(manager, "activePopoverId", "", 2000)
    }

    function test_staysInsideAWindowItFits() {
        const host = makeHost(900, 700)
        mouseClick(host.block, 30, 30)
        tryCompare(manager, "activePopoverId", host.event.id, 2000)
        wait(50)
        verify(host.block.popoverWindow === null)
        const popover = host.block.popoverPopup
        verify(popover)
        tryCompare(popover, "opened", true)
        compare(popover.x, host.block.x + host.block.width + 8)
        compare(popover.y, host.block.y)

        // Clicks inside it, its date picker's included, keep it open.
        const startField = findChild(popover.contentItem, "dateField_Start")
        verify(startField)
        mouseClick(startField)
        let nextMonth = null
        tryVerify(() => (nextMonth = findChild(host.contentItem, "nextMonth")) !== null
                  && nextMonth.visible, 1000)
        mouseClick(nextMonth)
        mouseClick(popover.contentItem, 200, 20)
        wait(Qt.styleHints.mouseDoubleClickInterval + 100)
        compare(manager.activePopoverId, host.event.id)
        verify(popover.opened)

        // A press outside it closes it.
        mouseClick(host.contentItem, 850, 650)
        tryCompare(manager, "activePopoverId", "", 2000)
        verify(host.block.popoverPopup === null)
    }

    function openRemindersTab(popover) {
        const tabs = findChild(popover.contentItem, "popoverTabs")
        verify(tabs)
        tabs.currentIndex = 2
        let add = null
        tryVerify(() => (add = findChild(popover.contentItem, "addReminder")) !== null && add.visible, 1000)
        return add
    }

    function reminderRow(popover, index) {
        return findChild(popover.contentItem, "reminderRow" + index)
    }

    // Added, changed and removed in the tab, saved with the event and shown when it reopens.
    function test_remindersAreSavedAndShownAgain() {
        const host = makeHost(900, 700)
        const vm = host.viewModel
        mouseClick(host.block, 30, 30)
        tryCompare(manager, "activePopoverId", host.event.id, 2000)
        let popover = null
        tryVerify(() => (popover = host.block.popoverPopup) !== null && popover.opened, 2000)
        // An event made here and not uploaded yet shows where it is.
        compare(findChild(popover.contentItem, "calendarPicker").displayText, "Not synced yet")
        let add = openRemindersTab(popover)
        verify(findChild(popover.contentItem, "noReminders").visible)
        mouseClick(add)
        mouseClick(add)
        mouseClick(add)
        tryVerify(() => reminderRow(popover, 2) !== null)
        verify(!findChild(popover.contentItem, "noReminders").visible)
        // The method shows before its list is ever opened.
        compare(findChild(reminderRow(popover, 0), "reminderMethod").displayText, "Notification")

        const minutes = findChild(reminderRow(popover, 0), "reminderMinutes")
        minutes.contentItem.forceActiveFocus()
        minutes.contentItem.selectAll()
        keyClick(Qt.Key_2)
        keyClick(Qt.Key_5)
        keyClick(Qt.Key_Return)
        const method = findChild(reminderRow(popover, 2), "reminderMethod")
        mouseClick(method)
        tryVerify(() => method.popup.opened, 1000)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryCompare(method, "displayText", "Email")
        mouseClick(findChild(reminderRow(popover, 1), "removeReminder"))
        tryVerify(() => reminderRow(popover, 2) === null)
        compare(findChild(reminderRow(popover, 0), "reminderMinutes").value, 25)
        compare(findChild(reminderRow(popover, 1), "reminderMethod").displayText, "Email")

        mouseClick(findChild(popover.contentItem, "popoverSave"))
        tryCompare(manager, "activePopoverId", "", 2000)
        tryVerify(() => vm.localEventsModel.get(0).reminders !== undefined
                  && vm.localEventsModel.get(0).reminders.length === 2, 3000)
        const stored = vm.localEventsModel.get(0).reminders
        compare(stored[0].method, "popup")
        compare(stored[0].minutes, 25)
        compare(stored[1].method, "email")
        compare(stored[1].minutes, 10)

        // Reopened on the saved event, the tab shows both.
        host.event = vm.localEventsModel.get(0)
        wait(Qt.styleHints.mouseDoubleClickInterval + 100)
        mouseClick(host.block, 30, 30)
        tryCompare(manager, "activePopoverId", host.event.id, 2000)
        tryVerify(() => (popover = host.block.popoverPopup) !== null && popover.opened, 2000)
        openRemindersTab(popover)
        tryVerify(() => reminderRow(popover, 1) !== null)
        compare(findChild(reminderRow(popover, 0), "reminderMinutes").value, 25)
        compare(findChild(reminderRow(popover, 1), "reminderMethod").displayText, "Email")
        verify(!findChild(popover.contentItem, "noReminders").visible)
    }

    // Google takes at most five reminders of an event's own; the tab stops there and says why.
    function test_remindersStopAtFiveAndSayWhy() {
        const host = makeHost(900, 700)
        mouseClick(host.block, 30, 30)
        tryCompare(manager, "activePopoverId", host.event.id, 2000)
        let popover = null
        tryVerify(() => (popover = host.block.popoverPopup) !== null && popover.opened, 2000)
        const add = openRemindersTab(popover)
        const limit = findChild(popover.contentItem, "reminderLimit")
        verify(!limit.visible)
        for (let i = 0; i < 6; ++i)
            mouseClick(add)
        tryVerify(() => reminderRow(popover, 4) !== null)
        wait(50)
        verify(reminderRow(popover, 5) === null)
        verify(!add.enabled)
        verify(limit.visible)
        verify(limit.text.indexOf("Google Calendar") >= 0, limit.text)

        mouseClick(findChild(reminderRow(popover, 0), "removeReminder"))
        tryVerify(() => add.enabled)
        verify(!limit.visible)
    }
}

import QtQuick
import QtQuick.Controls
import QtTest
import Tovrela
import TovrelaTest

TestCase {
    id: testCase

    name: "WeekCalendarView"
    width: 1200
    height: 900
    visible: true
    when: windowShown

    property var apps: null
    property var created: []
    property var tapped: []

    Component {
        id: pageComponent

        WeekCalendarView {
            width: 1200
            height: 900
            popoverManager: EventPopoverManager {}
            onEventCreated: event => testCase.created.push(event)
            onEventTapped: event => testCase.tapped.push(event)
        }
    }

    function init() {
        // Thursday 14 January 2027, 10:30 local time on the manual clock.
        Fixtures.setManualClock()
        created = []
        tapped = []
    }

    function cleanup() {
        Fixtures.resetClock()
    }

    function makePage() {
        apps = Fixtures.makeAppViewModels()
        const page = createTemporaryObject(pageComponent, testCase, {viewModel: apps.calendarViewModel})
        verify(page)
        waitForRendering(page)
        return page
    }

    function dayIndexOf(page, date) {
        const days = page.viewModel.daysInWeek
        for (let i = 0; i < days.length; ++i) {
            if (days[i].getDate() === date.getDate())
                return i
        }
        return -1
    }

    // The shown events that start on the day of `day`.
    function eventsOn(vm, day) {
        const found = []
        for (let row = 0; row < vm.shownEventsModel.count; ++row) {
            const event = vm.shownEventsModel.get(row)
            if (event.startTime.toDateString() === day.toDateString())
                found.push(event)
        }
        return found
    }

    // The grid scrolled so minute `minute` sits 200 points below the grid's top edge.
    function showMinute(page, minute) {
        const grid = page.weekGrid
        // After the opening scroll.
        wait(400)
        grid.flickable.contentY = Math.max(0, minute - 200)
        waitForRendering(grid)
        return grid
    }

    function addEvent(page, start, end, extra) {
        const vm = page.viewModel
        const event = vm.newEvent(start, end).withChanges(extra)
        verify(event.isValid)
        const before = vm.localEventsModel.count
        vm.addEvent(event)
        tryVerify(() => vm.localEventsModel.count === before + 1, 3000)
        return vm.localEventsModel.get(before)
    }

    function blockOf(page, eventId) {
        let found = null
        const visit = item => {
            if (found)
                return
            if (item.eventId === eventId && item.eventMoved !== undefined)
                found = item
            for (let i = 0; i < item.children.length; ++i)
                visit(item.children[i])
        }
        visit(page)
        return found
    }

    // A block the grid drew already makes no new frame to wait for: its place is what the
    // pointer needs.
    function waitForPlaced(block) {
        tryVerify(() => block.width > 0 && block.height > 0)
        waitForItemPolished(block)
    }

    function test_pressDragReleaseCreatesANewEventOnQuarterHours() {
        const page = makePage()
        page.showColorPicker = false
        const grid = showMinute(page, 600)
        const index = dayIndexOf(page, page.viewModel.daysInWeek[2])
        const layer = findChild(grid, "dragLayer" + index)
        verify(layer)
        mousePress(layer, 20, 607)
        const preview = findChild(grid, "creationPreview")
        tryCompare(preview, "visible", true)
        mouseMove(layer, 20, 652)
        compare(grid.creationManager.previewEnd.getHours(), 11)
        compare(grid.creationManager.previewEnd.getMinutes(), 0)
        mouseRelease(layer, 20, 652)
        compare(created.length, 1)
        compare(created[0].title, "New Event")
        compare(created[0].startTime.getHours(), 10)
        compare(created[0].startTime.getMinutes(), 0)
        compare(created[0].endTime.getHours(), 11)
        compare(created[0].endTime.getMinutes(), 0)
        compare(created[0].startTime.getDate(), page.viewModel.daysInWeek[2].getDate())
        verify(!preview.visible)
        verify(!grid.creationManager.isCreating)

        // A press without movement: 30 minutes from the quarter at or before the press.
        mouseClick(layer, 20, 687)
        compare(created.length, 2)
        compare(created[1].startTime.getHours(), 11)
        compare(created[1].startTime.getMinutes(), 15)
        compare((created[1].endTime - created[1].startTime) / 60000, 30)
    }

    function test_aFirstDragWithNoColourChosenMakesAnEvent() {
        const page = makePage()
        verify(page.showColorPicker)
        compare(page.idealWeekViewModel.selectedColor, "")
        const grid = showMinute(page, 540)
        verify(!grid.taskListCreationEnabled)
        mouseClick(findChild(grid, "dragLayer2"), 20, 545)
        compare(created.length, 1)
        compare(created[0].title, "New Event")
        wait(50)
        verify(!eventsOn(page.viewModel, page.viewModel.daysInWeek[2]).some(e => e.isTaskBlock))

        // The one side panel (the colour picker and its divider beside the grid), and the
        // commands with their symbols.
        compare(grid.mapToItem(page, 0, 0).x, 181)
        const toggle = findChild(page, "panelToggle")
        compare(toggle.symbol, "sidebar.left")
        compare(findChild(page, "syncCommand").symbol, "arrow.clockwise")
        mouseClick(toggle)
        verify(!page.showColorPicker)
        compare(toggle.symbol, "square.grid.3x3")
    }

    function test_aChosenListColourMakesTheDragATaskBlock() {
        const page = makePage()
        const lists = page.taskListsViewModel
        tryVerify(() => lists.taskLists.count > 0, 3000)
        const list = lists.taskLists.get(0)
        page.idealWeekViewModel.selectedColor = list.color
        page.idealWeekViewModel.selectedTaskListId = list.id
        const grid = showMinute(page, 540)
        verify(grid.taskListCreationEnabled)
        const layer = findChild(grid, "dragLayer1")
        mousePress(layer, 20, 545)
        compare(grid.taskListCreationManager.previewEnd.getHours(), 10)
        mouseRelease(layer, 20, 545)
        compare(created.length, 0)
        const day = page.viewModel.daysInWeek[1]
        tryVerify(() => eventsOn(page.viewModel, day).some(e => e.isTaskBlock), 3000)
        const block = eventsOn(page.viewModel, day).find(e => e.isTaskBlock)
        compare(block.title, list.name)
        compare(block.taskListId, list.id)
        compare(block.startTime.getHours(), 9)
        compare((block.endTime - block.startTime) / 60000, 60)
    }

    // The last day's column ends where the scroll bar begins, so the bar covers none of its
    // blocks, and the day headers stay over their columns.
    function test_theScrollBarLiesBesideTheLastDay() {
        const page = makePage()
        const grid = page.weekGrid
        const bar = grid.ScrollBar.vertical
        verify(bar.visible && bar.width > 0)
        const lastDay = findChild(grid, "dragLayer6")
        const dayRight = lastDay.mapToItem(page, lastDay.width, 0).x
        const barLeft = bar.mapToItem(page, 0, 0).x
        verify(dayRight <= barLeft + 0.5, "the last day ends at " + dayRight + ", the bar begins at " + barLeft)
        const header = findChild(page, "weekDayHeader")
        compare(header.dayWidth, grid.dayWidth)
        compare(header.mapToItem(page, 0, 0).x, grid.mapToItem(page, 0, 0).x)
    }

    function isRed(color) {
        return color.r > 0.8 && color.g < 0.3 && color.b < 0.3
    }

    // Scrolled so the current-time line sits at the grid's top edge, or just above or below it,
    // nothing of the line or its dot is drawn over the all-day strip above the grid.
    function test_theCurrentTimeLineStaysInsideTheGrid_data() {
        return [
            {tag: "at the top edge", shift: 0},
            {tag: "just above it", shift: 2},
            {tag: "just below it", shift: -2},
        ]
    }

    function test_theCurrentTimeLineStaysInsideTheGrid(data) {
        const page = makePage()
        const grid = page.weekGrid
        const line = findChild(grid, "currentTimeLine")
        wait(400)
        grid.flickable.contentY = line.y + data.shift
        waitForRendering(page)
        const top = Math.round(grid.mapToItem(page, 0, 0).y)
        const left = Math.round(grid.mapToItem(page, 0, 0).x)
        const image = grabImage(page)
        // The line is at the grid's own left edge, the dot around it.
        let seen = false
        for (let x = left; x < left + 60; ++x) {
            for (let y = top - 6; y < top; ++y)
                verify(!isRed(image.pixel(x, y)), "red at " + x + "," + y + " above the grid's top " + top)
            for (let y = top; y < top + 4; ++y)
                seen = seen || isRed(image.pixel(x, y))
        }
        if (data.shift <= 0)
            verify(seen, "the line on screen is drawn at the grid's top")
    }

    // Opening the page and changing the week draw the columns straight to the window; the
    // first scroll puts each column into a layer of its own, and a later week keeps them.
    function test_theColumnsGoIntoLayersAtTheFirstScroll() {
        const page = makePage()
        const grid = page.weekGrid
        const columns = []
        for (let i = 0; i < 7; ++i)
            columns.push(findChild(grid, "dayColumnHost" + i))
        // After the opening scroll, which moves the grid by itself.
        wait(400)
        verify(grid.flickable.contentY > 0)
        page.viewModel.nextWeek()
        waitForRendering(grid)
        for (const column of columns)
            verify(!column.layer.enabled)

        grid.flickable.contentY -= 120
        for (const column of columns)
            verify(column.layer.enabled)
        waitForRendering(grid)
        page.viewModel.previousWeek()
        waitForRendering(grid)
        for (const column of columns)
            verify(column.layer.enabled)
    }

    function test_currentTimeLineMovesEachMinute() {
        const page = makePage()
        const line = findChild(page.weekGrid, "currentTimeLine")
        const now = page.viewModel.currentDate
        compare(line.y, now.getHours() * 60 + now.getMinutes())
        const before = line.y
        // To the next minute boundary, then one more minute.
        Fixtures.advanceClock(60 - now.getSeconds())
        tryCompare(line, "y", before + 1)
        Fixtures.advanceClock(60)
        tryCompare(line, "y", before + 2)
    }

    function test_moveAndResizeSnapAndKeepTheDuration() {
        const page = makePage()
        page.showColorPicker = false
        const day = page.viewModel.daysInWeek[3]
        const start = new Date(day.getFullYear(), day.getMonth(), day.getDate(), 10, 0)
        const end = new Date(day.getFullYear(), day.getMonth(), day.getDate(), 11, 0)
        const event = addEvent(page, start, end, {title: "Review"})
        showMinute(page, 600)
        let block = null
        tryVerify(() => (block = blockOf(page, event.id)) !== null, 3000)
        waitForPlaced(block)
        // Down 31 points: a half hour later, the hour kept.
        mousePress(block, 20, 20)
        mouseMove(block, 20, 35)
        mouseMove(block, 20, 51)
        verify(block.isDragging)
        // The block's outline where it lands, drawn over the other days' columns.
        const outline = findChild(block, "movePreview")
        verify(outline.visible)
        compare(outline.y, 30)
        compare(outline.height, block.height)
        // The column's Loader in the grid.
        const columnHost = block.parent.parent
        verify(columnHost.moving)
        verify(!columnHost.layer.enabled)
        compare(columnHost.z, 8)
        mouseRelease(block, 20, 51)
        tryVerify(() => page.viewModel.eventById(event.id).startTime.getMinutes() === 30, 3000)
        let moved = page.viewModel.eventById(event.id)
        compare(moved.startTime.getHours(), 10)
        compare((moved.endTime - moved.startTime) / 60000, 60)
        // Moved in place: the same block, at its new time, not one made again.
        const movedBlock = block
        tryCompare(movedBlock, "y", 630, 3000)
        compare(blockOf(page, event.id), movedBlock)

        // The bottom edge dragged 40 points down: the end goes to the nearest quarter.
        tryVerify(() => (block = blockOf(page, event.id)) !== null && block.y > 620, 3000)
        waitForRendering(block)
        const bottom = block.height - 2
        mousePress(block, 30, bottom)
        mouseMove(block, 30, bottom + 15)
        mouseMove(block, 30, bottom + 40)
        verify(block.isResizingBottom)
        mouseRelease(block, 30, bottom + 40)
        tryVerify(() => page.viewModel.eventById(event.id).endTime.getHours() === 12, 3000)
        moved = page.viewModel.eventById(event.id)
        compare(moved.endTime.getMinutes(), 15)
        compare(moved.startTime.getMinutes(), 30)
    }

    function test_singleAndDoubleClicksDoNotBothFire() {
        const page = makePage()
        page.showColorPicker = false
        const day = page.viewModel.daysInWeek[4]
        const event = addEvent(page,
            new Date(day.getFullYear(), day.getMonth(), day.getDate(), 10, 0),
            new Date(day.getFullYear(), day.getMonth(), day.getDate(), 11, 0), {title: "Clicks"})
        showMinute(page, 600)
        let block = null
        tryVerify(() => (block = blockOf(page, event.id)) !== null, 3000)
        waitForPlaced(block)
        const manager = page.popoverManager

        mouseDoubleClickSequence(block, 30, 30)
        compare(tapped.length, 1)
        compare(tapped[0].id, event.id)
        wait(Qt.styleHints.mouseDoubleClickInterval + 100)
        compare(manager.activePopoverId, "", "a double click also toggled the popover")

        mouseClick(block, 30, 30)
        compare(manager.activePopoverId, "", "the single click is taken only after the interval")
        tryCompare(manager, "activePopoverId", event.id, 2000)
        compare(tapped.length, 1)
        verify(block.isShowingPopover)
    }

    function test_popoverMakesAnEventWeeklyAndKeepsIt() {
        const page = makePage()
        page.showColorPicker = false
        const day = page.viewModel.daysInWeek[2]
        const event = addEvent(page,
            new Date(day.getFullYear(), day.getMonth(), day.getDate(), 10, 0),
            new Date(day.getFullYear(), day.getMonth(), day.getDate(), 11, 0), {title: "Sync"})
        showMinute(page, 600)
        let block = null
        tryVerify(() => (block = blockOf(page, event.id)) !== null, 3000)
        waitForPlaced(block)
        mouseClick(block, 30, 30)
        tryCompare(page.popoverManager, "activePopoverId", event.id, 2000)
        let title = null
        tryVerify(() => (title = findChild(Overlay.overlay, "popoverTitle")) !== null, 2000)
        const popover = title.parent
        let editor = title
        while (editor && editor.draft === undefined)
            editor = editor.parent
        verify(editor)
        editor.activeTab = "recurrence"
        const toggle = findChild(Overlay.overlay, "repeatToggle")
        tryVerify(() => toggle.visible, 1000)
        mouseClick(toggle)
        verify(editor.draft.isRecurring)
        editor.draft.recurrenceType = "weekly"
        // The event's own weekday is chosen already, its chip labelled with the day's name.
        compare(editor.draft.selectedWeekdays, [day.getDay()])
        const chip = findChild(Overlay.overlay, "weekday_" + day.getDay())
        verify(chip && chip.chosen)
        compare(chip.children[0].text, Qt.locale().dayName(day.getDay(), Locale.ShortFormat))
        mouseClick(findChild(Overlay.overlay, "popoverSave"))
        tryVerify(() => page.viewModel.eventById(event.id).recurrenceRule !== "", 3000)
        const codes = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"]
        compare(page.viewModel.eventById(event.id).recurrenceRule, "FREQ=WEEKLY;BYDAY=" + codes[day.getDay()])
        tryCompare(page.popoverManager, "activePopoverId", "", 2000)

        // Opened again, only the title edited: still weekly.
        tryVerify(() => (block = blockOf(page, event.id)) !== null, 3000)
        waitForPlaced(block)
        mouseClick(block, 30, 30)
        tryCompare(page.popoverManager, "activePopoverId", event.id, 2000)
        tryVerify(() => (title = findChild(Overlay.overlay, "popoverTitle")) !== null && title.visible, 2000)
        editor = title
        while (editor && editor.draft === undefined)
            editor = editor.parent
        compare(editor.draft.recurrenceType, "weekly")
        editor.draft.title = "Weekly sync"
        editor.save()
        tryCompare(page.viewModel.eventById(event.id), "title", "Weekly sync", 3000)
        compare(page.viewModel.eventById(event.id).recurrenceRule, "FREQ=WEEKLY;BYDAY=" + codes[day.getDay()])
    }
}

import QtQuick
import QtTest
import Tovrela
import TovrelaTest

TestCase {
    id: testCase

    name: "CalendarDayView"
    width: 400
    height: 700
    visible: true
    when: windowShown

    property var apps: null

    Component {
        id: dayComponent

        CalendarDayView {
            width: 400
            height: 700
            popoverManager: EventPopoverManager {}
            idealWeekViewModel: IdealWeekViewModel {}
        }
    }

    function init() {
        Fixtures.setManualClock()
    }

    function cleanup() {
        Fixtures.resetClock()
    }

    function makeDay(properties) {
        apps = Fixtures.makeAppViewModels()
        let props = {viewModel: apps.calendarViewModel, taskListsViewModel: apps.taskListsViewModel,
                     date: apps.calendarViewModel.currentDate}
        for (const key in properties)
            props[key] = properties[key]
        const day = createTemporaryObject(dayComponent, testCase, props)
        verify(day)
        waitForRendering(day)
        return day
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

    function test_dragWithAListColourCreatesATaskBlock() {
        const day = makeDay({})
        const lists = apps.taskListsViewModel
        lists.startLoadTaskLists()
        tryVerify(() => lists.taskLists.count > 0, 3000)
        const list = lists.taskLists.get(0)
        wait(600)
        day.flickable.contentY = 400
        waitForRendering(day)
        const layer = findChild(day, "dayDragLayer")
        // Without a colour nothing happens (the ideal-week model picks one when it loads).
        day.idealWeekViewModel.selectedColor = ""
        mousePress(layer, 200, 607)
        verify(!day.taskCreationManager.isCreating)
        mouseRelease(layer, 200, 607)

        day.idealWeekViewModel.selectedColor = list.color
        day.idealWeekViewModel.selectedTaskListId = list.id
        // 10:07 is nearest 10:00; dragging up past the start leaves 15 minutes.
        mousePress(layer, 200, 607)
        verify(day.taskCreationManager.isCreating)
        const preview = findChild(day, "taskBlockPreview")
        verify(preview.visible)
        compare(preview.height, 60)
        mouseMove(layer, 200, 560)
        mouseMove(layer, 200, 480)
        compare(preview.height, 15)
        mouseRelease(layer, 200, 480)
        verify(!preview.visible)
        const vm = day.viewModel
        tryVerify(() => eventsOn(vm, day.date).some(e => e.isTaskBlock), 3000)
        const block = eventsOn(vm, day.date).find(e => e.isTaskBlock)
        compare(block.title, list.name)
        compare(block.taskListId, list.id)
        compare(block.startTime.getHours(), 10)
        compare(block.startTime.getMinutes(), 0)
        compare((block.endTime - block.startTime) / 60000, 15)
    }

    // The sidebar makes its day pane before the pane has its size: the view still opens with
    // the current hour's label in the middle of what it shows once it has one.
    function test_opensOnTheCurrentHourOnceItHasItsSize() {
        const day = makeDay({height: 0})
        wait(50)
        day.height = 600
        const hour = new Date(1800000000 * 1000).getHours()
        const middle = (hour + 0.5) * day.hourHeight
        tryVerify(() => Math.abs(day.flickable.contentY + day.flickable.height / 2 - middle) < 1,
                  2000, "the current hour is centred")
    }

    function test_currentTimeLineMovesEverySixtySeconds() {
        const day = makeDay({configuration: Qt.createQmlObject(
            "import Tovrela; CalendarDayConfiguration { hourHeight: 120 }", testCase)})
        const indicator = findChild(day, "dayCurrentTime")
        verify(indicator.visible)
        const row = findChild(indicator, "currentTimeRow")
        const start = row.y
        const now = day.viewModel.currentDate
        compare(start, (now.getHours() * 60 + now.getMinutes()) * 2)
        Fixtures.advanceClock(59)
        compare(row.y, start)
        Fixtures.advanceClock(1)
        tryCompare(row, "y", start + 2)
        // Not drawn on another day.
        day.date = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 12)
        verify(!indicator.visible)
    }

    function test_blocksFollowTheHostScaleAndStayOnTheirDay() {
        const day = makeDay({configuration: Qt.createQmlObject(
            "import Tovrela; CalendarDayConfiguration { hourHeight: 120 }", testCase)})
        const vm = day.viewModel
        const d = day.date
        const event = vm.newEvent(new Date(d.getFullYear(), d.getMonth(), d.getDate(), 9, 30),
                                  new Date(d.getFullYear(), d.getMonth(), d.getDate(), 10, 15))
                        .withChanges({title: "Scaled"})
        vm.addEvent(event)
        tryCompare(day.eventGrid, "count", 1, 3000)
        // After the opening scroll to the current hour.
        wait(600)
        day.flickable.contentY = 1000
        waitForRendering(day)
        let block = null
        const find = item => {
            if (item.eventId === event.id && item.eventMoved !== undefined)
                block = item
            for (let i = 0; i < item.children.length && !block; ++i)
                find(item.children[i])
        }
        find(day)
        verify(block)
        compare(block.y, 9.5 * 120)
        compare(block.height, 90)
        compare(block.x, 50)
        compare(block.width, 350)
        // 60 points down at 120 per hour is half an hour; 300 sideways stays on the day.
        mousePress(block, 20, 30)
        mouseMove(block, 40, 50)
        mouseMove(block, 320, 90)
        mouseRelease(block, 320, 90)
        tryVerify(() => vm.eventById(event.id).startTime.getHours() === 10, 3000)
        const moved = vm.eventById(event.id)
        compare(moved.startTime.getMinutes(), 0)
        compare(moved.startTime.getDate(), d.getDate())
        compare((moved.endTime - moved.startTime) / 60000, 45)
    }
}

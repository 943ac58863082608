import QtQuick
import QtQuick.Controls
import QtTest
import Tovrela
import TovrelaTest

// An event block's gestures and marks: the resize strips start on the distance travelled, a
// lifted block casts its shadow, a selected one glows, one happening now shows its dot.
TestCase {
    id: testCase

    name: "EventBlock"
    width: 400
    height: 400
    visible: true
    when: windowShown

    property var resized: []
    property var requests: []
    // The event the blocks show, as the calendar hands it out.
    property var sampleEvent: null

    EventPopoverManager { id: manager }

    Component {
        id: blockComponent

        EventView {
            x: 40
            y: 60
            width: 140
            height: 120
            eventId: "E1"
            title: "Review"
            blockColor: "#78B9E6"
            event: testCase.sampleEvent
            startTime: new Date(2027, 0, 14, 10, 0)
            endTime: new Date(2027, 0, 14, 12, 0)
            hourHeight: 60
            // What a 120-point block shows, as the layout hands it over.
            showsTimeRange: true
            showsStatusRow: true
            popoverManager: manager
            onEventResized: (id, start, end) => testCase.resized.push({id: id, start: start, end: end})
            onEventDeleted: event => testCase.requests.push({kind: "delete", event: event})
            onEventTapped: event => testCase.requests.push({kind: "edit", event: event})
        }
    }

    function initTestCase() {
        const calendar = Fixtures.makeAppViewModels().calendarViewModel
        sampleEvent = calendar.newEvent(new Date(2027, 0, 14, 10, 0), new Date(2027, 0, 14, 12, 0))
                          .withChanges({title: "Review"})
        verify(sampleEvent.isValid)
    }

    function init() {
        resized = []
        requests = []
        manager.activePopoverId = ""
    }

    // A mark is made only while it shows.
    function shows(block, name) {
        const mark = findChild(block, name)
        return mark !== null && mark.visible
    }

    function makeBlock(properties) {
        const block = createTemporaryObject(blockComponent, testCase, properties || {})
        verify(block)
        waitForRendering(block)
        return block
    }

    function test_theResizeStripsStartOnTheDistanceTravelled_data() {
        return [
            {tag: "10 sideways and 5 down reports the unchanged times", top: false, dx: 10, dy: 5,
             reports: true, hours: 12, minutes: 0},
            {tag: "3 down is no gesture", top: false, dx: 0, dy: 3, reports: false},
            {tag: "20 down ends a quarter later", top: false, dx: 0, dy: 20, reports: true,
             hours: 12, minutes: 15},
            {tag: "the top edge 25 down starts at the nearest quarter", top: true, dx: 0, dy: 25,
             reports: true, hours: 10, minutes: 30},
            {tag: "the top edge 3 up is no gesture", top: true, dx: 0, dy: -3, reports: false},
        ]
    }

    function test_theResizeStripsStartOnTheDistanceTravelled(data) {
        const block = makeBlock()
        const y = data.top ? 2 : block.height - 2
        mousePress(block, 70, y)
        mouseMove(block, 70 + data.dx / 2, y + data.dy / 2)
        mouseMove(block, 70 + data.dx, y + data.dy)
        compare(data.top ? block.isResizingTop : block.isResizingBottom, data.reports)
        verify(!block.isDragging)
        if (data.reports)
            verify(shows(block, "liftShadow"))
        mouseRelease(block, 70 + data.dx, y + data.dy)
        compare(resized.length, data.reports ? 1 : 0)
        verify(!block.isResizingTop && !block.isResizingBottom)
        verify(!shows(block, "liftShadow"))
        if (data.reports) {
            const moved = data.top ? resized[0].start : resized[0].end
            const kept = data.top ? resized[0].end : resized[0].start
            compare(kept.getTime(), (data.top ? block.endTime : block.startTime).getTime())
            compare(moved.getHours(), data.hours)
            compare(moved.getMinutes(), data.minutes)
        }
    }

    // The place shares what the title and the time leave, and is drawn without a layout loop.
    function test_aPlaceFitsBesideTheTitleAndTime() {
        failOnWarning(/Binding loop/)
        const block = makeBlock({location: "Room 4", showsLocation: true,
                                 timeRange: "10:00 - 12:00"})
        const place = findChild(block, "eventLocation")
        verify(place !== null && place.visible)
        compare(place.text, "Room 4")
        verify(place.width > 0 && place.width <= place.implicitWidth)
        block.width = 60
        tryVerify(() => place.width === 0 || !place.visible)
    }

    // A title that wraps takes the whole line, leaving the time no room, and lays out once.
    function test_aWrappedTitleLeavesNoRoomForTheTime() {
        failOnWarning(/Binding loop/)
        // Made before its column has a width, as a week's blocks are.
        const block = makeBlock({title: "Event 8 long title words here", width: 0,
                                 timeRange: "11:00 AM - 1:00 PM"})
        // The time is made once its line has room for it.
        const time = () => findChild(block, "blockTime")
        block.width = 122
        verify(!shows(block, "blockTime"))
        block.width = 400
        tryVerify(() => shows(block, "blockTime") && time().width > 0)
        block.width = 90
        tryVerify(() => !shows(block, "blockTime"))
    }

    // The time is made only where the title leaves it room: a week holds hundreds of blocks
    // whose title fills its line, and each would otherwise lay out a time it never shows.
    function test_theTimeIsMadeOnlyWhereTheTitleLeavesRoom_data() {
        return [
            {tag: "a title that fills a narrow block", width: 48, made: false},
            {tag: "a title with room after it", width: 220, made: true},
        ]
    }

    function test_theTimeIsMadeOnlyWhereTheTitleLeavesRoom(data) {
        const block = makeBlock({title: "Event 1798", width: data.width,
                                 timeRange: "11:00 AM - 1:00 PM"})
        if (data.made)
            verify(shows(block, "blockTime"))
        else
            compare(findChild(block, "blockTime"), null)
    }

    // Over an edge the pointer says the block can be resized there.
    function test_theEdgesShowTheResizeCursor() {
        const block = makeBlock()
        const gesture = findChild(block, "blockGesture")
        mouseMove(block, 70, 2)
        compare(gesture.cursorShape, Qt.SizeVerCursor)
        mouseMove(block, 70, 60)
        compare(gesture.cursorShape, Qt.ArrowCursor)
        mouseMove(block, 70, block.height - 1)
        compare(gesture.cursorShape, Qt.SizeVerCursor)
    }

    // The menu is made at the first right click: "Delete Event", then "Edit Event", each asking
    // the host with the block's own event.
    function test_theContextMenuAsksToDeleteOrEdit() {
        const block = makeBlock()
        compare(block.contextMenu, null)
        for (const kind of ["delete", "edit"]) {
            mouseClick(block, 70, 60, Qt.RightButton)
            const menu = block.contextMenu
            tryVerify(() => menu.opened, 1000)
            compare(menu.itemAt(0).text, "Delete Event")
            compare(menu.itemAt(1).text, "Edit Event")
            menu.itemAt(kind === "delete" ? 0 : 1).triggered()
            menu.close()
            tryVerify(() => !menu.visible, 1000)
        }
        compare(requests.map(r => r.kind), ["delete", "edit"])
        verify(requests.every(r => r.event.id === sampleEvent.id))
        compare(manager.activePopoverId, "")
    }

    function test_aMoveLiftsTheBlock() {
        const block = makeBlock()
        mousePress(block, 70, 50)
        mouseMove(block, 70, 60)
        mouseMove(block, 70, 80)
        verify(block.isDragging)
        verify(shows(block, "liftShadow"))
        mouseRelease(block, 70, 80)
        verify(!shows(block, "liftShadow"))
    }

    // The block travels with the pointer; its label and the drop mark both give where it lands.
    function test_aMovedBlockShowsTheTimesItLandsAt() {
        const block = makeBlock({timeRange: "10:00 AM - 12:00 PM"})
        mousePress(block, 70, 50)
        mouseMove(block, 70, 80)
        mouseMove(block, 70, 110)
        verify(block.isDragging)
        compare(findChild(block, "dropTime").text, "11:00 AM")
        compare(findChild(block, "blockTime").text, "11:00 AM - 1:00 PM")
        mouseRelease(block, 70, 110)
        compare(findChild(block, "blockTime").text, "10:00 AM - 12:00 PM")
    }

    function test_aSelectedBlockGlows() {
        const block = makeBlock()
        verify(!shows(block, "selectionGlow"))
        manager.activePopoverId = "E1"
        verify(shows(block, "selectionGlow"))
        manager.activePopoverId = ""
        verify(!shows(block, "selectionGlow"))
    }

    function test_theHappeningNowDot_data() {
        return [
            {tag: "happening and tall", happening: true, statusRow: true, shown: true},
            {tag: "happening but short", happening: true, statusRow: false, shown: false},
            {tag: "not happening", happening: false, statusRow: true, shown: false},
        ]
    }

    function test_theHappeningNowDot(data) {
        const block = makeBlock({isHappeningNow: data.happening, showsStatusRow: data.statusRow})
        const dot = findChild(block, "happeningNowDot")
        compare(dot !== null && dot.visible, data.shown)
    }
}

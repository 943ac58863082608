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
            popoverManager: manager
            onEventResized: (id, start, end) => testCase.resized.push({id: id, start: start, end: end})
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
        manager.activePopoverId = ""
    }

    function makeBlock(properties) {
        const block = createTemporaryObject(blockComponent, testCase, properties || {})
        verify(block)
        waitForRendering(block)
        return block
    }

    function test_theResizeStripsStartOnTheDistanceTravelled_data() {
        return [
            {tag: "10 sideways and 5 down reports the unchanged times", dx: 10, dy: 5, reports: true,
             endHours: 12, endMinutes: 0},
            {tag: "3 down is no gesture", dx: 0, dy: 3, reports: false},
            {tag: "20 down ends a quarter later", dx: 0, dy: 20, reports: true,
             endHours: 12, endMinutes: 15},
        ]
    }

    function test_theResizeStripsStartOnTheDistanceTravelled(data) {
        const block = makeBlock()
        const y = block.height - 2
        mousePress(block, 70, y)
        mouseMove(block, 70 + data.dx / 2, y + data.dy / 2)
        mouseMove(block, 70 + data.dx, y + data.dy)
        compare(block.isResizingBottom, data.reports)
        if (data.reports)
            verify(findChild(block, "liftShadow").visible)
        mouseRelease(block, 70 + data.dx, y + data.dy)
        compare(resized.length, data.reports ? 1 : 0)
        verify(!block.isResizingBottom)
        verify(!findChild(block, "liftShadow").visible)
        if (data.reports) {
            compare(resized[0].start.getTime(), block.startTime.getTime())
            compare(resized[0].end.getHours(), data.endHours)
            compare(resized[0].end.getMinutes(), data.endMinutes)
        }
    }

    function test_aMoveLiftsTheBlock() {
        const block = makeBlock()
        mousePress(block, 70, 50)
        mouseMove(block, 70, 60)
        mouseMove(block, 70, 80)
        verify(block.isDragging)
        verify(findChild(block, "liftShadow").visible)
        mouseRelease(block, 70, 80)
        verify(!findChild(block, "liftShadow").visible)
    }

    function test_aSelectedBlockGlows() {
        const block = makeBlock()
        verify(!findChild(block, "selectionGlow").visible)
        manager.activePopoverId = "E1"
        verify(findChild(block, "selectionGlow").visible)
        manager.activePopoverId = ""
        verify(!findChild(block, "selectionGlow").visible)
    }

    function test_theHappeningNowDot_data() {
        return [
            {tag: "happening and tall", happening: true, height: 60, shown: true},
            {tag: "happening but short", happening: true, height: 36, shown: false},
            {tag: "not happening", happening: false, height: 60, shown: false},
        ]
    }

    function test_theHappeningNowDot(data) {
        const block = makeBlock({isHappeningNow: data.happening, height: data.height})
        const dot = findChild(block, "happeningNowDot")
        compare(dot !== null && dot.visible, data.shown)
    }
}

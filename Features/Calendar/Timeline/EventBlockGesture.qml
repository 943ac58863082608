import QtQuick
import Tovrela

// An event block's clicks, its context menu and the one drag that moves the block or, begun on
// its top or bottom `edgeHeight` points, resizes it. The drag's state is the block's, so its
// drawing follows it; where the drag put the event leaves through the block's signals.
MouseArea {
    id: gesture

    // The EventView this gesture belongs to.
    required property Item block
    readonly property real edgeHeight: 5
    // What the press began: "move", or "top" or "bottom" for an edge. It starts once the
    // pointer travelled 10 points, in any direction.
    property string kind: "move"
    property point pressPoint
    property bool started: false
    property bool pressedWhileShowing: false
    // A single click is taken once the double-click interval has passed; the timer is made at
    // the block's first click.
    property Timer singleClickTimer: null

    function edgeAt(y) {
        return y < edgeHeight ? "top" : y >= height - edgeHeight ? "bottom" : "move"
    }
    function travel(mouse) {
        const here = mapToItem(block.parent, mouse.x, mouse.y)
        return Qt.point(here.x - pressPoint.x, here.y - pressPoint.y)
    }

    // The state of a drag of `kind` that travelled `d` points in the host.
    function followDrag(kind, d) {
        block.makeLiftParts()
        if (kind === "top") {
            block.isResizingTop = true
            block.topResizeOffset = d.y
        } else if (kind === "bottom") {
            block.isResizingBottom = true
            block.bottomResizeOffset = d.y
        } else {
            const b = block
            b.isDragging = true
            b.dragOffset = TimelineMath.dragDisplacement(d.x, d.y, b.dayWidth(), b.hourHeight, b.multiDay)
            b.landingOffset = TimelineMath.dragLanding(d.x, d.y, b.dayWidth(), b.hourHeight, b.multiDay)
            b.dragPreviewTimeSlot = TimelineMath.dragTargetStart(b.startTime, d.x, d.y, b.dayWidth(),
                                                                 b.hourHeight, b.multiDay)
        }
    }

    // Reports where the drag put the event. The block may be rebuilt by the change it reports,
    // so it is at rest first.
    function endDrag(kind, d) {
        const b = block
        const id = b.eventId
        if (kind === "move") {
            const target = TimelineMath.dragTargetStart(b.startTime, d.x, d.y, b.dayWidth(),
                                                        b.hourHeight, b.multiDay)
            resetDrag()
            b.eventMoved(id, target)
            return
        }
        const start = kind === "top"
            ? TimelineMath.resizedStart(b.startTime, b.endTime, d.y, b.hourHeight) : b.startTime
        const end = kind === "bottom"
            ? TimelineMath.resizedEnd(b.startTime, b.endTime, d.y, b.hourHeight) : b.endTime
        resetDrag()
        b.eventResized(id, start, end)
    }

    function resetDrag() {
        const b = block
        b.isDragging = false
        b.isResizingTop = false
        b.isResizingBottom = false
        b.dragOffset = Qt.point(0, 0)
        b.dragPreviewTimeSlot = null
        b.topResizeOffset = 0
        b.bottomResizeOffset = 0
    }

    objectName: "blockGesture"
    width: block.width
    height: Math.max(block.height, 20)
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    preventStealing: true
    hoverEnabled: true
    cursorShape: (pressed ? kind : edgeAt(mouseY)) === "move" ? Qt.ArrowCursor : Qt.SizeVerCursor

    onPressed: mouse => {
        pressPoint = mapToItem(block.parent, mouse.x, mouse.y)
        kind = mouse.button === Qt.LeftButton ? edgeAt(mouse.y) : "move"
        started = false
        pressedWhileShowing = block.isShowingPopover
    }
    onPositionChanged: mouse => {
        if (!(mouse.buttons & Qt.LeftButton))
            return
        const d = travel(mouse)
        if (!started && Math.hypot(d.x, d.y) < 10)
            return
        started = true
        followDrag(kind, d)
    }
    onReleased: mouse => {
        if (started && block.isLifted())
            endDrag(kind, travel(mouse))
    }
    onCanceled: resetDrag()
    onClicked: mouse => {
        if (started)
            return
        if (mouse.button === Qt.RightButton) {
            block.popupContextMenu()
            return
        }
        if (!singleClickTimer) {
            singleClickTimer = Qt.createComponent("EventBlockClickTimer.qml").createObject(gesture)
            singleClickTimer.triggered.connect(() => block.togglePopover(pressedWhileShowing))
        }
        singleClickTimer.restart()
    }
    onDoubleClicked: mouse => {
        if (mouse.button !== Qt.LeftButton)
            return
        if (singleClickTimer)
            singleClickTimer.stop()
        block.eventTapped(block.event)
    }
}

import QtQuick
import QtQuick.Controls
import Tovrela

// One timed event as a block in a day column or the day timeline. A single click opens or
// closes its editor popover (deferred by the double-click interval, so a double click only
// asks the host to edit); dragging moves it, dragging its top or bottom edge resizes it; the
// context menu deletes or edits. Every change leaves through a signal: the block writes nothing.
Item {
    id: block

    required property var event
    required property string eventId
    required property string title
    required property string blockColor
    required property date startTime
    required property date endTime
    property string timeRange: ""
    property var location
    property bool isRecurring: false
    property string status: "confirmed"
    property bool isLocal: false
    property bool isTaskBlock: false
    property bool isAllDay: false
    property string accessibilityLabel: title
    property int columnIndex: 0
    property int totalColumns: 1
    // Points per hour of the host; the week grid draws at 60, the day timeline at its own.
    property real hourHeight: TimelineMath.hourHeight
    // Only hosts that show several days let a sideways drag change the day.
    property bool multiDay: true
    property EventPopoverManager popoverManager
    property CalendarViewModel viewModel

    readonly property real dayWidth: width * Math.max(totalColumns, 1)
    readonly property bool isShowingPopover: popoverManager !== null
        && popoverManager.activePopoverId === eventId
    readonly property color baseColor: TimelineMath.hexColor(blockColor)

    property bool isDragging: false
    property bool isResizingTop: false
    property bool isResizingBottom: false
    property point dragOffset: Qt.point(0, 0)
    property real topResizeOffset: 0
    property real bottomResizeOffset: 0
    property var dragPreviewTimeSlot: null

    signal eventMoved(string eventId, date newStart)
    signal eventResized(string eventId, date newStart, date newEnd)
    signal eventTapped(var event)
    signal eventDeleted(var event)
    signal eventUpdated(var event)
    signal taskUpdated(var task)
    // Emitted when a single click is taken (after the double-click interval).
    signal singleClicked()

    Accessible.role: Accessible.Button
    Accessible.name: accessibilityLabel
    Accessible.description: "Double tap to edit, drag to move, drag bottom edge to resize"

    function togglePopover() {
        if (popoverManager)
            popoverManager.toggle(eventId)
        singleClicked()
    }

    // The block itself.
    Item {
        id: body

        width: block.width
        height: Math.max(block.height, 20)
        scale: block.isDragging ? 1.02 : 1.0
        transform: Translate { x: block.dragOffset.x; y: block.dragOffset.y }

        Behavior on scale { SpringAnimation { spring: 3; damping: 0.7 } }

        Rectangle {
            id: fill

            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: 2
            radius: 6
            color: TimelineMath.fade(block.baseColor, block.isTaskBlock ? 0.15 : 0.9)
            border.width: block.isShowingPopover ? 3 : (block.isDragging || block.isResizingTop
                || block.isResizingBottom) ? 2 : (block.isTaskBlock ? 1 : 0)
            border.color: block.isShowingPopover ? "white"
                : (block.isDragging || block.isResizingTop || block.isResizingBottom)
                  ? Theme.accent : TimelineMath.fade(block.baseColor, 0.3)
        }

        Loader {
            x: 4
            y: 4
            width: parent.width - 8
            height: parent.height - 8
            clip: true
            sourceComponent: block.isTaskBlock ? taskBlockContent : regularEventContent
        }
    }

    Component {
        id: regularEventContent

        Item {
            Row {
                id: titleRow

                width: parent.width
                spacing: 6

                Text {
                    text: block.title
                    width: Math.min(implicitWidth, parent.width)
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: "white"
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Text {
                    visible: !block.isAllDay && block.height > 30
                    text: block.timeRange
                    font.pixelSize: 10
                    color: Qt.rgba(1, 1, 1, 0.8)
                    elide: Text.ElideRight
                }
                Text {
                    visible: block.location !== undefined && block.location !== null
                        && block.location !== "" && block.height > 50
                    text: block.location === undefined || block.location === null ? "" : block.location
                    font.pixelSize: 10
                    color: Qt.rgba(1, 1, 1, 0.7)
                    elide: Text.ElideRight
                }
            }
            Row {
                anchors.bottom: parent.bottom
                spacing: 2

                SymbolImage {
                    visible: block.isLocal
                    name: "clock.badge.exclamationmark"
                    size: 10
                    color: "white"
                }
                SymbolImage {
                    visible: block.height > 40 && block.isRecurring
                    name: "repeat"
                    size: 10
                    color: "white"
                    opacity: 0.7
                }
                SymbolImage {
                    visible: block.height > 40 && (block.status === "tentative" || block.status === "cancelled")
                    name: block.status === "tentative" ? "questionmark.circle.fill" : "xmark.circle.fill"
                    size: 10
                    color: block.status === "tentative" ? Theme.warning : Theme.error
                }
            }
        }
    }

    Component {
        id: taskBlockContent

        Row {
            spacing: 4

            Text {
                text: block.title
                width: Math.max(0, parent.width - (timeText.visible ? timeText.width + 4 : 0) - 22)
                font.pixelSize: 12
                font.weight: Font.Medium
                color: "white"
                elide: Text.ElideRight
            }
            SymbolImage {
                name: "plus.circle.fill"
                size: 12
                color: Qt.rgba(1, 1, 1, 0.8)
                ToolTip.visible: addHover.hovered
                ToolTip.text: "Add new task"
                HoverHandler { id: addHover }
            }
            Text {
                id: timeText

                visible: !block.isAllDay && block.height > 30
                text: block.timeRange
                font.pixelSize: 10
                color: Qt.rgba(1, 1, 1, 0.8)
            }
        }
    }

    // The resize preview.
    Rectangle {
        visible: block.isResizingTop || block.isResizingBottom
        y: block.topResizeOffset
        width: block.width
        height: TimelineMath.resizePreviewHeight(block.height, block.topResizeOffset,
                                                 block.bottomResizeOffset)
        radius: 6
        color: TimelineMath.fade(block.baseColor, 0.3)
        border.width: 2
        border.color: block.baseColor
    }

    // Clicks, the move drag and the context menu.
    MouseArea {
        id: mover

        property point pressPoint
        property bool moved: false

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        preventStealing: true

        function travel(mouse) {
            const here = mapToItem(block.parent, mouse.x, mouse.y)
            return Qt.point(here.x - pressPoint.x, here.y - pressPoint.y)
        }

        onPressed: mouse => {
            pressPoint = mapToItem(block.parent, mouse.x, mouse.y)
            moved = false
        }
        onPositionChanged: mouse => {
            if (!(mouse.buttons & Qt.LeftButton) || block.isResizingTop || block.isResizingBottom)
                return
            const d = travel(mouse)
            if (!moved && Math.hypot(d.x, d.y) < 10)
                return
            moved = true
            block.isDragging = true
            block.dragOffset = TimelineMath.dragDisplacement(d.x, d.y, block.dayWidth,
                                                             block.hourHeight, block.multiDay)
            block.dragPreviewTimeSlot = TimelineMath.dragTargetStart(block.startTime, d.x, d.y,
                block.dayWidth, block.hourHeight, block.multiDay)
        }
        onReleased: mouse => {
            if (!block.isDragging)
                return
            const d = travel(mouse)
            const id = block.eventId
            const target = TimelineMath.dragTargetStart(block.startTime, d.x, d.y, block.dayWidth,
                                                        block.hourHeight, block.multiDay)
            block.isDragging = false
            block.dragOffset = Qt.point(0, 0)
            block.dragPreviewTimeSlot = null
            block.eventMoved(id, target)
        }
        onCanceled: {
            block.isDragging = false
            block.dragOffset = Qt.point(0, 0)
            block.dragPreviewTimeSlot = null
        }
        onClicked: mouse => {
            if (moved)
                return
            if (mouse.button === Qt.RightButton) {
                contextMenu.popup()
                return
            }
            singleClickTimer.restart()
        }
        onDoubleClicked: mouse => {
            if (mouse.button !== Qt.LeftButton)
                return
            singleClickTimer.stop()
            block.eventTapped(block.event)
        }
    }

    Timer {
        id: singleClickTimer

        interval: Qt.styleHints.mouseDoubleClickInterval
        onTriggered: block.togglePopover()
    }

    // The two resize strips, above the move drag.
    Repeater {
        model: ["top", "bottom"]

        MouseArea {
            id: strip

            required property string modelData
            readonly property bool isTop: modelData === "top"
            property real pressY
            property bool active: false

            width: block.width
            height: 5
            y: isTop ? 0 : Math.max(block.height, 20) - height
            cursorShape: Qt.SizeVerCursor
            hoverEnabled: true
            preventStealing: true

            onPressed: mouse => {
                pressY = mapToItem(block.parent, mouse.x, mouse.y).y
                active = false
            }
            onPositionChanged: mouse => {
                if (!pressed)
                    return
                const dy = mapToItem(block.parent, mouse.x, mouse.y).y - pressY
                if (!active && Math.abs(dy) < 10)
                    return
                active = true
                if (isTop) {
                    block.isResizingTop = true
                    block.topResizeOffset = dy
                } else {
                    block.isResizingBottom = true
                    block.bottomResizeOffset = dy
                }
            }
            onReleased: mouse => {
                if (!active)
                    return
                const dy = mapToItem(block.parent, mouse.x, mouse.y).y - pressY
                active = false
                // The block may be rebuilt by the change it reports: reset first.
                const id = block.eventId
                const start = isTop ? TimelineMath.resizedStart(block.startTime, block.endTime, dy,
                                                                block.hourHeight)
                                    : block.startTime
                const end = isTop ? block.endTime
                                  : TimelineMath.resizedEnd(block.startTime, block.endTime, dy,
                                                            block.hourHeight)
                block.isResizingTop = false
                block.isResizingBottom = false
                block.topResizeOffset = 0
                block.bottomResizeOffset = 0
                block.eventResized(id, start, end)
            }
            onCanceled: {
                active = false
                block.isResizingTop = false
                block.isResizingBottom = false
                block.topResizeOffset = 0
                block.bottomResizeOffset = 0
            }
        }
    }

    // The drop indicator travels with the block.
    DragPreviewIndicator {
        visible: block.isDragging && block.dragPreviewTimeSlot !== null
        previewTime: block.dragPreviewTimeSlot === null ? new Date() : block.dragPreviewTimeSlot
        width: block.width
        x: block.dragOffset.x
        y: block.dragOffset.y
        z: 999
        opacity: 0.6
    }

    Menu {
        id: contextMenu

        MenuItem {
            text: "Delete Event"
            palette.windowText: Theme.error
            onTriggered: block.eventDeleted(block.event)
        }
        MenuItem {
            text: "Edit Event"
            onTriggered: block.eventTapped(block.event)
        }
    }

    Popup {
        id: popover

        parent: Overlay.overlay
        width: 400
        height: 420
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        // Beside the block, kept inside the window.
        x: {
            if (!parent)
                return 0
            const place = block.mapToItem(parent, block.width + 8, 0)
            const fitsRight = place.x + width <= parent.width
            const left = block.mapToItem(parent, -width - 8, 0).x
            return Math.max(0, Math.min(fitsRight ? place.x : left, parent.width - width))
        }
        y: parent ? Math.max(0, Math.min(block.mapToItem(parent, 0, 0).y, parent.height - height)) : 0
        background: null

        onClosed: {
            const id = block.eventId
            const manager = block.popoverManager
            Qt.callLater(() => { if (manager) manager.clearIfActive(id) })
        }

        contentItem: Loader {
            active: popover.visible
            sourceComponent: EventEditingPopover {
                event: block.event
                viewModel: block.viewModel
                onCloseRequested: popover.close()
                onSaved: savedEvent => { popover.close(); block.eventUpdated(savedEvent) }
                onDeleteRequested: deletedEvent => { popover.close(); block.eventDeleted(deletedEvent) }
            }
        }
    }

    onIsShowingPopoverChanged: {
        if (isShowingPopover)
            popover.open()
        else if (popover.visible)
            popover.close()
    }
}

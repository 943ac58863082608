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
    // Read when the block is drawn; nothing here follows the clock by itself.
    property bool isHappeningNow: false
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
    // The small symbols at the block's foot (unsynced, repeating, tentative or cancelled) and
    // the happening-now dot: most blocks show none, and then none of it is made.
    readonly property bool hasFootMarks: isLocal
        || (height > 40 && (isHappeningNow || isRecurring || status === "tentative"
                            || status === "cancelled"))

    property bool isDragging: false
    property bool isResizingTop: false
    property bool isResizingBottom: false
    property point dragOffset: Qt.point(0, 0)
    // Where a move would put the block, from its place now.
    property point landingOffset: Qt.point(0, 0)
    property real topResizeOffset: 0
    property real bottomResizeOffset: 0
    property var dragPreviewTimeSlot: null
    // A block on the move gives the times it would land at.
    readonly property string shownTimeRange: isDragging && dragPreviewTimeSlot !== null
        ? TimelineMath.timeRange(dragPreviewTimeSlot,
                                 new Date(dragPreviewTimeSlot.getTime() + (endTime - startTime)))
        : timeRange
    readonly property bool isLifted: isDragging || isResizingTop || isResizingBottom

    signal eventMoved(string eventId, date newStart)
    signal eventResized(string eventId, date newStart, date newEnd)
    signal eventTapped(var event)
    signal eventDeleted(var event)
    signal eventUpdated(var event)
    // Emitted when a single click is taken (after the double-click interval).
    signal singleClicked()

    Accessible.role: Accessible.Button
    Accessible.name: accessibilityLabel
    Accessible.description: "Double tap to edit, drag to move, drag bottom edge to resize"

    // `wasShowing`: the popover was open when the click began. That press, outside the
    // popover, has already closed it (its state clears on the next turn), so the click only
    // keeps it closed instead of opening it again.
    function togglePopover(wasShowing) {
        if (popoverManager) {
            if (wasShowing)
                popoverManager.clearIfActive(eventId)
            else
                popoverManager.toggle(eventId)
        }
        singleClicked()
    }

    // Clicks, the context menu and the one drag that moves the block or, begun on its top or
    // bottom `edgeHeight` points, resizes it. Under the block's drawing: a task block's add
    // button and rows take their own clicks, a press on its title or time still moves it.
    readonly property real edgeHeight: 5

    MouseArea {
        id: gesture

        objectName: "blockGesture"
        // What the press began: "move", or "top" or "bottom" for an edge. It starts once the
        // pointer travelled 10 points, in any direction.
        property string kind: "move"
        property point pressPoint
        property bool started: false
        property bool pressedWhileShowing: false

        function edgeAt(y) {
            return y < block.edgeHeight ? "top" : y >= height - block.edgeHeight ? "bottom" : "move"
        }
        function travel(mouse) {
            const here = mapToItem(block.parent, mouse.x, mouse.y)
            return Qt.point(here.x - pressPoint.x, here.y - pressPoint.y)
        }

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
            block.followDrag(kind, d)
        }
        onReleased: mouse => {
            if (started && block.isLifted)
                block.endDrag(kind, travel(mouse))
        }
        onCanceled: block.resetDrag()
        onClicked: mouse => {
            if (started)
                return
            if (mouse.button === Qt.RightButton) {
                block.popupContextMenu()
                return
            }
            if (!block.singleClickTimer)
                block.singleClickTimer = singleClickTimerComponent.createObject(block)
            block.singleClickTimer.restart()
        }
        onDoubleClicked: mouse => {
            if (mouse.button !== Qt.LeftButton)
                return
            if (block.singleClickTimer)
                block.singleClickTimer.stop()
            block.eventTapped(block.event)
        }
    }

    // A single click is taken once the double-click interval has passed; the timer is made at
    // the block's first click.
    property Timer singleClickTimer: null

    Component {
        id: singleClickTimerComponent

        Timer {
            interval: Qt.styleHints.mouseDoubleClickInterval
            onTriggered: block.togglePopover(gesture.pressedWhileShowing)
        }
    }

    // The state of a drag of `kind` that travelled `d` points in the host.
    function followDrag(kind, d) {
        if (kind === "top") {
            isResizingTop = true
            topResizeOffset = d.y
        } else if (kind === "bottom") {
            isResizingBottom = true
            bottomResizeOffset = d.y
        } else {
            isDragging = true
            dragOffset = TimelineMath.dragDisplacement(d.x, d.y, dayWidth, hourHeight, multiDay)
            landingOffset = TimelineMath.dragLanding(d.x, d.y, dayWidth, hourHeight, multiDay)
            dragPreviewTimeSlot = TimelineMath.dragTargetStart(startTime, d.x, d.y, dayWidth,
                                                               hourHeight, multiDay)
        }
    }

    // Reports where the drag put the event. The block may be rebuilt by the change it reports,
    // so it is at rest first.
    function endDrag(kind, d) {
        const id = eventId
        if (kind === "move") {
            const target = TimelineMath.dragTargetStart(startTime, d.x, d.y, dayWidth, hourHeight,
                                                        multiDay)
            resetDrag()
            eventMoved(id, target)
            return
        }
        const start = kind === "top" ? TimelineMath.resizedStart(startTime, endTime, d.y, hourHeight)
                                     : startTime
        const end = kind === "bottom" ? TimelineMath.resizedEnd(startTime, endTime, d.y, hourHeight)
                                      : endTime
        resetDrag()
        eventResized(id, start, end)
    }

    function resetDrag() {
        isDragging = false
        isResizingTop = false
        isResizingBottom = false
        dragOffset = Qt.point(0, 0)
        dragPreviewTimeSlot = null
        topResizeOffset = 0
        bottomResizeOffset = 0
    }

    // The block itself.
    Item {
        id: body

        x: block.dragOffset.x
        y: block.dragOffset.y
        width: block.width
        height: Math.max(block.height, 20)

        Rectangle {
            id: fill

            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: 2
            radius: 6
            color: TimelineMath.fade(block.baseColor, block.isTaskBlock ? 0.15 : 0.9)
            border.width: block.isShowingPopover ? 3 : block.isLifted ? 2 : (block.isTaskBlock ? 1 : 0)
            // Without a border (most blocks) its colour is not worked out.
            border.color: block.isShowingPopover ? "white"
                : block.isLifted ? Theme.accent
                : block.isTaskBlock ? TimelineMath.fade(block.baseColor, 0.3) : "transparent"
        }

        // A task block: its header and the tasks packed into it.
        Loader {
            x: 4
            y: 4
            width: parent.width - 8
            height: parent.height - 8
            active: block.isTaskBlock
            sourceComponent: taskBlockHeader
        }

        // An ordinary event: the title first; the time and the place share what it leaves,
        // elided at the block's edge rather than drawn past it.
        Row {
            id: titleRow

            visible: !block.isTaskBlock
            x: 4
            y: 4
            width: parent.width - 8
            spacing: 6

            Text {
                id: regularTitle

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
                id: regularTime

                objectName: "blockTime"
                visible: !block.isAllDay && block.height > 30 && width > 0
                text: block.shownTimeRange
                width: Math.min(implicitWidth, Math.max(0, titleRow.width - regularTitle.width
                                                            - titleRow.spacing))
                font.pixelSize: 10
                color: Qt.rgba(1, 1, 1, 0.8)
                elide: Text.ElideRight
            }
            // Most events have no place: then nothing is made for it.
            Loader {
                active: block.location !== undefined && block.location !== null
                    && block.location !== "" && block.height > 50
                visible: width > 0
                // The loader takes its text's width: a width set here from the text's own
                // would be handed back to the text and loop.
                sourceComponent: Text {
                    objectName: "eventLocation"
                    width: Math.min(implicitWidth, Math.max(0, titleRow.width - regularTitle.width
                        - (regularTime.visible ? regularTime.width + titleRow.spacing : 0)
                        - titleRow.spacing))
                    text: block.location
                    font.pixelSize: 10
                    color: Qt.rgba(1, 1, 1, 0.7)
                    elide: Text.ElideRight
                }
            }
        }
        Loader {
            x: 4
            y: parent.height - 4 - height
            active: !block.isTaskBlock && block.hasFootMarks
            sourceComponent: footMarks
        }
    }

    Component {
        id: footMarks

        Row {
            spacing: 2

            // Offline or not yet uploaded: the common mark, so it is made with the row.
            SymbolImage {
                visible: block.isLocal
                name: "clock.badge.exclamationmark"
                size: 10
                color: "white"
            }
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: block.height > 40 && (block.isRecurring || block.isHappeningNow
                    || block.status === "tentative" || block.status === "cancelled")
                sourceComponent: rareMarks
            }
        }
    }

    // Repeating, tentative or cancelled, and happening now.
    Component {
        id: rareMarks

        Row {
            spacing: 2

            SymbolImage {
                visible: block.isRecurring
                name: "repeat"
                size: 10
                color: "white"
                opacity: 0.7
            }
            SymbolImage {
                visible: block.status === "tentative" || block.status === "cancelled"
                name: block.status === "tentative" ? "questionmark.circle.fill" : "xmark.circle.fill"
                size: 10
                color: block.status === "tentative" ? Theme.warning : Theme.error
            }
            Rectangle {
                objectName: "happeningNowDot"
                anchors.verticalCenter: parent.verticalCenter
                visible: block.isHappeningNow
                width: 6
                height: 6
                radius: 3
                color: Theme.success
                SequentialAnimation on opacity {
                    running: block.isHappeningNow
                    loops: Animation.Infinite
                    NumberAnimation { from: 1; to: 0.3; duration: 1000; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 0.3; to: 1; duration: 1000; easing.type: Easing.InOutQuad }
                }
            }
        }
    }

    // The lift: the block grows a little while it is moved, on a spring, and the marks of a
    // lifted or selected block and the previews of where a drag puts it. All of it is made the
    // first time the block is lifted or selected, and kept.
    property QtObject liftSpring: null
    property Item liftMarksItem: null
    property Item dragPreviewsItem: null

    function makeLiftParts() {
        if (liftMarksItem)
            return
        liftSpring = liftSpringComponent.createObject(block)
        liftMarksItem = liftMarks.createObject(body)
        dragPreviewsItem = dragPreviews.createObject(block)
    }
    onIsLiftedChanged: if (isLifted) makeLiftParts()
    onIsDraggingChanged: {
        if (isDragging)
            makeLiftParts()
        if (!liftSpring)
            return
        // Retargeted while it runs, so it keeps its speed, as a behaviour would.
        liftSpring.to = isDragging ? 1.02 : 1.0
        if (!liftSpring.running)
            liftSpring.start()
    }

    Component {
        id: liftSpringComponent

        SpringAnimation {
            target: body
            property: "scale"
            spring: 3
            damping: 0.7
        }
    }

    Component {
        id: liftMarks

        Item {
            // Under the block's fill and text, as the first of its parts.
            z: -1
            anchors.fill: parent

            // Lifted while dragged or resized: a soft shadow two points below.
            Rectangle {
                objectName: "liftShadow"
                visible: block.isLifted
                y: fill.y + 2
                width: fill.width
                height: fill.height
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.2)
                border.width: 2
                border.color: Qt.rgba(0, 0, 0, 0.1)
            }
            // Selected (its popover open): a white glow around the outline.
            Rectangle {
                objectName: "selectionGlow"
                visible: block.isShowingPopover
                x: fill.x - 4
                y: fill.y - 4
                width: fill.width + 8
                height: fill.height + 8
                radius: 10
                color: "transparent"
                border.width: 4
                border.color: Qt.rgba(1, 1, 1, 0.35)
            }
        }
    }

    Component {
        id: dragPreviews

        Item {
            // A move: the block's outline where it lands.
            Rectangle {
                objectName: "movePreview"
                visible: block.isDragging
                x: block.landingOffset.x
                y: block.landingOffset.y
                width: block.width
                height: Math.max(block.height, 20)
                radius: 6
                color: TimelineMath.fade(block.baseColor, 0.3)
                border.width: 2
                border.color: block.baseColor
            }
            // A resize: the block's new extent.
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
            // A move's drop indicator travels with the block.
            DragPreviewIndicator {
                visible: block.isDragging && block.dragPreviewTimeSlot !== null
                width: block.width
                x: block.dragOffset.x
                y: block.dragOffset.y
                opacity: 0.6
                previewTime: block.dragPreviewTimeSlot === null ? new Date() : block.dragPreviewTimeSlot
            }
        }
    }

    Component {
        id: taskBlockHeader

        Column {
            id: taskBlockColumn

            spacing: 2

            Row {
                width: parent.width
                spacing: 4

                // The title keeps up to half the row (all of it that it needs when the time does
                // not fit beside it); the time takes the rest, elided.
                Text {
                    id: headerTitle

                    readonly property real room: Math.max(0, parent.width - 22)

                    text: block.title
                    width: Math.max(0, timeText.visible
                        ? Math.max(Math.min(implicitWidth, room / 2), room - timeText.implicitWidth - 4)
                        : room)
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: "white"
                    elide: Text.ElideRight
                }
                AbstractButton {
                    objectName: "addTaskButton"
                    width: 16
                    height: 16
                    enabled: block.viewModel !== null
                    Accessible.name: "Add new task"
                    ToolTip.visible: hovered
                    ToolTip.text: "Add new task"
                    onClicked: taskList.toggleNewTaskField()
                    contentItem: SymbolImage {
                        name: "plus.circle.fill"
                        size: 12
                        color: Qt.rgba(1, 1, 1, 0.8)
                    }
                    background: null
                }
                Text {
                    id: timeText

                    visible: !block.isAllDay && block.height > 30
                    text: block.shownTimeRange
                    width: Math.max(0, Math.min(implicitWidth, headerTitle.room - headerTitle.width - 4))
                    font.pixelSize: 10
                    color: Qt.rgba(1, 1, 1, 0.8)
                    elide: Text.ElideRight
                }
            }
            // From the lists' live models, through the calendar's task blocks.
            TaskBlockTaskList {
                id: taskList

                objectName: "taskBlockTaskList"
                visible: block.viewModel !== null && taskBlockColumn.height - 20 >= 20
                width: parent.width
                // No taller than its rows, so a click below them reaches the block.
                height: Math.min(Math.max(0, taskBlockColumn.height - 20), contentHeight)
                event: block.event
                scheduler: block.viewModel ? block.viewModel.taskBlocks : null
                baseColor: block.baseColor
            }
        }
    }

    // The context menu, made at its first use.
    property Menu contextMenu: null

    function popupContextMenu() {
        if (!contextMenu)
            contextMenu = contextMenuComponent.createObject(block)
        contextMenu.popup()
    }

    Component {
        id: contextMenuComponent

        Menu {
            id: contextMenu

            MenuItem {
                id: deleteItem

                objectName: "deleteEventItem"
                text: "Delete Event"
                onTriggered: block.eventDeleted(block.event)
                // Drawn here: a palette set on an item of a menu does not reach its text.
                contentItem: Row {
                    spacing: 8
                    leftPadding: deleteItem.leftPadding > 0 ? 0 : 8
                    SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "trash"; size: 14; color: Theme.error }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: deleteItem.text
                        font: deleteItem.font
                        color: Theme.error
                    }
                }
            }
            MenuItem {
                id: editItem

                objectName: "editEventItem"
                text: "Edit Event"
                onTriggered: block.eventTapped(block.event)
                contentItem: Row {
                    spacing: 8
                    leftPadding: editItem.leftPadding > 0 ? 0 : 8
                    SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "pencil"; size: 14; color: Theme.primaryText }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: editItem.text
                        font: editItem.font
                        color: Theme.primaryText
                    }
                }
            }
        }
    }

    // The editor popover, made when it opens: inside the window beside the block when it fits
    // there, else as a window of its own beside the block on its screen (the floating sidebar's
    // narrow pane, a small window). Either closes on Escape, on a click outside it, and when the
    // block goes; the state is cleared on the next turn, and only while it names this event.
    readonly property size popoverSize: Qt.size(400, 420)
    // Where the open popover is, and the popover: a window of its own, or the popup inside the
    // block's window. Nothing of it exists while it is closed.
    property var popoverPlacement: null
    property QtObject popoverHost: null
    readonly property Window popoverWindow: popoverHost !== null && popoverPlacement.ownWindow
        ? popoverHost : null
    readonly property Popup popoverPopup: popoverHost !== null && !popoverPlacement.ownWindow
        ? popoverHost.popup : null

    function openPopover() {
        closePopover()
        popoverPlacement = EventPopoverPlacement.place(block, popoverSize.width, popoverSize.height)
        popoverHost = (popoverPlacement.ownWindow ? popoverWindowComponent : popoverInWindow)
            .createObject(block)
    }

    function closePopover() {
        if (popoverHost === null)
            return
        const host = popoverHost
        popoverHost = null
        host.destroy()
    }

    function popoverClosed() {
        if (popoverManager)
            popoverManager.clearIfActiveLater(eventId)
    }

    Component {
        id: popoverInWindow

        Item {
            readonly property alias popup: popover

            Popup {
                id: popover

                objectName: "eventPopover"
                parent: Overlay.overlay
                x: block.popoverPlacement.x
                y: block.popoverPlacement.y
                width: block.popoverSize.width
                height: block.popoverSize.height
                padding: 0
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                background: null
                Component.onCompleted: open()
                onClosed: block.popoverClosed()

                contentItem: EventEditingPopover {
                    event: block.event
                    viewModel: block.viewModel
                    onCloseRequested: popover.close()
                    onSaved: savedEvent => { popover.close(); block.eventUpdated(savedEvent) }
                    onDeleteRequested: deletedEvent => { popover.close(); block.eventDeleted(deletedEvent) }
                }
            }
        }
    }

    Component {
        id: popoverWindowComponent

        Window {
            id: popupWindow

            // Closes once: hides first, then reports.
            function dismiss() {
                if (!visible)
                    return
                visible = false
                block.popoverClosed()
            }

            objectName: "eventPopoverWindow"
            flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
            transientParent: block.Window.window
            x: block.popoverPlacement.x
            y: block.popoverPlacement.y
            width: block.popoverSize.width
            height: block.popoverSize.height
            minimumWidth: width
            maximumWidth: width
            minimumHeight: height
            maximumHeight: height
            color: Theme.groupedBackground
            title: "Edit Event"
            visible: true
            Component.onCompleted: requestActivate()
            onClosing: dismiss()

            // A click outside takes the focus away.
            PopupWindowFocus {
                window: popupWindow
                onFocusLost: popupWindow.dismiss()
            }

            EventEditingPopover {
                anchors.fill: parent
                radius: 0
                focus: true
                // A window of its own inherits nothing of the main window's palette.
                palette.window: Theme.toolbarBackground
                palette.windowText: Theme.primaryText
                palette.base: Theme.secondaryBackground
                palette.text: Theme.primaryText
                palette.button: Theme.groupedBackground
                palette.buttonText: Theme.primaryText
                palette.highlight: Theme.brand
                palette.highlightedText: "#FFFFFF"
                palette.light: Theme.groupedBackground
                palette.mid: Theme.secondaryBackground
                palette.dark: Theme.background
                event: block.event
                viewModel: block.viewModel
                onCloseRequested: popupWindow.dismiss()
                onSaved: savedEvent => { popupWindow.dismiss(); block.eventUpdated(savedEvent) }
                onDeleteRequested: deletedEvent => { popupWindow.dismiss(); block.eventDeleted(deletedEvent) }
            }
        }
    }

    onIsShowingPopoverChanged: {
        if (isShowingPopover) {
            makeLiftParts()
            openPopover()
        } else {
            closePopover()
        }
    }
    // A block that goes (its event deleted, moved to another day, another week shown) takes
    // its popover with it.
    Component.onDestruction: {
        if (isShowingPopover)
            popoverClosed()
    }
}

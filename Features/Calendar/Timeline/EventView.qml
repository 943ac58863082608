import QtQuick
import QtQuick.Controls
import Tovrela

// One timed event as a block in a day column or the day timeline. A single click opens or
// closes its editor popover (deferred by the double-click interval, so a double click only
// asks the host to edit); dragging moves it, dragging its top or bottom edge resizes it; the
// context menu deletes or edits. Every change leaves through a signal: the block writes nothing.
//
// A block is made for every event of the shown days, so while it is merely shown it carries
// only its look and its gesture, and little that follows anything: the hosts fill its
// properties from their models' roles. The lift, the drag previews, the click timer, the menu
// and the popover, and what follows the block's drag or selection, are made the first time
// they are needed.
Item {
    id: block

    required property calendarEventGadget event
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
    // What the block is called aloud; its title when the host gives nothing more.
    property string accessibilityLabel
    // Read when the block is drawn; nothing here follows the clock by itself.
    property bool isHappeningNow: false
    property int columnIndex: 0
    property int totalColumns: 1
    // The lines the block's height leaves room for; the layout decides them with its size.
    property bool showsTimeRange: false
    property bool showsLocation: false
    property bool showsStatusRow: false
    property bool showsTaskRows: false
    // Points per hour of the host; the week grid draws at 60, the day timeline at its own.
    property real hourHeight: TimelineMath.hourHeight
    // Only hosts that show several days let a sideways drag change the day.
    property bool multiDay: true
    property EventPopoverManager popoverManager
    property CalendarViewModel viewModel

    readonly property bool isShowingPopover: popoverManager !== null
        && popoverManager.activePopoverId === eventId

    property bool isDragging: false
    property bool isResizingTop: false
    property bool isResizingBottom: false
    property point dragOffset: Qt.point(0, 0)
    // Where a move would put the block, from its place now.
    property point landingOffset: Qt.point(0, 0)
    property real topResizeOffset: 0
    property real bottomResizeOffset: 0
    property var dragPreviewTimeSlot: null

    signal eventMoved(string eventId, date newStart)
    signal eventResized(string eventId, date newStart, date newEnd)
    signal eventTapped(var event)
    signal eventDeleted(var event)
    signal eventUpdated(var event)
    // Emitted when a single click is taken (after the double-click interval).
    signal singleClicked()

    Accessible.role: Accessible.Button
    Accessible.name: accessibilityLabel || title
    Accessible.description: "Double tap to edit, drag to move, drag bottom edge to resize"

    // The width of the block's day: a drag crosses to another day by this much.
    function dayWidth() {
        return width * Math.max(totalColumns, 1)
    }
    function isLifted() {
        return isDragging || isResizingTop || isResizingBottom
    }
    // The block's time text; a block on the move gives the times it would land at.
    function shownTimeRange() {
        return isDragging && dragPreviewTimeSlot !== null
            ? TimelineMath.timeRange(dragPreviewTimeSlot,
                                     new Date(dragPreviewTimeSlot.getTime() + (endTime - startTime)))
            : timeRange
    }

    // A part of the block made at its first use, from its own file beside this one.
    function makePart(file, parent) {
        return Qt.createComponent(file).createObject(parent, {block: block})
    }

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

    // Under the block's drawing: a task block's add button and rows take their own clicks, a
    // press on its title or time still moves it.
    EventBlockGesture {
        block: block
    }

    EventBlockLook {
        id: body

        block: block
    }

    // The lift: the block grows a little while it is moved, on a spring, with the marks of a
    // lifted or selected block and the previews of where a drag puts it. Made the first time
    // the block is lifted or selected, and kept; from then on the look follows the drag.
    property EventBlockLift lift: null
    property Item dragPreviews: null

    function makeLiftParts() {
        if (lift)
            return
        lift = makePart("EventBlockLift.qml", body)
        dragPreviews = makePart("EventBlockDragPreviews.qml", block)
        body.followLift()
    }
    // The gesture makes the lift before it moves or resizes the block.
    onIsDraggingChanged: {
        if (isDragging)
            makeLiftParts()
        if (lift)
            lift.grow(isDragging)
    }

    // The context menu, made at its first use.
    property Menu contextMenu: null

    function popupContextMenu() {
        if (!contextMenu)
            contextMenu = makePart("EventBlockMenu.qml", block)
        contextMenu.popup()
    }

    // The editor popover, made when it opens: inside the window beside the block when it fits
    // there, else as a window of its own beside the block on its screen (the floating sidebar's
    // narrow pane, a small window). Either closes on Escape, on a click outside it, and when the
    // block goes; the state is cleared on the next turn, and only while it names this event.
    readonly property size popoverSize: "400x420"
    // Where the open popover is, and the popover: a window of its own, or the popup inside the
    // block's window. Nothing of it exists while it is closed.
    property var popoverPlacement: null
    property QtObject popoverHost: null
    property Window popoverWindow: null
    property Popup popoverPopup: null

    function openPopover() {
        closePopover()
        popoverPlacement = EventPopoverPlacement.place(block, popoverSize.width, popoverSize.height)
        popoverHost = makePart(popoverPlacement.ownWindow ? "EventPopoverWindow.qml"
                                                          : "EventPopoverInWindow.qml", block)
        popoverWindow = popoverPlacement.ownWindow ? popoverHost : null
        popoverPopup = popoverPlacement.ownWindow ? null : popoverHost.popup
    }

    function closePopover() {
        if (popoverHost === null)
            return
        const host = popoverHost
        popoverHost = null
        popoverWindow = null
        popoverPopup = null
        host.destroy()
    }

    function popoverClosed() {
        if (popoverManager)
            popoverManager.clearIfActiveLater(eventId)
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

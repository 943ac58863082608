import QtQuick
import Tovrela

// The timed events of one day of the week grid as event blocks, side by side where they
// overlap, one point per minute. Parts of the column without a block let presses through to
// the grid's drag layer underneath.
Item {
    id: dayColumn

    property date date
    property CalendarViewModel viewModel
    property TaskListsViewModel taskListsViewModel
    property EventPopoverManager popoverManager
    // Blocks of this column being moved now: the grid draws the column over its neighbours
    // then, so the block's landing outline shows in another day's column too.
    property int movingBlocks: 0
    readonly property bool moving: movingBlocks > 0

    signal eventMoved(string eventId, date newStart)
    signal eventResized(string eventId, date newStart, date newEnd)
    signal eventTapped(calendarEventGadget event)
    signal eventDeleted(calendarEventGadget event)
    signal eventUpdated(calendarEventGadget event)

    DayEventLayoutModel {
        id: layout

        viewModel: dayColumn.viewModel
        taskListsViewModel: dayColumn.taskListsViewModel
        date: dayColumn.date
        availableWidth: dayColumn.width
        hourHeight: TimelineMath.hourHeight
        wholeMinutes: true
    }

    Repeater {
        model: layout

        EventView {
            // The layout's roles fill these (and the block's own required properties) and
            // keep them current as the repeater's model changes: nothing here is a binding to
            // keep or to run when a new week refills the blocks.
            required x
            required y
            required width
            required height
            required isHappeningNow
            required columnIndex
            required timeRange
            required location
            required isRecurring
            required status
            required isLocal
            required isTaskBlock
            required accessibilityLabel
            required totalColumns
            required showsTimeRange
            required showsLocation
            required showsStatusRow
            required showsTaskRows

            onIsDraggingChanged: dayColumn.movingBlocks += isDragging ? 1 : -1
            Component.onDestruction: if (isDragging) dayColumn.movingBlocks -= 1

            popoverManager: dayColumn.popoverManager
            viewModel: dayColumn.viewModel

            onEventMoved: (id, start) => dayColumn.eventMoved(id, start)
            onEventResized: (id, start, end) => dayColumn.eventResized(id, start, end)
            onEventTapped: e => dayColumn.eventTapped(e)
            onEventDeleted: e => dayColumn.eventDeleted(e)
            onEventUpdated: e => dayColumn.eventUpdated(e)
        }
    }
}

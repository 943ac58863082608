import QtQuick
import Tovrela

// The timed events of one day of the week grid as event blocks, side by side where they
// overlap, one point per minute. Parts of the column without a block let presses through to
// the grid's drag layer underneath.
Item {
    id: column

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
    signal eventTapped(var event)
    signal eventDeleted(var event)
    signal eventUpdated(var event)

    DayEventLayoutModel {
        id: layout

        viewModel: column.viewModel
        taskListsViewModel: column.taskListsViewModel
        date: column.date
        availableWidth: column.width
        hourHeight: TimelineMath.hourHeight
        wholeMinutes: true
    }

    Repeater {
        model: layout

        EventView {
            required property var model

            onIsDraggingChanged: column.movingBlocks += isDragging ? 1 : -1
            Component.onDestruction: if (isDragging) column.movingBlocks -= 1

            x: model.blockX
            y: model.blockY
            width: model.blockWidth
            height: model.blockHeight
            event: model.event
            eventId: model.eventId
            title: model.title
            blockColor: model.color
            startTime: model.startTime
            endTime: model.endTime
            timeRange: model.timeRange
            location: model.location
            isRecurring: model.isRecurring
            status: model.status
            isLocal: model.isLocal
            isTaskBlock: model.isTaskBlock
            accessibilityLabel: model.accessibilityLabel
            isHappeningNow: model.isHappening
            columnIndex: model.column
            totalColumns: model.totalColumns
            hourHeight: TimelineMath.hourHeight
            multiDay: true
            popoverManager: column.popoverManager
            viewModel: column.viewModel

            onEventMoved: (id, start) => column.eventMoved(id, start)
            onEventResized: (id, start, end) => column.eventResized(id, start, end)
            onEventTapped: e => column.eventTapped(e)
            onEventDeleted: e => column.eventDeleted(e)
            onEventUpdated: e => column.eventUpdated(e)
        }
    }
}

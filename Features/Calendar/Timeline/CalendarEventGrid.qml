import QtQuick
import Tovrela

// The day timeline's layer of event blocks, placed by exact time at the host's hour height and
// side by side where they overlap; the event area starts right of the hour labels. A sideways
// drag here never moves an event to another day: only this day is on screen.
Item {
    id: eventGrid

    property date date
    property CalendarViewModel viewModel
    property real hourLabelWidth: 50
    property real hourHeight: 60
    property TaskListsViewModel taskListsViewModel
    property bool showTasks: true
    property EventPopoverManager popoverManager
    readonly property int count: layout.count

    signal eventMoved(string eventId, date newStart)
    signal eventResized(string eventId, date newStart, date newEnd)
    signal eventTapped(calendarEventGadget event)
    signal eventDeleted(calendarEventGadget event)
    signal eventUpdated(calendarEventGadget event)

    DayEventLayoutModel {
        id: layout

        viewModel: eventGrid.viewModel
        taskListsViewModel: eventGrid.showTasks ? eventGrid.taskListsViewModel : null
        date: eventGrid.date
        originX: eventGrid.hourLabelWidth
        availableWidth: Math.max(0, eventGrid.width - eventGrid.hourLabelWidth)
        hourHeight: eventGrid.hourHeight
        wholeMinutes: false
    }

    Repeater {
        model: layout

        EventView {
            // Filled and kept current from the layout's roles of the same names, as in the
            // week's day columns.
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

            hourHeight: eventGrid.hourHeight
            multiDay: false
            popoverManager: eventGrid.popoverManager
            viewModel: eventGrid.viewModel

            onEventMoved: (id, start) => eventGrid.eventMoved(id, start)
            onEventResized: (id, start, end) => eventGrid.eventResized(id, start, end)
            onEventTapped: e => eventGrid.eventTapped(e)
            onEventDeleted: e => eventGrid.eventDeleted(e)
            onEventUpdated: e => eventGrid.eventUpdated(e)
        }
    }
}

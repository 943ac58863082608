import QtQuick
import QtQuick.Controls
import Tovrela

// The week page's strip of all-day events: each event once, as a pill in the column of the
// day it starts on, packed into rows where no two start on one day.
Item {
    id: strip

    required property var days
    property CalendarViewModel viewModel
    property real rowHeight: 22
    property real eventCornerRadius: 4
    // Kept free at the right edge: the grid's scroll bar below.
    property real trailingInset: TimelineMath.scrollbarWidth

    readonly property real columnWidth: days.length > 0
        ? (width - TimelineMath.hourLabelWidth - trailingInset) / days.length : 0

    signal eventTapped(calendarEventGadget event)

    implicitHeight: (rowHeight + 2) * Math.max(pills.rows, 1) + 4

    AllDayEventsModel {
        id: pills

        viewModel: strip.viewModel
        days: strip.days
        packed: true
    }

    Repeater {
        model: Math.max(strip.days.length - 1, 0)

        Rectangle {
            required property int index

            x: TimelineMath.hourLabelWidth + strip.columnWidth * (index + 1) - 1
            width: 1
            height: strip.height
            color: TimelineMath.fade(Theme.secondaryText, 0.2)
        }
    }

    Repeater {
        model: pills

        AllDayEventPill {
            required property var model

            x: TimelineMath.hourLabelWidth + strip.columnWidth * model.dayIndex + 2
            y: (strip.rowHeight + 2) * model.row + (strip.rowHeight - height) / 2 + 2
            width: strip.columnWidth - 4
            title: model.title
            eventColor: model.color
            onTapped: strip.eventTapped(model.event)
        }
    }
}

import QtQuick
import QtQuick.Controls
import Tovrela

// The day timeline's strip of all-day events: row n holds the n-th all-day event of each date
// in start order, "All Day" labels the first row, and rows beyond maxVisibleRows are counted in
// an overflow row. Every row's label cell is as wide as the hour labels below, so the day
// columns line up with the event area.
Rectangle {
    id: bar

    required property var dates
    property CalendarViewModel viewModel
    property real hourLabelWidth: 50
    property int maxVisibleRows: 2
    property var expandedDates: []

    readonly property int rowsWithEvents: pills.rows
    readonly property int visibleRows: Math.min(rowsWithEvents, Math.max(maxVisibleRows, 0))
    readonly property int hiddenRows: rowsWithEvents - maxVisibleRows
    readonly property real dayWidth: dates.length > 0 ? (width - hourLabelWidth) / dates.length : 0

    signal eventTapped(calendarEventGadget event)

    implicitHeight: 24 * visibleRows + (maxVisibleRows < rowsWithEvents ? 20 : 0)
    color: TimelineMath.fade(Theme.secondaryBackground, 0.05)

    AllDayEventsModel {
        id: pills

        viewModel: bar.viewModel
        days: bar.dates
        packed: false
    }

    Repeater {
        model: bar.visibleRows

        Item {
            required property int index

            y: index * 24
            width: bar.width
            height: 24

            Text {
                visible: parent.index === 0
                width: bar.hourLabelWidth - 8
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: "All Day"
                font.pixelSize: 10
                color: Theme.secondaryText
            }
            Rectangle {
                visible: parent.index < bar.visibleRows - 1
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: TimelineMath.fade(Theme.secondaryText, 0.3)
            }
        }
    }

    Repeater {
        model: pills

        Rectangle {
            id: pill

            required property var model
            readonly property color baseColor: TimelineMath.hexColor(model.color)

            visible: model.row < bar.visibleRows
            x: bar.hourLabelWidth + bar.dayWidth * model.dayIndex + 2
            y: model.row * 24 + 2
            width: bar.dayWidth - 4
            height: 20
            radius: 4
            color: TimelineMath.fade(baseColor, hover.hovered ? 0.3 : 0.2)
            border.width: 0.5
            border.color: TimelineMath.fade(baseColor, 0.5)
            Accessible.role: Accessible.Button
            Accessible.name: model.title

            Behavior on color { ColorAnimation { duration: 150 } }

            Row {
                x: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8; height: 8; radius: 4
                    color: pill.baseColor
                }
                Text {
                    width: pill.width - 24
                    text: pill.model.title
                    font.pixelSize: 12
                    color: Theme.primaryText
                    elide: Text.ElideRight
                }
            }
            HoverHandler { id: hover }
            TapHandler { onTapped: bar.eventTapped(pill.model.event) }
        }
    }

    Item {
        visible: bar.maxVisibleRows < bar.rowsWithEvents
        y: 24 * bar.visibleRows
        width: bar.width
        height: 20

        AbstractButton {
            objectName: "allDayOverflow"
            anchors.centerIn: parent
            contentItem: Row {
                spacing: 4
                SymbolImage {
                    name: bar.expandedDates.length === 0 ? "chevron.down" : "chevron.up"
                    size: 10
                    color: Theme.accent
                }
                Text {
                    text: bar.hiddenRows + " more"
                    font.pixelSize: 10
                    color: Theme.accent
                }
            }
            onClicked: bar.expandedDates = bar.expandedDates.length === 0 ? bar.dates : []
        }
    }
}

import QtQuick
import QtQuick.Controls
import Tovrela

// One day of the month grid: its number (today marked, other months dimmed) and the events
// that start on it as coloured lines, with "+N more" when they do not all fit. A click on the
// day hands 09:00 of it to the grid; a click on a line opens its event instead (one click is
// one action), and the line's context menu deletes it.
Rectangle {
    id: cell

    required property var date
    required property CalendarViewModel viewModel
    property int maxLines: 3
    // Told by the grid, which works them out once for all its cells.
    property bool inShownMonth: true
    property bool isToday: false
    // With more events than lines, the last line says how many are left out.
    readonly property int shownCount: dayEvents.count
    readonly property int hiddenCount: dayEvents.totalCount - shownCount

    signal dayTapped(var date)
    signal eventTapped(calendarEventGadget event)
    signal eventDeleted(calendarEventGadget event)

    CalendarDayEventsModel {
        id: dayEvents

        viewModel: cell.viewModel
        date: cell.date
        maxLines: cell.maxLines
    }

    color: inShownMonth ? "transparent" : Qt.rgba(0, 0, 0, 0.12)
    border.color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.08)
    border.width: 1

    // Under the lines: a press a line takes never reaches the day.
    MouseArea {
        objectName: "dayArea"
        anchors.fill: parent
        onClicked: {
            const nine = new Date(cell.date.getFullYear(), cell.date.getMonth(),
                                  cell.date.getDate(), 9, 0, 0)
            cell.dayTapped(isNaN(nine.getTime()) ? cell.date : nine)
        }
    }

    Rectangle {
        id: badge

        objectName: "dayBadge"
        x: 4
        y: 4
        width: 24
        height: 24
        radius: 12
        color: cell.isToday ? "#78B9E6" : "transparent"

        Text {
            objectName: "dayNumber"
            anchors.centerIn: parent
            text: cell.date.getDate()
            font.pixelSize: 13
            font.bold: cell.isToday
            color: cell.inShownMonth ? Theme.primaryText : Theme.tertiaryText
            opacity: cell.inShownMonth ? 1.0 : 0.6
        }
    }

    // The lines' fills are a layer of their own under their texts: drawn apart, the fills of
    // a day go to the screen together and so do its texts, where a fill between every two
    // texts would have each line drawn on its own.
    Column {
        anchors.left: dayColumn.left
        anchors.right: dayColumn.right
        anchors.top: dayColumn.top
        spacing: lines.spacing
        opacity: lines.opacity

        Repeater {
            model: dayEvents

            delegate: Rectangle {
                id: fill

                required property string colorHex

                width: parent.width
                height: 16
                radius: 3
                readonly property color tint: colorHex !== "" ? colorHex
                                                              : Theme.defaultCategoryColorHex
                color: Qt.rgba(tint.r, tint.g, tint.b, 0.28)

                // Square, and kept off the fill's rounded corners: a rounded stripe this thin
                // costs as much to draw as the fill itself.
                Rectangle {
                    y: 1
                    width: 3
                    height: parent.height - 2
                    color: fill.tint
                }
            }
        }
    }

    Column {
        id: dayColumn

        anchors.top: badge.bottom
        anchors.topMargin: 2
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 2

        Column {
            id: lines

            width: parent.width
            spacing: 2
            // Days of other months are dimmed here, once for all their lines.
            opacity: cell.inShownMonth ? 1.0 : 0.6

            Repeater {
                model: dayEvents

                delegate: Item {
                    id: line

                    required property int index
                    required property string title
                    required property bool isAllDay
                    required property string timeText
                    // The whole event is read only when the line is used: most lines never are.
                    function event() {
                        return dayEvents.data(dayEvents.index(index, 0),
                                              CalendarDayEventsModel.EventRole)
                    }

                    objectName: "eventLine_" + title
                    width: parent.width
                    height: 16

                    // The time comes first whatever the title's script; the title, a text of its
                    // own, takes its own direction beside it.
                    Text {
                        id: lineTime

                        objectName: "eventLineTime"
                        // Its own width: the text is empty for an all-day line. A width read from
                        // `visible` loops while the grid is made hidden.
                        visible: !line.isAllDay
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        text: line.timeText
                        color: Theme.primaryText
                        font.pixelSize: 10
                        textFormat: Text.PlainText
                    }
                    Text {
                        objectName: "eventLineTitle"
                        anchors.left: lineTime.right
                        anchors.right: parent.right
                        anchors.leftMargin: line.isAllDay ? 0 : 4
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignLeft
                        text: line.title
                        color: Theme.primaryText
                        font.pixelSize: 10
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: (mouse) => {
                            if (mouse.button === Qt.RightButton) {
                                // Made at its first use: most lines are never right-clicked.
                                menuLoader.active = true
                                menuLoader.item.popup()
                            } else {
                                cell.eventTapped(line.event())
                            }
                        }
                    }
                    ToolTip.visible: lineHover.hovered
                    ToolTip.delay: 600
                    ToolTip.text: line.title
                    HoverHandler { id: lineHover }

                    Loader {
                        id: menuLoader

                        active: false
                        sourceComponent: Menu {
                            objectName: "eventMenu"
                            MenuItem {
                                objectName: "deleteEventItem"
                                text: "Delete Event"
                                onTriggered: cell.eventDeleted(line.event())
                            }
                        }
                    }
                }
            }
        }

        Text {
            objectName: "moreEvents"
            visible: cell.hiddenCount > 0
            text: "+" + cell.hiddenCount + " more"
            color: Theme.secondaryText
            font.pixelSize: 10
        }
    }
}

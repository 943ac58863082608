import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// A month calendar with an optional hour and minute field. `selectedDate` is what the picker
// shows and edits; `picked` tells the user's changes apart from a caller loading a date.
// Picking a day keeps the time of day of the date it replaces.
Item {
    id: picker

    property date selectedDate: new Date()
    property bool showsTime: false
    // The month on screen; follows selectedDate, and the arrows move it on their own.
    property int shownYear: new Date().getFullYear()
    property int shownMonth: new Date().getMonth()
    readonly property int cellSize: 30
    readonly property int firstWeekday: Qt.locale().firstDayOfWeek % 7

    signal picked(date date)

    onSelectedDateChanged: showMonth(selectedDate.getFullYear(), selectedDate.getMonth())
    Component.onCompleted: showMonth(selectedDate.getFullYear(), selectedDate.getMonth())

    // As wide as the month grid or the widest row, whichever is wider, so a popup sized to
    // the picker holds all of it.
    implicitWidth: Math.max(7 * cellSize, layout.implicitWidth) + 16
    implicitHeight: layout.implicitHeight + 16

    function showMonth(year, month) {
        const first = new Date(year, month, 1)
        shownYear = first.getFullYear()
        shownMonth = first.getMonth()
    }

    function pickDay(year, month, day) {
        const current = selectedDate
        const next = new Date(year, month, day, current.getHours(), current.getMinutes(),
                              current.getSeconds(), current.getMilliseconds())
        selectedDate = next
        showMonth(next.getFullYear(), next.getMonth())
        picked(next)
    }

    function setTime(hours, minutes) {
        const current = selectedDate
        const next = new Date(current.getFullYear(), current.getMonth(), current.getDate(),
                              hours, minutes, 0, 0)
        selectedDate = next
        picked(next)
    }

    function dayAt(index) {
        const first = new Date(shownYear, shownMonth, 1)
        const lead = (first.getDay() - firstWeekday + 7) % 7
        return new Date(shownYear, shownMonth, 1 - lead + index)
    }

    ColumnLayout {
        id: layout

        anchors.fill: parent
        anchors.margins: 8
        spacing: 6

        RowLayout {
            Layout.fillWidth: true

            ToolButton {
                objectName: "previousMonth"
                implicitWidth: picker.cellSize
                implicitHeight: picker.cellSize
                contentItem: SymbolImage { name: "chevron.left"; size: 16; color: Theme.primaryText }
                onClicked: picker.showMonth(picker.shownYear, picker.shownMonth - 1)
            }
            Text {
                objectName: "monthTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: Qt.locale().standaloneMonthName(picker.shownMonth) + " " + picker.shownYear
                color: Theme.primaryText
                font.pixelSize: Theme.bodySize
                font.weight: Font.DemiBold
            }
            ToolButton {
                objectName: "nextMonth"
                implicitWidth: picker.cellSize
                implicitHeight: picker.cellSize
                contentItem: SymbolImage { name: "chevron.right"; size: 16; color: Theme.primaryText }
                onClicked: picker.showMonth(picker.shownYear, picker.shownMonth + 1)
            }
        }

        Grid {
            objectName: "dayGrid"
            columns: 7
            Layout.alignment: Qt.AlignHCenter

            Repeater {
                model: 7
                delegate: Text {
                    required property int index
                    width: picker.cellSize
                    horizontalAlignment: Text.AlignHCenter
                    text: Qt.locale().standaloneDayName((picker.firstWeekday + index) % 7,
                                                        Locale.NarrowFormat)
                    color: Theme.secondaryText
                    font.pixelSize: Theme.captionSize
                }
            }

            Repeater {
                model: 42
                delegate: Rectangle {
                    id: dayCell

                    required property int index
                    readonly property date day: picker.dayAt(index)
                    readonly property bool inMonth: day.getMonth() === picker.shownMonth
                    readonly property bool isSelected: day.getFullYear() === picker.selectedDate.getFullYear()
                                                       && day.getMonth() === picker.selectedDate.getMonth()
                                                       && day.getDate() === picker.selectedDate.getDate()

                    objectName: "day_" + day.getFullYear() + "_" + (day.getMonth() + 1) + "_" + day.getDate()
                    width: picker.cellSize
                    height: picker.cellSize - 4
                    radius: 6
                    color: isSelected ? Theme.accent : dayArea.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : "transparent"

                    Text {
                        anchors.centerIn: parent
                        text: dayCell.day.getDate()
                        font.pixelSize: Theme.bodySize
                        color: dayCell.isSelected ? Theme.background
                                                  : dayCell.inMonth ? Theme.primaryText : Qt.rgba(1, 1, 1, 0.3)
                    }
                    MouseArea {
                        id: dayArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: picker.pickDay(dayCell.day.getFullYear(), dayCell.day.getMonth(),
                                                  dayCell.day.getDate())
                    }
                }
            }
        }

        // Two compact fields, so the time row is no wider than the month grid.
        RowLayout {
            objectName: "timeRow"
            visible: picker.showsTime
            Layout.alignment: Qt.AlignHCenter
            spacing: 4

            SpinBox {
                objectName: "hourBox"
                Layout.preferredWidth: 3 * picker.cellSize
                from: 0
                to: 23
                editable: true
                value: picker.selectedDate.getHours()
                textFromValue: (value, locale) => String(value).padStart(2, "0")
                onValueModified: picker.setTime(value, picker.selectedDate.getMinutes())
            }
            Text {
                text: ":"
                color: Theme.primaryText
            }
            SpinBox {
                objectName: "minuteBox"
                Layout.preferredWidth: 3 * picker.cellSize
                from: 0
                to: 59
                editable: true
                value: picker.selectedDate.getMinutes()
                textFromValue: (value, locale) => String(value).padStart(2, "0")
                onValueModified: picker.setTime(picker.selectedDate.getHours(), value)
            }
        }
    }
}

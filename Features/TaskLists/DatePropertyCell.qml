import QtQuick
import QtQuick.Controls
import Tovrela

// A date value of a table row; a click opens a month calendar and picking a day stores it,
// with the time of day the picker held.
Item {
    id: cell

    required property TaskRowModel rowModel
    required property string definitionId
    property date selectedDate: new Date()

    implicitHeight: 28

    Text {
        objectName: "cellText"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        verticalAlignment: Text.AlignVCenter
        text: cell.rowModel.revision >= 0 && cell.rowModel.cellDisplayText(cell.definitionId)
        color: cell.rowModel.revision >= 0 && cell.rowModel.cellHasValue(cell.definitionId)
               ? Theme.primaryText : Theme.secondaryText
    }

    MouseArea {
        objectName: "dateCellButton"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: picker.open()
    }

    Popup {
        id: picker

        objectName: "datePopup"
        y: cell.height
        padding: 8
        onAboutToShow: {
            const stored = cell.rowModel.cellDate(cell.definitionId)
            if (stored !== undefined)
                cell.selectedDate = stored
            calendar.selectedDate = cell.selectedDate
        }
        background: Rectangle {
            color: Theme.groupedBackground
            radius: 10
            border.color: Qt.rgba(1, 1, 1, 0.12)
        }

        DateTimePicker {
            id: calendar

            objectName: "datePicker"
            onPicked: date => {
                cell.selectedDate = date
                cell.rowModel.pickDate(cell.definitionId, date)
                picker.close()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Tovrela

// A date value of a table row; a click opens a month calendar and picking a day stores it,
// with the time of day the picker held.
Item {
    id: cell

    required property var cellModel
    property date selectedDate: new Date()

    implicitHeight: 28

    Text {
        objectName: "cellText"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        verticalAlignment: Text.AlignVCenter
        text: cell.cellModel.displayText
        color: cell.cellModel.hasValue ? Theme.primaryText : Theme.secondaryText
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
        // Kept inside the window, whatever the row's place on screen.
        margins: 8
        y: cell.height
        padding: 8
        onAboutToShow: {
            if (cell.cellModel.hasDate)
                cell.selectedDate = cell.cellModel.date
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
                picker.close()
                cell.cellModel.date = date
            }
        }
    }
}

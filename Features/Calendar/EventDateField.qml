import QtQuick
import QtQuick.Controls
import Tovrela

// A compact date (and time) field: the value as text; a click opens the app's date-and-time
// picker beneath it.
Row {
    id: field

    property string label
    property date value
    property bool showsTime: true

    signal picked(date date)

    spacing: 8

    Text {
        anchors.verticalCenter: parent.verticalCenter
        width: 70
        text: field.label
        color: Theme.primaryText
        font.pixelSize: 13
    }
    Button {
        id: button

        objectName: "dateField_" + field.label
        text: field.showsTime
              ? TimelineMath.shortDateTime(field.value)
              : field.value.toLocaleDateString(Qt.locale(), Locale.ShortFormat)
        onClicked: pickerPopup.open()

        Popup {
            id: pickerPopup

            y: button.height + 2
            padding: 4
            background: Rectangle { color: Theme.groupedBackground; radius: 8; border.color: Theme.border }

            DateTimePicker {
                selectedDate: field.value
                showsTime: field.showsTime
                onPicked: date => field.picked(date)
            }
        }
    }
}

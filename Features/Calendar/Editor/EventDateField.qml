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
            // Takes the keys while open, so Escape closes the picker and not the editor too;
            // the field has them back afterwards, so the next Escape reaches the editor.
            focus: true
            onClosed: button.forceActiveFocus()
            // Above the field where it would run past the window's bottom edge (the popover's
            // own window is only as tall as the editor).
            onAboutToShow: {
                const below = button.height + 2
                const window = button.Window.window
                const top = button.mapToItem(null, 0, 0).y
                const fitsBelow = !window || top + below + implicitHeight <= window.height - 4
                y = fitsBelow || top - implicitHeight - 2 < 0 ? below : -implicitHeight - 2
            }
            background: Rectangle { color: Theme.groupedBackground; radius: 8; border.color: Theme.border }

            DateTimePicker {
                selectedDate: field.value
                showsTime: field.showsTime
                onPicked: date => field.picked(date)
            }
        }
    }
}

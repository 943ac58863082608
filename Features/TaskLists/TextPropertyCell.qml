import QtQuick
import QtQuick.Controls
import Tovrela

// A text, URL, e-mail or phone value of a table row: its text, or a one-line field while the
// row has put the cell into editing mode. Return commits; nothing else does. `cellModel` is
// the row's property model row: the value is read from it and the commit written to it.
Item {
    id: cell

    required property var cellModel
    required property bool isEditing
    // The row puts the cell into editing mode on a double click in it.
    readonly property string editKey: cellModel.definitionId
    // The field's text; kept between editing sessions.
    property string text: ""

    signal endEditingRequested

    implicitHeight: 28

    Text {
        objectName: "cellText"
        visible: !cell.isEditing
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        text: cell.cellModel.displayText
        color: cell.cellModel.hasValue ? Theme.primaryText : Theme.secondaryText
    }

    Loader {
        active: cell.isEditing
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        sourceComponent: TextField {
            objectName: "cellField"
            background: null
            padding: 0
            color: Theme.primaryText
            placeholderText: "Enter " + cell.cellModel.name.toLowerCase()
            Component.onCompleted: {
                if (cell.cellModel.hasText)
                    cell.text = cell.cellModel.text
                text = cell.text
            }
            onTextEdited: cell.text = text
            onAccepted: {
                cell.cellModel.text = text
                cell.endEditingRequested()
            }
        }
    }
}

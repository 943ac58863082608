import QtQuick
import QtQuick.Controls
import Tovrela

// A number value of a table row, edited as plain text ("2.50"). Return commits when the text
// is one finite number and ends editing either way.
Item {
    id: cell

    required property var cellModel
    required property bool isEditing
    // The row puts the cell into editing mode on a double click in it.
    readonly property string editKey: cellModel.definitionId
    property string numberText: ""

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
            placeholderText: "0"
            Component.onCompleted: {
                if (cell.cellModel.hasNumber)
                    cell.numberText = cell.cellModel.numberText
                text = cell.numberText
            }
            onTextEdited: cell.numberText = text
            onAccepted: {
                // Refused by the model when it is no plain finite number.
                cell.cellModel.numberText = text
                cell.endEditingRequested()
            }
        }
    }
}

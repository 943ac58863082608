import QtQuick
import QtQuick.Controls
import Tovrela

// A number value of a table row, edited as plain text ("2.50"). Return commits when the text
// is one finite number and ends editing either way.
Item {
    id: cell

    required property TaskRowModel rowModel
    required property string definitionId
    required property string name
    required property bool isEditing
    // The row puts the cell into editing mode on a double click in it.
    readonly property string editKey: definitionId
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
        text: cell.rowModel.revision >= 0 && cell.rowModel.cellDisplayText(cell.definitionId)
        color: cell.rowModel.revision >= 0 && cell.rowModel.cellHasValue(cell.definitionId)
               ? Theme.primaryText : Theme.secondaryText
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
                cell.numberText = cell.rowModel.numberCellLoad(cell.definitionId, cell.numberText)
                text = cell.numberText
            }
            onTextEdited: cell.numberText = text
            onAccepted: {
                cell.rowModel.commitNumberText(cell.definitionId, text)
                cell.endEditingRequested()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Tovrela

// A text, URL, e-mail or phone value of a table row: its text, or a one-line field while the
// row has put the cell into editing mode. Return commits; nothing else does.
Item {
    id: cell

    required property TaskRowModel rowModel
    required property string definitionId
    required property string name
    required property bool isEditing
    // The row puts the cell into editing mode on a double click in it.
    readonly property string editKey: definitionId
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
            placeholderText: "Enter " + cell.name.toLowerCase()
            Component.onCompleted: {
                cell.text = cell.rowModel.textCellLoad(cell.definitionId, cell.text)
                text = cell.text
            }
            onTextEdited: cell.text = text
            onAccepted: {
                cell.rowModel.commitText(cell.definitionId, text)
                cell.endEditingRequested()
            }
        }
    }
}

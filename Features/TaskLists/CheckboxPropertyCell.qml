import QtQuick
import Tovrela

// A checkbox value of a table row; a click flips it (an absent value becomes true).
Item {
    id: cell

    required property var cellModel
    readonly property bool checked: cellModel.checked

    implicitHeight: 28

    SymbolImage {
        objectName: "checkboxSymbol"
        anchors.centerIn: parent
        name: cell.checked ? "checkmark.square.fill" : "square"
        size: 16
        color: cell.checked ? Theme.accent : Qt.rgba(235 / 255, 235 / 255, 245 / 255, 0.6)

        MouseArea {
            anchors.fill: parent
            anchors.margins: -6
            onClicked: cell.cellModel.checked = !cell.checked
        }
    }
}

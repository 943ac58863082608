import QtQuick
import QtQuick.Controls
import Tovrela

// An entry of the view-mode menu, marked when its mode is the one shown.
MenuItem {
    id: item

    property bool active: false

    contentItem: Row {
        spacing: 8
        leftPadding: 4

        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: item.active ? "checkmark.circle.fill" : "circle"
            size: 14
            color: item.active ? Theme.accent : Theme.secondaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            color: Theme.primaryText
            font.pixelSize: 13
        }
    }
}

import QtQuick
import Tovrela

// Stands in the detail pane for a screen that this version does not have yet.
Item {
    id: placeholder

    property string title: ""
    property string symbol: ""
    property string message: ""

    Column {
        anchors.centerIn: parent
        spacing: 12

        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            name: placeholder.symbol
            size: 48
            color: Theme.brand
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.title
            color: Theme.primaryText
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }

        Text {
            objectName: "placeholderMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.message
            color: Theme.secondaryText
            font.pixelSize: Theme.bodySize
        }
    }
}

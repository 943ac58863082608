import QtQuick
import Tovrela

// A field's caption with its symbol in front.
Row {
    id: caption

    property string symbol
    property string text
    property color color: Theme.primaryText
    property int pixelSize: 14

    spacing: 6

    SymbolImage {
        anchors.verticalCenter: parent.verticalCenter
        name: caption.symbol
        size: caption.pixelSize
        color: caption.color
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: caption.text
        color: caption.color
        font.pixelSize: caption.pixelSize
    }
}

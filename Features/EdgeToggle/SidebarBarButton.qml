import QtQuick
import QtQuick.Controls
import Tovrela

// A borderless button of the bottom bar: a symbol and a caption in the accent colour.
AbstractButton {
    id: button

    property string symbol: ""

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    opacity: enabled ? 1.0 : 0.5

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    FocusRing { }

    contentItem: Row {
        id: row
        spacing: 4
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: button.symbol
            size: 13
            color: Theme.accent
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font.pixelSize: 11
            color: Theme.accent
        }
    }
    background: null
}

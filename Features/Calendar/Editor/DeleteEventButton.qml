import QtQuick
import QtQuick.Controls
import Tovrela

// The editors' "Delete": the trash symbol and the word, in red.
Button {
    id: button

    text: "Delete"
    palette.buttonText: "red"
    contentItem: Row {
        spacing: 4

        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: "trash"
            size: 14
            color: "red"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font: button.font
            color: "red"
        }
    }
}

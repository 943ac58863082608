import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The floating bar that offers to take a deleted event back. It only shows its text and calls
// its two actions; when it appears and goes is its host's business.
Item {
    id: toast

    property string message: ""

    signal undoClicked()
    signal dismissClicked()

    implicitHeight: bar.implicitHeight

    Rectangle {
        id: bar

        objectName: "undoBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        implicitHeight: row.implicitHeight + 24
        radius: 12
        color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                       Theme.secondaryBackground.b, 0.95)
        border.color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.1)
        border.width: 1

        RowLayout {
            id: row

            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 12
            anchors.bottomMargin: 12
            spacing: 12

            SymbolImage {
                name: "trash"
                color: Theme.secondaryText
            }
            Text {
                objectName: "undoMessage"
                Layout.fillWidth: true
                text: toast.message
                color: Theme.primaryText
                font.pixelSize: Theme.bodySize
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            Button {
                objectName: "undoButton"
                text: "Undo"
                highlighted: true
                onClicked: toast.undoClicked()
            }
            ToolButton {
                objectName: "dismissButton"
                flat: true
                contentItem: SymbolImage {
                    name: "xmark.circle.fill"
                    color: Theme.secondaryText
                }
                onClicked: toast.dismissClicked()
            }
        }
    }
}

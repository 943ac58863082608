import QtQuick
import QtQuick.Controls
import Tovrela

// The toast of the one deletion that can still be taken back: its message, "Undo" and a
// dismiss button. It slides up from the bottom and fades in while shown.
Rectangle {
    id: toast

    property bool shown: false
    property string message: ""

    signal undoRequested()
    signal dismissRequested()

    implicitHeight: 40
    radius: 10
    color: Theme.toolbarBackground
    border.width: 1
    border.color: Theme.border
    opacity: shown ? 1 : 0
    visible: opacity > 0
    transform: Translate { y: toast.shown ? 0 : 20; Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } } }

    Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

    Label {
        anchors { left: parent.left; leftMargin: 12; right: undoButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: toast.message
        elide: Text.ElideRight
        font.pixelSize: 12
        color: Theme.primaryText
    }

    Label {
        id: undoButton

        objectName: "toastUndoButton"
        anchors { right: dismissButton.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
        text: "Undo"
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Theme.accent
        TapHandler { enabled: toast.shown; onTapped: toast.undoRequested() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    SymbolImage {
        id: dismissButton

        objectName: "toastDismissButton"
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        name: "xmark"
        size: 11
        color: Theme.secondaryText
        TapHandler { enabled: toast.shown; onTapped: toast.dismissRequested() }
    }
}

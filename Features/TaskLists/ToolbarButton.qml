import QtQuick
import QtQuick.Controls
import Tovrela

// A toolbar control: a symbol, an optional text and a tooltip.
Rectangle {
    id: button

    property string symbol: ""
    property string label: ""
    property color tint: Theme.primaryText
    property string tip: ""

    signal activated()

    implicitWidth: content.implicitWidth + 16
    implicitHeight: 30
    radius: 6
    color: area.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: label !== "" ? label : tip
    activeFocusOnTab: true
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    Keys.onSpacePressed: activated()

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 6

        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: button.symbol
            size: 18
            color: button.tint
        }
        Text {
            visible: button.label !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            color: button.tint
            font.pixelSize: 13
        }
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activated()
    }

    FocusRing {}

    ToolTip.visible: tip !== "" && (area.containsMouse || activeFocus && FocusVisibility.keyboardActive)
    ToolTip.text: tip
    ToolTip.delay: 500
}

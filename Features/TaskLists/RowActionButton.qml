import QtQuick
import QtQuick.Controls
import Tovrela

// A small symbol button of a row's hover actions, with its tooltip.
Rectangle {
    id: button

    property string symbol: ""
    property color tint: Theme.primaryText
    property string tip: ""
    property real symbolSize: 12

    signal activated()

    width: 20
    height: 20
    radius: 4
    color: Qt.rgba(Theme.groupedBackground.r, Theme.groupedBackground.g,
                   Theme.groupedBackground.b, 0.85)

    SymbolImage {
        anchors.centerIn: parent
        name: button.symbol
        size: button.symbolSize
        color: button.tint
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        Accessible.role: Accessible.Button
        Accessible.name: button.tip
        onClicked: button.activated()
    }

    ToolTip.visible: tip !== "" && area.containsMouse
    ToolTip.text: tip
    ToolTip.delay: 500
}

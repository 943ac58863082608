import QtQuick
import Tovrela

// The drawn tab: a dark rounded bar with a coral border and a chevron pointing into the
// display. The pointer over it brightens the border and the chevron; its window takes the
// clicks.
Item {
    id: tabView

    property bool isRightEdge: false
    readonly property bool isHovered: hover.hovered
    readonly property color coral: "#E06B57"

    Rectangle {
        id: bar

        objectName: "tabBar"
        anchors.fill: parent
        anchors.margins: 1
        radius: 6
        color: Qt.rgba(0, 0, 0, 0.8)
        border.width: 2
        border.color: Qt.rgba(tabView.coral.r, tabView.coral.g, tabView.coral.b,
                              tabView.isHovered ? 1.0 : 0.7)
    }

    SymbolImage {
        objectName: "tabChevron"
        anchors.centerIn: parent
        name: tabView.isRightEdge ? "chevron.left" : "chevron.right"
        size: 9
        font.weight: Font.DemiBold
        color: Qt.rgba(tabView.coral.r, tabView.coral.g, tabView.coral.b,
                       tabView.isHovered ? 1.0 : 0.8)
        scale: tabView.isHovered ? 1.1 : 1.0

        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    }

    HoverHandler { id: hover }
}

import QtQuick
import QtQuick.Window
import Tovrela

// The window of one edge tab. The bar keeps its narrow width, centred, while the window widens
// under the pointer, so a transparent strip opens between the display edge and the bar.
Window {
    id: panel

    required property EdgeTabWindow tab

    title: "Tovrela Edge Tab"
    color: "transparent"
    visible: false

    HoverHandler {
        onHoveredChanged: panel.tab.setPointerInside(hovered)
    }

    EdgeTabView {
        objectName: "edgeTabView"
        width: panel.tab.collapsedWidth
        height: panel.height
        anchors.centerIn: parent
        isRightEdge: panel.tab.isRightEdge
        onTapped: panel.tab.tap()
    }
}

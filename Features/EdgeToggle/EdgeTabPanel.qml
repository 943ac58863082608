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

    // Every move over the panel says the pointer is inside, so a leave that was never
    // reported (the window shrank under the pointer) cannot keep the tab narrow.
    HoverHandler {
        onHoveredChanged: panel.tab.setPointerInside(hovered)
        onPointChanged: {
            if (hovered)
                panel.tab.setPointerInside(true)
        }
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

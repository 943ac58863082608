import QtQuick
import QtQuick.Window
import Tovrela

// The window of one edge tab. The bar keeps its narrow width, centred, while the window widens
// under the pointer, so a transparent strip opens between the display edge and the bar. A click
// anywhere in the window opens the sidebar: a pointer pushed against the display edge lands in
// that strip, not on the bar.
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

    TapHandler {
        objectName: "tabTapHandler"
        onTapped: panel.tab.tap()
    }

    EdgeTabView {
        objectName: "edgeTabView"
        width: panel.tab.collapsedWidth
        height: panel.height
        anchors.centerIn: parent
        isRightEdge: panel.tab.isRightEdge
    }
}

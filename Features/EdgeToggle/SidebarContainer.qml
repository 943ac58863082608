import QtQuick
import Tovrela

// One of the pane's two containers: a rounded, lightly filled box with a thin border, its
// content clipped to the corners.
Item {
    id: container

    property Component content: null

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                       Theme.secondaryBackground.b, 0.5)
        border.width: 1
        border.color: Qt.rgba(Theme.border.r, Theme.border.g, Theme.border.b, Theme.border.a * 0.5)
        clip: true

        Loader {
            anchors.fill: parent
            anchors.margins: 1
            sourceComponent: container.content
        }
    }
}

import QtQuick
import Tovrela

// The translucent panel background: the tint at the given opacity and, over it, a faint dark
// veil where a desktop with behind-window blur would show the blurred backdrop. There is no
// portable behind-window blur, so the veil is a plain translucent fill. No corners, border or
// clipping: callers add those where they want them. (Item already has an opacity of its own,
// so the tint's opacity is called fillOpacity.)
Item {
    id: glass

    property color color: Theme.background
    property real fillOpacity: 1.0

    Rectangle {
        objectName: "glassFill"
        anchors.fill: parent
        color: glass.color
        opacity: glass.fillOpacity
    }

    Rectangle {
        objectName: "glassVeil"
        anchors.fill: parent
        color: "#1E1E1E"
        opacity: 0.3
    }
}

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

    // The veil over the tint is drawn as the one colour the two make together: a panel as
    // large as the window costs a frame as much to fill as all of its contents.
    readonly property color veil: "#1E1E1E"
    readonly property real veilAlpha: 0.3
    readonly property real tintAlpha: color.a * fillOpacity
    readonly property real alpha: veilAlpha + (1 - veilAlpha) * tintAlpha

    Rectangle {
        objectName: "glassFill"
        anchors.fill: parent
        color: {
            const mix = (veil, tint) => (glass.veilAlpha * veil
                                         + (1 - glass.veilAlpha) * glass.tintAlpha * tint)
                                        / glass.alpha
            return Qt.rgba(mix(glass.veil.r, glass.color.r), mix(glass.veil.g, glass.color.g),
                           mix(glass.veil.b, glass.color.b), glass.alpha)
        }
    }
}

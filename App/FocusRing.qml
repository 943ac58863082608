import QtQuick
import Tovrela

// The ring around the control that has the keyboard focus, the one look every screen uses.
// Declared inside the control it rings (or inside the frame of a control that is drawn within
// one); it shows while the keyboard is in use.
Rectangle {
    // The control whose focus the ring shows.
    property Item target: parent
    // How far the ring stands outside the control; 0 inside a parent that clips.
    property real spread: 2
    // Round controls and rounded plates keep their shape.
    property real cornerRadius: parent && parent.radius !== undefined ? parent.radius : 4
    readonly property bool shown: target !== null && target.activeFocus
                                  && FocusVisibility.keyboardActive

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -spread
    visible: shown
    z: 100
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
    radius: cornerRadius + spread
}

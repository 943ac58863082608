import QtQuick
import QtQuick.Controls
import Tovrela

// The rounded-border field of the property editor, drawn in the theme's dark colours.
TextField {
    id: field

    color: Theme.primaryText
    placeholderTextColor: Theme.secondaryText
    selectionColor: Qt.rgba(0x8C / 255, 0xD9 / 255, 0x7B / 255, 0.4)
    selectedTextColor: Theme.primaryText
    font.pixelSize: Theme.bodySize
    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6
    background: Rectangle {
        radius: 6
        color: Theme.background
        border.width: 1
        border.color: field.activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.18)
    }

    FocusRing { cornerRadius: 6 }
}

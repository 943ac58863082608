import QtQuick
import QtQuick.Controls
import Tovrela

// The rounded-border field of the property editor, drawn in the theme's dark colours.
TextField {
    id: field

    color: ShellStyle.primaryText
    placeholderTextColor: ShellStyle.secondaryText
    selectionColor: Qt.rgba(0x8C / 255, 0xD9 / 255, 0x7B / 255, 0.4)
    selectedTextColor: ShellStyle.primaryText
    font.pixelSize: ShellStyle.bodySize
    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6
    background: Rectangle {
        radius: 6
        color: ShellStyle.background
        border.width: 1
        border.color: field.activeFocus ? ShellStyle.accent : Qt.rgba(1, 1, 1, 0.18)
    }
}

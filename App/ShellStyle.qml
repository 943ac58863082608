pragma Singleton
import QtQuick

// The colours and sizes the shell's views use, in one place until the app-wide theme exists.
QtObject {
    readonly property color background: "#0A1F0A"
    readonly property color toolbarBackground: "#0A1F0A"
    readonly property color secondaryBackground: "#142514"
    readonly property color groupedBackground: "#1A2F1A"
    readonly property color primaryText: "#FEF3B0"
    readonly property color secondaryText: Qt.rgba(0xFE / 255, 0xF3 / 255, 0xB0 / 255, 0.8)
    readonly property color accent: "#8CD97B"
    readonly property color spring: "#8CD97B"
    readonly property color success: "#8CD97B"
    readonly property color warning: "#F9A825"
    readonly property color info: "#A6D3F0"
    // The terracotta of the loading mark, the progress bar and the sidebar rail.
    readonly property color brand: "#B55A4B"

    readonly property int largeTitleSize: 26
    readonly property int captionSize: 10
    readonly property int bodySize: 13
}

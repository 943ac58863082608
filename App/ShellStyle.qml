pragma Singleton
import QtQuick
import Tovrela

// The shell's own look beside the theme: the terracotta of the loading mark, the progress bar
// and the sidebar rail, and the type sizes. The theme colours below are the Theme's, kept here
// for views written before the Theme existed; new code reads Theme directly.
QtObject {
    readonly property color background: Theme.background
    readonly property color toolbarBackground: Theme.toolbarBackground
    readonly property color secondaryBackground: Theme.secondaryBackground
    readonly property color groupedBackground: Theme.groupedBackground
    readonly property color primaryText: Theme.primaryText
    readonly property color secondaryText: Theme.secondaryText
    readonly property color accent: Theme.accent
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

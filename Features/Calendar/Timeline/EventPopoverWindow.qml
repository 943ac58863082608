import QtQuick
import QtQuick.Controls
import Tovrela

// An event block's editor popover as a window of its own beside the block on its screen, where
// the block's window has no room for it (the floating sidebar's narrow pane, a small window).
// It closes on Escape, on a click outside it and when its window is closed.
Window {
    id: popupWindow

    // The EventView whose event is edited; it placed the popover.
    required property Item block

    // Closes once: hides first, then reports.
    function dismiss() {
        if (!visible)
            return
        visible = false
        block.popoverClosed()
    }

    objectName: "eventPopoverWindow"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    transientParent: block.Window.window
    x: block.popoverPlacement.x
    y: block.popoverPlacement.y
    width: block.popoverSize.width
    height: block.popoverSize.height
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Theme.groupedBackground
    title: "Edit Event"
    visible: true
    Component.onCompleted: requestActivate()
    onClosing: dismiss()

    // A click outside takes the focus away.
    PopupWindowFocus {
        window: popupWindow
        onFocusLost: popupWindow.dismiss()
    }

    EventEditingPopover {
        anchors.fill: parent
        radius: 0
        focus: true
        // A window of its own inherits nothing of the main window's palette.
        palette.window: Theme.toolbarBackground
        palette.windowText: Theme.primaryText
        palette.base: Theme.secondaryBackground
        palette.text: Theme.primaryText
        palette.button: Theme.groupedBackground
        palette.buttonText: Theme.primaryText
        palette.highlight: Theme.brand
        palette.highlightedText: "#FFFFFF"
        palette.light: Theme.groupedBackground
        palette.mid: Theme.secondaryBackground
        palette.dark: Theme.background
        event: popupWindow.block.event
        viewModel: popupWindow.block.viewModel
        onCloseRequested: popupWindow.dismiss()
        onSaved: savedEvent => { popupWindow.dismiss(); popupWindow.block.eventUpdated(savedEvent) }
        onDeleteRequested: deletedEvent => { popupWindow.dismiss(); popupWindow.block.eventDeleted(deletedEvent) }
    }
}

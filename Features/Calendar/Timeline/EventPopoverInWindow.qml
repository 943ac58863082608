import QtQuick
import QtQuick.Controls
import Tovrela

// An event block's editor popover inside the block's window, beside the block; it closes on
// Escape and on a press outside it.
Item {
    id: host

    // The EventView whose event is edited; it placed the popover.
    required property Item block
    readonly property alias popup: popover

    Popup {
        id: popover

        objectName: "eventPopover"
        parent: Overlay.overlay
        x: host.block.popoverPlacement.x
        y: host.block.popoverPlacement.y
        width: host.block.popoverSize.width
        height: host.block.popoverSize.height
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: null
        Component.onCompleted: open()
        onClosed: host.block.popoverClosed()

        contentItem: EventEditingPopover {
            event: host.block.event
            viewModel: host.block.viewModel
            onCloseRequested: popover.close()
            onSaved: savedEvent => { popover.close(); host.block.eventUpdated(savedEvent) }
            onDeleteRequested: deletedEvent => { popover.close(); host.block.eventDeleted(deletedEvent) }
        }
    }
}

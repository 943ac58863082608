import QtQuick
import QtQuick.Controls
import Tovrela

// Asks before a sub-list becomes a task again; made when first opened.
Dialog {
    id: convertBackDialog

    required property TaskItemRow row

    objectName: "convertBackDialog"
    focus: true
    // It starts on Cancel: Return right after it opens converts nothing.
    onOpened: cancelConvertButton.forceActiveFocus()
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    palette.window: Theme.secondaryBackground
    palette.windowText: Theme.primaryText
    palette.base: Theme.groupedBackground
    palette.text: Theme.primaryText
    palette.button: Theme.groupedBackground
    palette.buttonText: Theme.primaryText
    palette.placeholderText: Theme.secondaryText
    title: "Convert back to Task?"

    Label {
        width: 320
        wrapMode: Text.Wrap
        text: "This will convert the sub-list back to a regular task. Any items in the sub-list will be preserved at the same level."
    }

    footer: DialogButtonBox {
        DialogButton {
            objectName: "confirmConvertButton"
            text: "Convert to Task"
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            onClicked: {
                convertBackDialog.close()
                convertBackDialog.row.convertToSubListRequested()
            }
        }
        DialogButton {
            id: cancelConvertButton

            objectName: "cancelConvertButton"
            text: "Cancel"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: convertBackDialog.close()
        }
    }
}

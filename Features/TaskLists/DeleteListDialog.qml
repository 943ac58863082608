import QtQuick
import QtQuick.Controls
import Tovrela

// The confirmation every list deletion goes through: it names the list and what goes with it,
// and starts on Cancel, so Return right after it opens deletes nothing.
Dialog {
    id: deleteDialog

    property string listId: ""
    property string listName: ""
    property string message: ""

    signal confirmed(string listId)

    objectName: "deleteListDialog"
    focus: true
    onOpened: cancelDeleteButton.forceActiveFocus()
    // A fixed width: measured from its title and buttons the dialog loops on its width.
    implicitWidth: 380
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
    title: "Delete '" + listName + "'?"

    Label {
        objectName: "deleteListMessage"
        width: 320
        wrapMode: Text.Wrap
        text: deleteDialog.message
    }

    footer: DialogButtonBox {
        DialogButton {
            objectName: "confirmDeleteButton"
            text: "Delete"
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            onClicked: {
                deleteDialog.close()
                deleteDialog.confirmed(deleteDialog.listId)
            }
        }
        DialogButton {
            id: cancelDeleteButton

            objectName: "cancelDeleteButton"
            text: "Cancel"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: deleteDialog.close()
        }
    }
}

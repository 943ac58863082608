import QtQuick
import QtQuick.Controls
import Tovrela

// An event block's context menu, made at its first use: "Delete Event", then "Edit Event",
// each asking the block's host with the block's own event.
Menu {
    id: menu

    // The EventView the menu is for.
    required property Item block

    MenuItem {
        id: deleteItem

        objectName: "deleteEventItem"
        text: "Delete Event"
        onTriggered: menu.block.eventDeleted(menu.block.event)
        // Drawn here: a palette set on an item of a menu does not reach its text.
        contentItem: Row {
            spacing: 8
            leftPadding: deleteItem.leftPadding > 0 ? 0 : 8
            SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "trash"; size: 14; color: Theme.error }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: deleteItem.text
                font: deleteItem.font
                color: Theme.error
            }
        }
    }
    MenuItem {
        id: editItem

        objectName: "editEventItem"
        text: "Edit Event"
        onTriggered: menu.block.eventTapped(menu.block.event)
        contentItem: Row {
            spacing: 8
            leftPadding: editItem.leftPadding > 0 ? 0 : 8
            SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "pencil"; size: 14; color: Theme.primaryText }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: editItem.text
                font: editItem.font
                color: Theme.primaryText
            }
        }
    }
}

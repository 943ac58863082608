import QtQuick
import QtQuick.Controls
import Tovrela

// A menu of the menu bar whose items show what desktop menus show: the shortcut beside the
// title, a check mark for checkable items, a dimmed look when disabled and long titles shortened
// in the middle, so "Undo Update Task: ..." keeps both its verb and the end of its name.
Menu {
    id: menu

    // Titles longer than this are shortened in the middle.
    readonly property real maximumTitleWidth: 360

    delegate: MenuItem {
        id: item

        objectName: action ? action.objectName + "Item" : ""
        // Titles longer than the limit are shortened rather than widening the menu.
        implicitWidth: Math.max(220, Math.min(titleLabel.implicitWidth, maximumTitleWidth)
            + shortcutLabel.implicitWidth + 64)
        implicitHeight: 28

        contentItem: Item {
            implicitWidth: Math.min(titleLabel.implicitWidth, maximumTitleWidth)
                + shortcutLabel.implicitWidth + 40
            implicitHeight: titleLabel.implicitHeight

            Text {
                id: checkMark

                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                text: item.checkable && item.checked ? "✓" : ""
                color: titleLabel.color
                font: item.font
            }
            Text {
                id: titleLabel

                objectName: "menuItemTitle"
                anchors.left: checkMark.right
                anchors.right: shortcutLabel.left
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                text: item.text.replace("&", "")
                elide: Text.ElideMiddle
                font: item.font
                color: item.enabled ? Theme.primaryText : Theme.tertiaryText
            }
            Text {
                id: shortcutLabel

                objectName: "menuItemShortcut"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: item.action && item.action.shortcut ? String(item.action.shortcut) : ""
                font: item.font
                color: item.enabled ? Theme.secondaryText : Theme.tertiaryText
            }
        }

        background: Rectangle {
            color: item.highlighted && item.enabled ? Theme.accent : "transparent"
            radius: 4
        }
    }
}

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

    // As wide as the widest item, so titles up to the limit are shown whole; the style's own
    // menu keeps a fixed width whatever its items need.
    contentWidth: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth)
        }
        return widest
    }
    // Left and Right ask the bar for the neighbouring menu.
    signal neighbourRequested(int step)

    // The list takes the keys first, so Left and Right reach it; Up and Down go on to the menu.
    onOpened: contentItem.forceActiveFocus()

    // The style's list of items, with the keys that step to the neighbouring menus.
    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: Window.window
                     ? contentHeight + menu.topPadding + menu.bottomPadding > Window.window.height
                     : false
        clip: true
        currentIndex: menu.currentIndex
        ScrollIndicator.vertical: ScrollIndicator {}
        Keys.onLeftPressed: menu.neighbourRequested(-1)
        Keys.onRightPressed: menu.neighbourRequested(1)
    }

    // The bar makes each menu's title its parent: a press on the title is the bar's to decide
    // (it closes the open menu), any other press outside the menu closes it.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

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

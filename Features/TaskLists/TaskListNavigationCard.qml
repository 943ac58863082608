import QtQuick
import QtQuick.Controls
import Tovrela

// A list in the nested navigator: its colour faded by depth, icon, name and sub-list count.
Item {
    id: card

    required property string listId
    required property string name
    required property string icon
    required property string color
    required property int childCount
    property TaskListsViewModel viewModel: null
    property real columnWidth: 320
    property int depth: 0
    property bool isHovered: hover.hovered
    readonly property color shade: TaskBoardRules.depthShadeColor(color, depth)

    signal selected()
    signal openAsRootRequested()
    signal editRequested()
    // The navigator asks for a confirmation first.
    signal deleteRequested()

    objectName: "navigationCard_" + name
    width: columnWidth - 32
    // Return opens the list as a click does; the menu key opens the card's menu.
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name
    Keys.onReturnPressed: selected()
    Keys.onEnterPressed: selected()
    Keys.onSpacePressed: selected()
    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Menu)
            return
        cardMenuLoader.active = true
        cardMenuLoader.item.popup(card, 12, card.height)
        event.accepted = true
    }
    height: cardRow.implicitHeight + 20

    Rectangle {
        objectName: "cardBackground"
        anchors.fill: parent
        radius: 8
        color: card.isHovered ? Theme.secondaryBackground : "transparent"
        border.width: 1
        border.color: Qt.rgba(card.shade.r, card.shade.g, card.shade.b, card.shade.a * 0.3)
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }

    FocusRing { cornerRadius: 8 }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) {
                cardMenuLoader.active = true
                cardMenuLoader.item.popup()
            } else {
                card.selected()
            }
        }
    }

    Row {
        id: cardRow

        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12

        Row {
            spacing: 8
            anchors.verticalCenter: parent.verticalCenter
            Rectangle { width: 24; height: 24; radius: 12; color: card.shade
                        anchors.verticalCenter: parent.verticalCenter }
            SymbolImage {
                visible: card.icon !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: card.icon
                size: 16
                color: card.shade
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: cardRow.width - x - (card.childCount > 0 ? 24 : 0)
            spacing: 4
            Text {
                width: parent.width
                text: card.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.primaryText
                font.pixelSize: 14
                font.weight: Font.Medium
            }
            Row {
                visible: card.childCount > 0
                spacing: 4
                SymbolImage { name: "folder.fill"; size: 11; color: Theme.secondaryText }
                Text {
                    objectName: "subListCount"
                    text: TaskBoardRules.countText(card.childCount, "sub-list", "sub-lists")
                    color: Theme.secondaryText
                    font.pixelSize: 11
                }
            }
        }
    }

    SymbolImage {
        visible: card.childCount > 0
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.right"
        size: 12
        color: Theme.secondaryText
    }

    // Made when first opened, not with every card.
    Loader { id: cardMenuLoader; active: false; sourceComponent: cardMenuComponent }

    Component {
        id: cardMenuComponent

        Menu {
            id: cardMenu

            objectName: "cardMenu"

            MenuItem {
                text: "Open as Root"
                visible: card.childCount > 0
                height: visible ? implicitHeight : 0
                onTriggered: card.openAsRootRequested()
            }
            MenuSeparator { visible: card.childCount > 0; height: visible ? implicitHeight : 0 }
            MenuItem { text: "Edit List"; onTriggered: card.editRequested() }
            MenuItem { text: "Duplicate List"; onTriggered: card.viewModel.duplicateTaskList(card.listId) }
            MenuSeparator {}
            MenuItem { text: "Delete List"; onTriggered: card.deleteRequested() }
        }
    }
}

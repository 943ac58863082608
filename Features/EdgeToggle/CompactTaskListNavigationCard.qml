import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// One list of the sidebar's nested presentation, small enough for its narrow pane: a dot in the
// list's colour faded by depth, its icon, name and sub-list count. A click, Return or Space
// enters the list; there is nothing else to do with it here.
AbstractButton {
    id: card

    required property string listId
    required property string name
    required property string symbol
    required property string color
    required property int childCount
    // The width the card is given; the card stands 24 points narrower.
    property real columnWidth: 200
    property int depth: 0
    readonly property bool isHovered: hover.hovered
    readonly property color shade: TaskBoardRules.depthShadeColor(color, depth)

    objectName: "compactCard_" + name
    width: columnWidth - 24
    height: Math.max(60, implicitHeight)
    implicitHeight: label.implicitHeight + 20
    padding: 10
    focusPolicy: Qt.StrongFocus
    Accessible.name: name
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    // Only the primary button enters the list; the card has no menu.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton | Qt.MiddleButton
    }

    background: Rectangle {
        objectName: "cardBackground"
        radius: 8
        color: card.isHovered ? Theme.secondaryBackground
                              : Qt.rgba(Theme.groupedBackground.r, Theme.groupedBackground.g,
                                        Theme.groupedBackground.b, 0.5)
        border.width: 1
        border.color: Qt.rgba(card.shade.r, card.shade.g, card.shade.b, card.shade.a * 0.3)
    }

    FocusRing { cornerRadius: 8 }

    contentItem: Column {
        id: label

        spacing: 8

        RowLayout {
            width: parent.width
            spacing: 8

            Rectangle {
                objectName: "cardDot"
                implicitWidth: 20
                implicitHeight: 20
                radius: 10
                color: card.shade
            }
            SymbolImage {
                objectName: "cardIcon"
                visible: card.symbol !== ""
                name: card.symbol
                size: 14
                color: card.shade
            }
            Item { Layout.fillWidth: true }
            SymbolImage {
                objectName: "cardChevron"
                visible: card.childCount > 0
                name: "chevron.right"
                size: 10
                color: Theme.secondaryText
            }
        }

        Column {
            width: parent.width
            spacing: 4

            Text {
                objectName: "cardName"
                width: parent.width
                text: card.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.primaryText
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            Row {
                visible: card.childCount > 0
                spacing: 4
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "folder.fill"
                    size: 10
                    color: Theme.secondaryText
                }
                Text {
                    objectName: "subListCount"
                    // The same wording for one sub-list as for several.
                    text: card.childCount + " sub-lists"
                    color: Theme.secondaryText
                    font.pixelSize: 10
                }
            }
        }
    }
}

import QtQuick
import Tovrela

// The last tile of the board and of the navigator's top row: a dashed outline inviting the user
// to make a new list.
Item {
    id: tile

    property real tileWidth: 320

    signal createList()

    objectName: "addListColumn"
    width: tileWidth
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Create New List"
    Keys.onReturnPressed: createList()
    Keys.onEnterPressed: createList()
    Keys.onSpacePressed: createList()
    implicitHeight: 200
    height: Math.max(implicitHeight, 200)

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(Theme.background.r, Theme.background.g,
                       Theme.background.b, 0.5)
    }

    // A dashed inside border: Qt Quick has no dashed rectangle, so a canvas draws it.
    Canvas {
        id: outline

        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = Qt.rgba(0.6, 0.6, 0.6, 0.3)
            ctx.lineWidth = 2
            ctx.setLineDash([5, 5])
            const r = 12
            const w = width - 2
            const h = height - 2
            ctx.beginPath()
            ctx.moveTo(1 + r, 1)
            ctx.arcTo(1 + w, 1, 1 + w, 1 + h, r)
            ctx.arcTo(1 + w, 1 + h, 1, 1 + h, r)
            ctx.arcTo(1, 1 + h, 1, 1, r)
            ctx.arcTo(1, 1, 1 + w, 1, r)
            ctx.closePath()
            ctx.stroke()
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 16

        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "plus.circle.fill"
            size: 48
            color: Theme.secondaryText
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Create New List"
            color: Theme.primaryText
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Organize your tasks"
            color: Theme.secondaryText
            font.pixelSize: 11
        }
    }

    MouseArea {
        objectName: "createListButton"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        Accessible.role: Accessible.Button
        Accessible.name: "Create New List"
        onClicked: tile.createList()
    }

    FocusRing { cornerRadius: 12 }
}

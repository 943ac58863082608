import QtQuick
import Tovrela

// The handle between today's timeline and the task lists: a hairline with a grip. A drag of at
// least 10 points reports its whole translation so far with every move.
Item {
    id: divider

    property bool isDragging: false

    signal dragStarted()
    signal dragged(real translation)
    signal dragEnded()

    implicitHeight: 20

    Rectangle {
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        height: 1
        color: Qt.rgba(Theme.border.r, Theme.border.g, Theme.border.b, Theme.border.a * 0.3)
    }

    Rectangle {
        objectName: "dividerGrip"
        anchors.centerIn: parent
        width: 40
        height: 6
        radius: 3
        color: divider.isDragging ? Theme.accent : Theme.border

        SymbolImage {
            anchors.centerIn: parent
            name: "line.3.horizontal"
            size: 8
            color: Theme.secondaryText
        }

        Behavior on color { ColorAnimation { duration: 100 } }
    }

    HoverHandler {
        cursorShape: divider.isDragging ? Qt.SizeVerCursor : Qt.PointingHandCursor
    }

    DragHandler {
        id: drag

        objectName: "dividerDrag"
        target: null
        xAxis.enabled: false
        dragThreshold: 10
        onActiveChanged: {
            if (active) {
                divider.isDragging = true
                divider.dragStarted()
            } else {
                divider.isDragging = false
                divider.dragEnded()
            }
        }
        onTranslationChanged: {
            if (active)
                divider.dragged(translation.y)
        }
    }
}

import QtQuick
import QtQuick.Controls
import Tovrela

// What a task row shows while the pointer is over it: the hover background, the tooltips of
// its symbols and the convert and delete buttons. Made when the pointer comes and gone when it
// leaves, so a row at rest holds none of it.
Item {
    id: parts

    required property TaskItemRow row

    anchors.fill: parent
    // Above the row's own mouse area, for the buttons.
    z: 1

    Rectangle {
        // Under the row's texts and symbols.
        parent: parts.row
        z: -1
        anchors.fill: parent
        color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                       Theme.secondaryBackground.b, 0.6)
    }

    Item {
        x: parts.row.childMarkerItem.x
        y: parts.row.childMarkerItem.y
        width: parts.row.childMarkerItem.width
        height: parts.row.childMarkerItem.height
        // The text first: made while the pointer is already there, the tooltip would
        // otherwise open empty.
        ToolTip.text: "Open sub-list"
        ToolTip.delay: 500
        ToolTip.visible: parts.row.pointerPart === "marker"
    }

    Item {
        x: parts.row.starItem.x
        y: parts.row.starItem.y
        width: parts.row.starItem.width
        height: parts.row.starItem.height
        ToolTip.text: parts.row.isImportant ? "Remove important flag" : "Mark as important"
        ToolTip.delay: 500
        ToolTip.visible: parts.row.pointerPart === "star" && !parts.row.starItem.activeFocus
    }

    Row {
        objectName: "hoverActions"

        x: parts.row.hoverActionsX
        y: Math.round((parts.row.height - height) / 2)
        width: parts.row.hoverActionsWidth
        height: 20
        spacing: 4

        RowActionButton {
            objectName: "convertButton"
            visible: parts.row.canConvert
            symbol: parts.row.hasChildList ? "folder.badge.minus" : "folder.badge.plus"
            tint: parts.row.hasChildList ? Theme.warning : Theme.accent
            tip: parts.row.hasChildList ? "Convert back to Task" : "Convert to Sub-List"
            onActivated: {
                if (parts.row.hasChildList)
                    parts.row.convertBackDialog().open()
                else
                    parts.row.convertToSubListRequested()
            }
        }

        RowActionButton {
            objectName: "deleteButton"
            symbol: "trash"
            tint: Theme.destructive
            tip: "Delete Task"
            onActivated: parts.row.deleteRequested()
        }
    }
}

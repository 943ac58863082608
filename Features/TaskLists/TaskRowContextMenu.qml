import QtQuick
import QtQuick.Controls
import Tovrela

// A task row's menu, made when first opened.
Menu {
    id: contextMenu

    required property TaskItemRow row

    objectName: "taskContextMenu"
    onClosed: row.takeFocusBack()

    MenuItem {
        text: contextMenu.row.hasChildList ? "Convert back to Task" : "Convert to Sub-List"
        onTriggered: {
            if (contextMenu.row.hasChildList)
                contextMenu.row.convertBackDialog().open()
            else if (contextMenu.row.canConvert)
                contextMenu.row.convertToSubListRequested()
        }
    }
    MenuSeparator {}
    MenuItem {
        text: "Duplicate"
        onTriggered: TaskBoardRules.duplicateTask(contextMenu.row.columnViewModel,
                                                  contextMenu.row.taskId)
    }
    MenuItem {
        text: "Edit Properties"
        onTriggered: contextMenu.row.openPropertyEditor()
    }
    MenuSeparator {}
    MenuItem {
        text: "Delete"
        onTriggered: contextMenu.row.deleteRequested()
    }
}

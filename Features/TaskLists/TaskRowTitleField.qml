import QtQuick
import QtQuick.Controls
import Tovrela

// The field a task row edits its title in: made for the edit, with the current title, and
// gone with it.
TextField {
    id: titleField

    required property TaskItemRow row

    objectName: "titleField"
    x: row.titleItem.x
    y: row.textTop + Math.round((row.titleLineHeight - height) / 2)
    width: row.titleItem.space
    // A copy, not a binding: a change arriving while the user types does not overwrite what
    // they typed.
    Component.onCompleted: {
        text = row.title
        focusTimer.start()
    }
    placeholderText: "Task title"
    font.pixelSize: row.isCompact ? 12 : 14
    background: null
    color: Theme.primaryText
    padding: 0
    Keys.onReturnPressed: row.commitTitle()
    Keys.onEnterPressed: row.commitTitle()
    Keys.onEscapePressed: row.cancelTitle()

    Timer { id: focusTimer; interval: 100; onTriggered: titleField.forceActiveFocus() }
}

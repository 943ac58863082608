import QtQuick
import QtQuick.Controls
import Tovrela

// The focus rings of a task row and its star, and the star's tooltip while the keyboard is on
// it: made while the row or its star has the focus.
QtObject {
    id: parts

    required property TaskItemRow row

    property FocusRing rowRing: FocusRing {
        parent: parts.row
        target: parts.row
        spread: 0
        cornerRadius: 0
    }
    property FocusRing starRing: FocusRing {
        parent: parts.row.starItem
        target: parts.row.starItem
    }

    // Its text first, so that it never shows empty.
    property Binding tipText: Binding {
        target: parts.row.starItem.ToolTip
        property: "text"
        value: parts.row.isImportant ? "Remove important flag" : "Mark as important"
    }
    property Binding tipDelay: Binding {
        target: parts.row.starItem.ToolTip
        property: "delay"
        value: 500
    }
    property Binding tipShown: Binding {
        target: parts.row.starItem.ToolTip
        property: "visible"
        value: parts.row.starItem.activeFocus && FocusVisibility.keyboardActive
    }
}

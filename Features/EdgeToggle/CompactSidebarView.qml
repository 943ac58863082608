import QtQuick
import QtQuick.Controls
import Tovrela

// The content of a sidebar panel: a slim header with the title and the close button above the
// pane of today and the task lists. Each panel has its own pane, so the calendar state of one
// display's sidebar never changes another's.
Item {
    id: compact

    // The panel's own calendar model, separate from the main window's, and the program's task
    // store; the pane works without either (then it shows the hours of today and reads the
    // lists itself).
    property CalendarViewModel calendarViewModel: null
    property TaskStore taskStore: null
    readonly property bool isDismissButtonHovered: closeHover.hovered

    signal dismissRequested()

    Rectangle {
        id: header

        objectName: "compactHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 32
        color: Qt.rgba(Theme.toolbarBackground.r, Theme.toolbarBackground.g,
                       Theme.toolbarBackground.b, 0.8)

        Label {
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            text: "Calendar Sidebar"
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.secondaryText
        }

        Rectangle {
            id: closeButton

            objectName: "closeSidebarButton"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            width: 16
            height: 16
            radius: 8
            color: compact.isDismissButtonHovered ? Theme.secondaryBackground : "transparent"

            SymbolImage {
                anchors.centerIn: parent
                name: "xmark"
                size: 10
                color: compact.isDismissButtonHovered
                       ? Theme.accent
                       : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g,
                                 Theme.secondaryText.b, Theme.secondaryText.a * 0.6)
            }

            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: "Hide sidebar"
            Keys.onReturnPressed: compact.dismissRequested()
            Keys.onEnterPressed: compact.dismissRequested()
            Keys.onSpacePressed: compact.dismissRequested()

            FocusRing { }
            HoverHandler { id: closeHover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: compact.dismissRequested() }
            ToolTip.visible: closeHover.hovered || closeButton.activeFocus && FocusVisibility.keyboardActive
            ToolTip.delay: 500
            ToolTip.text: "Hide sidebar"
        }
    }

    Rectangle {
        id: headerDivider

        anchors { left: parent.left; right: parent.right; top: header.bottom }
        height: 1
        color: Qt.rgba(Theme.border.r, Theme.border.g, Theme.border.b, Theme.border.a * 0.3)
    }

    CalendarSidebarView {
        objectName: "calendarSidebarView"
        anchors { left: parent.left; right: parent.right; top: headerDivider.bottom; bottom: parent.bottom }
        calendarViewModel: compact.calendarViewModel
        taskStore: compact.taskStore
    }
}

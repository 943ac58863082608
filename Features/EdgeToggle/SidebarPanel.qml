import QtQuick
import QtQuick.Window
import Tovrela

// The window of one display's floating sidebar: rounded, translucent, above other windows.
// Pointer movement, scrolling and keys inside it count as activity for the auto-hide delay.
Window {
    id: panel

    required property SidebarWindow sidebar

    title: "Tovrela Sidebar"
    color: "transparent"
    visible: false

    Item {
        id: content

        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => {
            panel.sidebar.noteActivity()
            event.accepted = false
        }

        HoverHandler {
            onPointChanged: panel.sidebar.noteActivity()
            onHoveredChanged: panel.sidebar.noteActivity()
        }
        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: panel.sidebar.noteActivity()
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            clip: true

            CompactSidebarView {
                objectName: "compactSidebarView"
                anchors.fill: parent
                calendarViewModel: panel.sidebar.calendarViewModel
                taskStore: panel.sidebar.taskStore
                // After the click has been handled, as a hide from inside the panel should be.
                onDismissRequested: Qt.callLater(() => panel.sidebar.dismiss(true))
            }
        }
    }
}

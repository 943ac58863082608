import QtQuick
import QtQuick.Controls
import Tovrela

// Shown when there are no lists at all.
Item {
    id: empty

    signal createRequested()

    objectName: "emptyState"

    Column {
        anchors.centerIn: parent
        spacing: 20
        width: Math.min(parent.width - 40, 420)

        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "checklist"
            size: 60
            color: Theme.accent
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "No Task Lists"
            color: Theme.primaryText
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Create your first task list to start organizing your work"
            color: Theme.secondaryText
            font.pixelSize: 13
        }
        Button {
            objectName: "createTaskListButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Create Task List"
            highlighted: true
            leftPadding: 20
            rightPadding: 20
            topPadding: 10
            bottomPadding: 10
            onClicked: empty.createRequested()
        }
    }
}

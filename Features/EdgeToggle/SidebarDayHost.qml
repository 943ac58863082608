import QtQuick
import QtQuick.Controls
import Tovrela

// The upper container's host until the calendar's day timeline can be placed there: the hours
// of today, 60 points each, with the current time marked, scrolled so the current hour shows.
Flickable {
    id: host

    readonly property real hourHeight: 60
    readonly property real hourLabelWidth: 50
    property date now: new Date()

    objectName: "sidebarDayHost"
    clip: true
    contentHeight: 24 * hourHeight
    boundsBehavior: Flickable.StopAtBounds
    Component.onCompleted: contentY = Math.max(0, Math.min(contentHeight - height,
        (now.getHours() - 1) * hourHeight))

    Timer {
        interval: 60000
        running: true
        repeat: true
        onTriggered: host.now = new Date()
    }

    Repeater {
        model: 24

        Item {
            required property int index

            y: index * host.hourHeight
            width: host.width
            height: host.hourHeight

            Label {
                x: 6
                y: -6
                width: host.hourLabelWidth - 10
                visible: index > 0
                horizontalAlignment: Text.AlignRight
                text: (index % 12 === 0 ? 12 : index % 12) + (index < 12 ? " AM" : " PM")
                font.pixelSize: 10
                color: Theme.secondaryText
            }
            Rectangle {
                x: host.hourLabelWidth
                width: parent.width - host.hourLabelWidth
                height: 1
                color: Qt.rgba(Theme.border.r, Theme.border.g, Theme.border.b, 0.3)
            }
        }
    }

    Rectangle {
        objectName: "currentTimeLine"
        x: host.hourLabelWidth - 4
        y: (host.now.getHours() + host.now.getMinutes() / 60) * host.hourHeight
        width: host.width - x
        height: 2
        color: "#E06B57"

        Rectangle {
            x: -4
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: "#E06B57"
        }
    }
}

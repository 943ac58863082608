import QtQuick
import Tovrela

// The target time of a move drag with its "Drop here" box.
Column {
    id: indicator

    property date previewTime

    spacing: 4

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: timeLabel.implicitWidth + 16
        height: timeLabel.implicitHeight + 8
        radius: 4
        color: Theme.accent

        Text {
            id: timeLabel

            objectName: "dropTime"
            anchors.centerIn: parent
            text: TimelineMath.shortTime(indicator.previewTime)
            font.pixelSize: 12
            font.weight: Font.Medium
            color: "white"
        }
    }
    Rectangle {
        width: indicator.width
        height: 30
        radius: 6
        color: TimelineMath.fade(Theme.accent, 0.1)
        border.width: 3
        border.color: Theme.accent

        Text {
            anchors.centerIn: parent
            text: "Drop here"
            font.pixelSize: 10
            font.weight: Font.Medium
            color: Theme.accent
        }
    }
}

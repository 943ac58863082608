import QtQuick
import Tovrela

// The read-only chips of a task's property values ("Status: In Progress"), wrapped onto as
// many lines as the width needs. `properties` are definition maps, in display order.
FlowLayout {
    id: flow

    required property var properties
    required property var task

    spacing: 4

    Repeater {
        model: TaskPresentation.chipTexts(flow.properties, flow.task)
        delegate: Rectangle {
            required property string modelData

            objectName: "propertyChip"
            implicitWidth: chipLabel.implicitWidth + 12
            implicitHeight: chipLabel.implicitHeight + 4
            radius: 4
            color: Qt.rgba(0x8C / 255, 0xD9 / 255, 0x7B / 255, 0.15)

            Text {
                id: chipLabel

                x: 6
                y: 2
                text: parent.modelData
                font.pixelSize: Theme.captionSize
                color: Theme.spring
            }
        }
    }
}

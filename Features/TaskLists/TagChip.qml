import QtQuick
import Tovrela

// A tag's name on its own colour.
Rectangle {
    id: chip

    required property string name
    required property string tagColor

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: 4
    color: tagColor

    Text {
        id: label

        x: 6
        y: 2
        text: chip.name
        font.pixelSize: Theme.captionSize - 1
        color: Theme.primaryText
    }
}

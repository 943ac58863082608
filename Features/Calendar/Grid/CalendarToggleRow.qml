import QtQuick
import QtQuick.Layouts
import Tovrela

// One calendar in the drawer: its colour, its name and whether it is shown; a click anywhere
// on the row toggles it.
Item {
    id: row

    required property string calendarId
    required property string name
    required property string color
    required property bool isVisible

    signal toggled(string calendarId)

    implicitHeight: 36
    width: ListView.view ? ListView.view.width : 280

    Rectangle {
        anchors.fill: parent
        color: hover.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12

        Rectangle {
            objectName: "colorDot"
            width: 12
            height: 12
            radius: 6
            color: row.color !== "" ? row.color : Theme.defaultCategoryColorHex
        }
        Text {
            Layout.fillWidth: true
            text: row.name
            color: Theme.primaryText
            font.pixelSize: Theme.bodySize
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        SymbolImage {
            objectName: "visibilityMark"
            name: row.isVisible ? "checkmark.circle.fill" : "circle"
            color: row.isVisible ? Theme.accent : Theme.secondaryText
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: row.toggled(row.calendarId)
    }
}

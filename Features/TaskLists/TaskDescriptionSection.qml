import QtQuick
import QtQuick.Layouts
import Tovrela

// The description block of the property editor: a header and the link-aware text area.
ColumnLayout {
    id: section

    required property TaskPropertyModel editor

    spacing: 12

    RowLayout {
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 8

        SymbolImage {
            name: "text.alignleft"
            size: 14
            color: Theme.secondaryText
            Layout.preferredWidth: 20
        }
        Text {
            text: "Description"
            font.pixelSize: 15
            font.weight: Font.Medium
            color: Theme.primaryText
        }
        Item { Layout.fillWidth: true }
    }

    ClickableLinkTextEditor {
        Layout.fillWidth: true
        Layout.minimumHeight: 120
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.bottomMargin: 8
        text: section.editor.descriptionText
        onEdited: text => section.editor.descriptionText = text
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The small settings window's content: the tabs on or off, their edge and height, and two
// behaviour toggles. The switches take effect at once; the edge and the height reach the tabs
// when "Apply" reinstalls them.
Pane {
    id: view

    objectName: "edgeToggleSettingsView"
    padding: 16
    palette.window: Theme.background
    palette.windowText: Theme.primaryText
    palette.text: Theme.primaryText
    palette.buttonText: Theme.primaryText
    palette.button: Theme.groupedBackground
    palette.base: Theme.secondaryBackground
    palette.highlight: Theme.accent

    readonly property bool isEnabled: SidebarSettings.edgeToggleEnabled

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        Label {
            text: "Edge Toggle Settings"
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.primaryText
        }

        CheckBox {
            objectName: "enableEdgeToggle"
            text: "Enable Edge Toggle"
            checked: view.isEnabled
            onToggled: checked ? EdgeToggleManager.install() : EdgeToggleManager.uninstall()
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.border }

        ColumnLayout {
            spacing: 8
            enabled: view.isEnabled
            Label { text: "Tab Position"; font.pixelSize: 14; font.weight: Font.DemiBold; color: Theme.primaryText }
            // The picker's title stands before its segments.
            RowLayout {
                objectName: "edgePicker"
                spacing: 0
                Label {
                    objectName: "edgePickerTitle"
                    Layout.rightMargin: 8
                    text: "Edge"
                    font.pixelSize: 13
                    color: Theme.primaryText
                }
                Repeater {
                    model: [{ title: "Left", value: "left" }, { title: "Right", value: "right" }]
                    Button {
                        required property var modelData
                        objectName: "edgePicker_" + modelData.value
                        text: modelData.title
                        checkable: true
                        checked: SidebarSettings.edgePosition === modelData.value
                        highlighted: checked
                        onClicked: SidebarSettings.edgePosition = modelData.value
                    }
                }
            }
        }

        ColumnLayout {
            spacing: 4
            enabled: view.isEnabled
            Layout.fillWidth: true
            Label {
                objectName: "tabHeightLabel"
                text: "Tab Height: " + Math.trunc(SidebarSettings.tabHeight) + "px"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.primaryText
            }
            Slider {
                objectName: "tabHeightSlider"
                Layout.fillWidth: true
                from: 30
                to: 80
                stepSize: 5
                snapMode: Slider.SnapAlways
                value: SidebarSettings.tabHeight
                onMoved: SidebarSettings.tabHeight = value
            }
        }

        CheckBox {
            objectName: "autoHideWhenFocusLost"
            enabled: view.isEnabled
            text: "Auto-hide when the sidebar loses focus"
            checked: SidebarSettings.hideWhenFocusLost
            onToggled: SidebarSettings.hideWhenFocusLost = checked
        }
        CheckBox {
            objectName: "showOnAllSpaces"
            enabled: view.isEnabled
            text: "Show on all workspaces"
            checked: SidebarSettings.showOnAllWorkspaces
            onToggled: SidebarSettings.showOnAllWorkspaces = checked
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "applyNote"
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: "Edge and height take effect with Apply"
                font.pixelSize: 11
                color: Theme.secondaryText
            }
            Button {
                objectName: "applyButton"
                text: "Apply"
                enabled: view.isEnabled
                onClicked: EdgeToggleManager.reinstall()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The Account screen's block for the edge tabs and the floating sidebar. Every control is bound
// to its stored setting. Edge and tab size reinstall the tabs at once; size, opacity and
// behaviour tell the open sidebar panels to read their settings again.
ColumnLayout {
    id: section

    readonly property bool isEnabled: SidebarSettings.edgeToggleEnabled
    readonly property color coral: "#E06B57"

    objectName: "edgeToggleSettingsSection"
    spacing: 12

    component Card: Rectangle {
        default property alias content: cardRow.data
        Layout.fillWidth: true
        implicitHeight: cardRow.implicitHeight + 24
        radius: 8
        color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                       Theme.secondaryBackground.b, 0.3)
        RowLayout {
            id: cardRow
            anchors { fill: parent; leftMargin: 16; rightMargin: 16; topMargin: 12; bottomMargin: 12 }
        }
    }

    // A card's label; a click on it flips the card's switch.
    component CardLabel: Row {
        property string symbol: ""
        property string text: ""
        property Switch target: null
        spacing: 8
        TapHandler {
            enabled: parent.target !== null
            onTapped: { parent.target.toggle(); parent.target.toggled() }
        }
        SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: parent.symbol; size: 14; color: Theme.primaryText }
        Label { anchors.verticalCenter: parent.verticalCenter; text: parent.text; font.pixelSize: 14; color: Theme.primaryText }
    }

    component SectionTitle: Label {
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Theme.secondaryText
    }

    component ValueRow: RowLayout {
        property string title: ""
        property string valueText: ""
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Label { text: parent.title; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.secondaryText }
        Item { Layout.fillWidth: true }
        Label { text: parent.valueText; font.pixelSize: 12; font.weight: Font.Medium; color: Theme.tertiaryText }
    }

    // A slider group: its value row and slider; `changed` runs each time the value reaches
    // another step while the user moves it.
    component SliderGroup: ColumnLayout {
        id: group
        property string title: ""
        property string unit: ""
        property real value: 0
        property real from: 0
        property real to: 1
        property real stepSize: 1
        signal moved(real value)
        Layout.fillWidth: true
        spacing: 8
        enabled: section.isEnabled
        opacity: section.isEnabled ? 1.0 : 0.5
        ValueRow { title: group.title; valueText: Math.trunc(group.value) + group.unit }
        Slider {
            objectName: group.objectName + "Slider"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            from: group.from
            to: group.to
            stepSize: group.stepSize
            snapMode: Slider.SnapAlways
            value: group.value
            onMoved: {
                if (value !== group.value)
                    group.moved(value)
            }
            FocusRing {}
        }
    }

    // A switch of a card: Return flips it like Space and a click.
    component CardSwitch: Switch {
        Keys.onReturnPressed: { toggle(); toggled() }
        Keys.onEnterPressed: { toggle(); toggled() }
        FocusRing {}
    }

    Label {
        text: "Edge Sidebar"
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: Theme.primaryText
    }

    Card {
        objectName: "enableCard"
        CardLabel { symbol: "sidebar.left"; text: "Show Edge Sidebar"; target: showSwitch }
        Item { Layout.fillWidth: true }
        CardSwitch {
            id: showSwitch
            objectName: "showEdgeSidebarSwitch"
            checked: section.isEnabled
            onToggled: checked ? EdgeToggleManager.install() : EdgeToggleManager.uninstall()
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        enabled: section.isEnabled
        opacity: section.isEnabled ? 1.0 : 0.5
        SectionTitle { text: "Tab Position" }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: positionRow.implicitHeight + 4
            radius: 8
            color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                           Theme.secondaryBackground.b, 0.3)
            border.width: 1
            border.color: Qt.rgba(Theme.border.r, Theme.border.g, Theme.border.b, Theme.border.a * 0.3)
            RowLayout {
                id: positionRow
                anchors { fill: parent; margins: 2 }
                spacing: 0
                Repeater {
                    model: [{ title: "Left", value: "left", symbol: "sidebar.left" },
                            { title: "Right", value: "right", symbol: "sidebar.right" }]
                    Rectangle {
                        id: positionChoice
                        required property var modelData
                        required property int index
                        readonly property bool selected: SidebarSettings.edgePosition === modelData.value
                        function choose() {
                            SidebarSettings.edgePosition = modelData.value
                            EdgeToggleManager.reinstall()
                        }
                        objectName: "position_" + modelData.value
                        activeFocusOnTab: true
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: modelData.title
                        Accessible.checked: selected
                        Keys.onReturnPressed: choose()
                        Keys.onEnterPressed: choose()
                        Keys.onSpacePressed: choose()
                        Layout.fillWidth: true
                        implicitHeight: positionLabel.implicitHeight + 20
                        radius: 6
                        color: selected ? section.coral : "transparent"
                        Row {
                            id: positionLabel
                            anchors.centerIn: parent
                            spacing: 6
                            SymbolImage { name: modelData.symbol; size: 14; color: selected ? "white" : Theme.primaryText }
                            Label { text: modelData.title; font.pixelSize: 14; color: selected ? "white" : Theme.primaryText }
                        }
                        TapHandler { onTapped: positionChoice.choose() }
                        FocusRing {}
                    }
                }
            }
        }
    }

    SliderGroup {
        objectName: "tabSizeGroup"
        title: "Tab Size"; unit: "px"; from: 30; to: 80; stepSize: 5
        value: SidebarSettings.tabHeight
        onMoved: (value) => { SidebarSettings.tabHeight = value; EdgeToggleManager.reinstall() }
    }
    SliderGroup {
        objectName: "sidebarWidthGroup"
        title: "Sidebar Width"; unit: "px"; from: 300; to: 600; stepSize: 10
        value: SidebarSettings.sidebarWidth
        onMoved: (value) => { SidebarSettings.sidebarWidth = value; SidebarSettings.postSizeChanged() }
    }
    SliderGroup {
        objectName: "sidebarHeightGroup"
        title: "Sidebar Height"; unit: "% of screen"; from: 50; to: 100; stepSize: 5
        value: SidebarSettings.sidebarHeight
        onMoved: (value) => { SidebarSettings.sidebarHeight = value; SidebarSettings.postSizeChanged() }
    }

    Rectangle { Layout.fillWidth: true; Layout.topMargin: 8; Layout.bottomMargin: 8; implicitHeight: 1; color: Theme.border }
    SectionTitle { text: "Behavior" }

    Card {
        objectName: "dismissCard"
        enabled: section.isEnabled
        opacity: section.isEnabled ? 1.0 : 0.5
        CardLabel { symbol: "hand.tap"; text: "Dismiss when clicking outside"; target: dismissSwitch }
        Item { Layout.fillWidth: true }
        CardSwitch {
            id: dismissSwitch
            objectName: "dismissOnClickOutsideSwitch"
            checked: SidebarSettings.dismissOnClickOutside
            onToggled: { SidebarSettings.dismissOnClickOutside = checked; SidebarSettings.postBehaviorChanged() }
        }
    }

    Rectangle {
        objectName: "autoHideCard"
        Layout.fillWidth: true
        implicitHeight: autoHideColumn.implicitHeight
        radius: 8
        enabled: section.isEnabled
        opacity: section.isEnabled ? 1.0 : 0.5
        color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                       Theme.secondaryBackground.b, 0.3)
        ColumnLayout {
            id: autoHideColumn
            anchors { left: parent.left; right: parent.right }
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                Layout.bottomMargin: SidebarSettings.autoHide ? 0 : 12
                CardLabel {
                    objectName: "autoHideLabel"
                    symbol: "clock.arrow.circlepath"
                    text: "Auto-hide after inactivity"
                    target: autoHideSwitch
                }
                Item { Layout.fillWidth: true }
                CardSwitch {
                    id: autoHideSwitch
                    objectName: "autoHideSwitch"
                    checked: SidebarSettings.autoHide
                    onToggled: { SidebarSettings.autoHide = checked; SidebarSettings.postBehaviorChanged() }
                }
            }
            ValueRow {
                objectName: "hideAfterRow"
                visible: SidebarSettings.autoHide
                title: "Hide after"
                valueText: Math.trunc(SidebarSettings.autoHideDelay) + "s"
            }
            Slider {
                objectName: "hideAfterSlider"
                visible: SidebarSettings.autoHide
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 12
                from: 1; to: 30; stepSize: 1
                snapMode: Slider.SnapAlways
                value: SidebarSettings.autoHideDelay
                FocusRing {}
                onMoved: {
                    if (value !== SidebarSettings.autoHideDelay) {
                        SidebarSettings.autoHideDelay = value
                        SidebarSettings.postBehaviorChanged()
                    }
                }
            }
        }
    }

    Rectangle { Layout.fillWidth: true; Layout.topMargin: 8; Layout.bottomMargin: 8; implicitHeight: 1; color: Theme.border }
    SectionTitle { text: "Appearance" }
    SliderGroup {
        objectName: "opacityGroup"
        title: "Opacity"; unit: "%"; from: 60; to: 100; stepSize: 5
        value: SidebarSettings.sidebarOpacity
        onMoved: (value) => { SidebarSettings.sidebarOpacity = value; SidebarSettings.postVisualChanged() }
    }

    Rectangle { Layout.fillWidth: true; Layout.topMargin: 8; Layout.bottomMargin: 8; implicitHeight: 1; color: Theme.border }
    SectionTitle { text: "Keyboard Shortcut" }
    Card {
        objectName: "shortcutCard"
        enabled: section.isEnabled
        opacity: section.isEnabled ? 1.0 : 0.5
        CardLabel { symbol: "keyboard"; text: "Toggle Sidebar" }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "shortcutText"
            text: SidebarSettings.keyboardShortcutText
            font.family: "monospace"
            font.pixelSize: 12
            color: Theme.secondaryText
        }
    }
}

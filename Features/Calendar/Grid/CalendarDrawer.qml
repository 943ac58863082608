import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The side panel in which the user chooses the calendars shown: this computer's calendars
// under "This Computer", then the Google calendars under "Google", each group by name, each
// calendar toggled through the view model, which remembers the choice. While open the panel
// takes every click on it, so nothing under it is clicked as well.
Item {
    id: drawer

    property CalendarViewModel viewModel: null
    property bool isVisible: false
    readonly property int panelWidth: 280

    signal closeRequested()

    width: panelWidth
    clip: true

    onIsVisibleChanged: if (isVisible) content.active = true
    Component.onCompleted: if (isVisible) content.active = true

    Rectangle {
        id: panel

        objectName: "drawerPanel"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: drawer.isVisible ? drawer.panelWidth : 0
        color: Theme.secondaryBackground
        clip: true

        Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }

        MouseArea {
            objectName: "drawerClickGuard"
            anchors.fill: parent
            enabled: drawer.isVisible
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
        }

        Rectangle {
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            width: 1
            color: Theme.border
        }

        // The list is made the first time the drawer opens and kept from then on: a page that
        // never opens it has no use for its rows.
        Loader {
            id: content

            objectName: "drawerContent"
            width: drawer.panelWidth
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            active: false
            sourceComponent: ColumnLayout {
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 12
                    Layout.bottomMargin: 12

                    Text {
                        Layout.fillWidth: true
                        text: "Calendars"
                        color: Theme.primaryText
                        font.pixelSize: Theme.bodySize + 2
                        font.weight: Font.DemiBold
                    }
                    ToolButton {
                        objectName: "drawerCloseButton"
                        flat: true
                        contentItem: SymbolImage {
                            name: "xmark.circle.fill"
                            color: Theme.secondaryText
                        }
                        onClicked: drawer.closeRequested()
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    height: 1
                    color: Theme.border
                }

                ListView {
                    id: list

                    objectName: "calendarList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.bottomMargin: 16
                    clip: true
                    model: CalendarDrawerModel {
                        id: drawerModel

                        sourceModel: drawer.viewModel ? drawer.viewModel.calendarsModel : null
                    }
                    section.property: "isGoogle"
                    section.criteria: ViewSection.FullString
                    section.delegate: Text {
                        required property string section

                        objectName: "drawerSection_" + text
                        leftPadding: 16
                        topPadding: 12
                        bottomPadding: 4
                        text: drawerModel.sectionTitle(section)
                        color: Theme.secondaryText
                        font.pixelSize: Theme.captionSize + 1
                        font.weight: Font.DemiBold
                    }
                    delegate: CalendarToggleRow {
                        objectName: "calendarRow_" + calendarId
                        onToggled: (id) => drawer.viewModel.toggleCalendar(id)
                    }
                }
            }
        }
    }
}

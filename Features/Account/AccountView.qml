import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

Rectangle {
    id: root

    property AccountViewModel viewModel: AccountViewModel {}

    readonly property color accent: viewModel.signedIn ? Theme.spring : Theme.pebble

    // The control the keyboard moved to scrolls into view.
    function revealFocusedControl() {
        const item = Window.window ? Window.window.activeFocusItem : null
        const flickable = scroller.contentItem
        if (!item || !flickable || !flickable.contentItem)
            return
        let ancestor = item
        while (ancestor && ancestor !== flickable.contentItem)
            ancestor = ancestor.parent
        if (!ancestor)
            return
        const top = item.mapToItem(flickable.contentItem, 0, 0).y - 12
        const bottom = top + item.height + 24
        const limit = Math.max(0, flickable.contentHeight - flickable.height)
        if (top < flickable.contentY)
            flickable.contentY = Math.max(0, top)
        else if (bottom > flickable.contentY + flickable.height)
            flickable.contentY = Math.min(limit, bottom - flickable.height)
    }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() { root.revealFocusedControl() }
    }

    color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.85)

    component SectionHeading: Label {
        color: Theme.primaryText
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }

    component ServiceRow: Rectangle {
        id: row
        required property string icon
        required property string title
        required property string status
        required property color tint

        Layout.fillWidth: true
        implicitHeight: rowContent.implicitHeight + 20
        radius: 6
        color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g, Theme.secondaryBackground.b, 0.3)

        RowLayout {
            id: rowContent
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12

            Label {
                Layout.preferredWidth: 20
                horizontalAlignment: Text.AlignHCenter
                text: row.icon
                font.family: "Material Icons"
                font.pixelSize: 16
                color: row.tint
            }
            Label {
                text: row.title
                font.pixelSize: 13
                color: Theme.primaryText
            }
            Item { Layout.fillWidth: true }
            Label {
                text: row.status
                font.pixelSize: 11
                color: Theme.secondaryText
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 24
            Layout.bottomMargin: 16
            spacing: 16

            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Account"
                color: Theme.primaryText
                font.pixelSize: 26
                font.weight: Font.DemiBold
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.border
            }
        }

        ScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            ColumnLayout {
                width: scroller.availableWidth
                spacing: 24

                Rectangle {
                    id: accountStatusCard
                    objectName: "accountStatusCard"
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    implicitHeight: statusContent.implicitHeight + 40
                    radius: 12
                    color: Qt.rgba(Theme.groupedBackground.r, Theme.groupedBackground.g, Theme.groupedBackground.b, 0.85)

                    ColumnLayout {
                        id: statusContent
                        anchors.fill: parent
                        anchors.margins: 20
                        spacing: 16

                        RowLayout {
                            spacing: 12
                            Rectangle {
                                implicitWidth: 60
                                implicitHeight: 60
                                radius: 30
                                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.2)
                                Label {
                                    anchors.centerIn: parent
                                    text: root.viewModel.signedIn ? "account_circle" : "person_outline"
                                    font.family: "Material Icons"
                                    font.pixelSize: 30
                                    color: root.accent
                                }
                            }
                            ColumnLayout {
                                spacing: 4
                                Label {
                                    objectName: "accountName"
                                    text: root.viewModel.signedIn ? root.viewModel.displayName : "Not Signed In"
                                    color: Theme.primaryText
                                    font.pixelSize: 20
                                    font.weight: Font.DemiBold
                                }
                                Label {
                                    objectName: "accountDetail"
                                    text: root.viewModel.signedIn ? root.viewModel.email : "Sign in to sync your calendars and email"
                                    color: Theme.secondaryText
                                    font.pixelSize: 13
                                }
                            }
                            Item { Layout.fillWidth: true }
                        }

                        RowLayout {
                            spacing: 8
                            Rectangle {
                                objectName: "statusDot"
                                implicitWidth: 8
                                implicitHeight: 8
                                radius: 4
                                color: root.viewModel.statusColor
                            }
                            Label {
                                objectName: "statusCaption"
                                text: root.viewModel.signedIn ? "Connected to Google" : root.viewModel.authStateDescription
                                color: Theme.secondaryText
                                font.pixelSize: 11
                            }
                        }

                        Label {
                            objectName: "signInFailureReason"
                            visible: text.length > 0
                            Layout.fillWidth: true
                            text: root.viewModel.failureReason
                            wrapMode: Text.Wrap
                            color: Theme.terracotta
                            font.pixelSize: 12
                        }
                    }
                }

                ColumnLayout {
                    id: authenticationSection
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 12

                    SectionHeading { text: "Authentication" }

                    Button {
                        id: googleSignInButton
                        objectName: "googleSignInButton"
                        visible: !root.viewModel.signedIn
                        implicitHeight: 40
                        leftPadding: 12
                        rightPadding: 12
                        hoverEnabled: true
                        onClicked: root.viewModel.signIn(root.Window.window)
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        FocusRing {}
                        background: Rectangle {
                            radius: 4
                            color: googleSignInButton.down ? "#EEEEEE" : "#FFFFFF"
                            border.color: "#DADCE0"
                        }
                        contentItem: RowLayout {
                            spacing: 10
                            Label {
                                text: "G"
                                font.pixelSize: 18
                                font.bold: true
                                color: "#4285F4"
                            }
                            Label {
                                text: "Sign in with Google"
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                color: "#3C4043"
                            }
                        }
                    }

                    Button {
                        objectName: "cancelSignInButton"
                        visible: !root.viewModel.signedIn && root.viewModel.signInPending
                        text: "Cancel Sign-In"
                        onClicked: root.viewModel.cancelSignIn()
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        FocusRing {}
                    }

                    Button {
                        id: signOutButton
                        objectName: "signOutButton"
                        visible: root.viewModel.signedIn
                        Layout.fillWidth: true
                        implicitHeight: 44
                        flat: true
                        onClicked: signOutConfirmation.open()
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        FocusRing { cornerRadius: 8 }
                        background: Rectangle {
                            radius: 8
                            color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g, Theme.secondaryBackground.b, 0.85)
                        }
                        contentItem: RowLayout {
                            spacing: 8
                            Label {
                                Layout.leftMargin: 16
                                text: "logout"
                                font.family: "Material Icons"
                                font.pixelSize: 16
                                color: Theme.terracotta
                            }
                            Label {
                                text: "Sign Out"
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                color: Theme.terracotta
                            }
                            Item { Layout.fillWidth: true }
                            Label {
                                Layout.rightMargin: 16
                                text: "Clear all data"
                                font.pixelSize: 11
                                color: Theme.tertiaryText
                            }
                        }
                    }
                }

                ColumnLayout {
                    id: connectedServicesSection
                    objectName: "connectedServicesSection"
                    visible: root.viewModel.signedIn
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 12

                    SectionHeading { text: "Connected Services" }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        ServiceRow {
                            icon: "calendar_today"
                            title: "Google Calendar"
                            status: "Connected"
                            tint: Theme.sunflower
                        }
                        ServiceRow {
                            objectName: "gmailRow"
                            icon: "mail_outline"
                            title: "Gmail"
                            status: root.viewModel.hasGmailScope ? "Connected" : "Limited Access"
                            tint: root.viewModel.hasGmailScope ? Theme.azure : Theme.amber
                        }
                    }
                }

                ColumnLayout {
                    id: settingsSection
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 16

                    Label {
                        text: "Settings"
                        color: Theme.primaryText
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: edgeToggleSettingsSection.implicitHeight + 32
                        radius: 12
                        color: Qt.rgba(Theme.groupedBackground.r, Theme.groupedBackground.g, Theme.groupedBackground.b, 0.85)

                        EdgeToggleSettingsSection {
                            id: edgeToggleSettingsSection
                            anchors.fill: parent
                            anchors.margins: 16
                        }
                    }
                }

                Item { implicitHeight: 40 }
            }
        }
    }

    Dialog {
        id: signOutConfirmation
        objectName: "signOutConfirmation"
        focus: true
        title: "Sign Out"
        modal: true
        anchors.centerIn: parent
        width: 420
        onOpened: cancelSignOutButton.forceActiveFocus(Qt.TabFocusReason)

        contentItem: Label {
            wrapMode: Text.WordWrap
            text: "This will sign you out of Google and clear all saved authentication data from your keychain."
        }

        footer: DialogButtonBox {
            DialogButton {
                objectName: "confirmSignOutButton"
                text: "Sign Out"
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    signOutConfirmation.close()
                    root.viewModel.confirmSignOut()
                }
            }
            DialogButton {
                id: cancelSignOutButton

                objectName: "cancelSignOutButton"
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: signOutConfirmation.close()
            }
        }
    }
}

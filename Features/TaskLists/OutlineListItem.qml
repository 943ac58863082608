import QtQuick
import QtQuick.Controls
import Tovrela

// One list of the outline: disclosure chevron, colour dot in its depth shade, icon, name,
// counts and hover actions; expanded, its tasks and then its sub-lists one level deeper.
Column {
    id: node

    required property string listId
    required property string name
    required property string icon
    required property string color
    required property int childCount
    property Item outline: null
    property int depth: 0
    readonly property TaskListsViewModel viewModel: outline ? outline.viewModel : null
    readonly property TaskListDetailViewModel columnViewModel:
        outline ? outline.detailCache.viewModelFor(listId) : null
    readonly property bool expanded: outline !== null && outline.isExpanded(listId)
    readonly property color shade: TaskBoardRules.depthShadeColor(color, depth)
    property bool isHovered: rowHover.hovered
    // Whether one of the line's actions has the keyboard focus.
    property bool actionFocused: false
    // Whether the edit popup was opened from the keyboard, so the focus goes back when it closes.
    property bool editOpenedByKey: false

    objectName: "outlineList_" + name

    Rectangle {
        id: listRow

        width: node.width
        height: rowContent.implicitHeight + 16
        radius: 6
        color: node.isHovered ? Qt.rgba(Theme.secondaryBackground.r,
                                        Theme.secondaryBackground.g,
                                        Theme.secondaryBackground.b, 0.3)
                              : "transparent"

        HoverHandler { id: rowHover }

        // Space or Return opens and closes the list, Right and Left too.
        activeFocusOnTab: true
        Accessible.role: Accessible.TreeItem
        Accessible.name: node.name
        Keys.onReturnPressed: if (node.childCount > 0) node.outline.toggleExpanded(node.listId)
        Keys.onEnterPressed: if (node.childCount > 0) node.outline.toggleExpanded(node.listId)
        Keys.onSpacePressed: if (node.childCount > 0) node.outline.toggleExpanded(node.listId)
        Keys.onRightPressed: if (node.childCount > 0 && !node.expanded) node.outline.toggleExpanded(node.listId)
        Keys.onLeftPressed: if (node.expanded) node.outline.toggleExpanded(node.listId)

        FocusRing { spread: 0 }

        Row {
            id: rowContent

            anchors.verticalCenter: parent.verticalCenter
            x: 12
            width: parent.width - 24
            spacing: 8

            Item { visible: node.depth >= 1; width: 20 * node.depth; height: 1 }

            Item {
                objectName: "disclosure"
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter

                SymbolImage {
                    objectName: "disclosureChevron"
                    visible: node.childCount > 0
                    anchors.centerIn: parent
                    name: node.expanded ? "chevron.down" : "chevron.right"
                    size: 10
                    color: Theme.secondaryText
                }

                MouseArea {
                    anchors.fill: parent
                    enabled: node.childCount > 0
                    cursorShape: Qt.PointingHandCursor
                    onClicked: node.outline.toggleExpanded(node.listId)
                }
            }

            Rectangle {
                width: 20; height: 20; radius: 10
                anchors.verticalCenter: parent.verticalCenter
                color: node.shade
            }

            SymbolImage {
                visible: node.icon !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: node.icon
                size: 14
                color: node.shade
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: node.name
                textFormat: Text.PlainText
                color: Theme.primaryText
                font.pixelSize: 14
                font.weight: Font.Medium
            }

            Text {
                visible: node.childCount > 0
                anchors.verticalCenter: parent.verticalCenter
                text: "(" + node.childCount + ")"
                color: Theme.secondaryText
                font.pixelSize: 11
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Text {
                objectName: "activeCount"
                anchors.verticalCenter: parent.verticalCenter
                text: (node.columnViewModel ? node.columnViewModel.openTaskCount : 0) + " active"
                color: Theme.secondaryText
                font.pixelSize: 11
            }

            // Made while the pointer is over the node, not with every node; while the keyboard
            // is in use they are made too, unseen and taking no room, so Tab and Shift+Tab reach
            // them after the line in reading order, and they show while one of them or the line
            // has the focus.
            Item {
                objectName: "listActions"

                readonly property bool shown: node.isHovered || listRow.activeFocus
                                              || node.actionFocused

                width: shown ? actions.width : 0
                height: actions.height
                opacity: shown ? 1 : 0
                anchors.verticalCenter: parent.verticalCenter

                Loader {
                    id: actions

                    active: node.isHovered || FocusVisibility.keyboardActive || node.actionFocused
                    sourceComponent: Row {
                        readonly property bool focusWithin: editButton.activeFocus
                                                            || duplicateButton.activeFocus
                                                            || deleteButton.activeFocus
                        readonly property Item firstButton: editButton

                        spacing: 4
                        onFocusWithinChanged: node.actionFocused = focusWithin

                        ListActionButton {
                            id: editButton

                            objectName: "editListButton"
                            symbol: "pencil"
                            Accessible.name: "Edit List"
                            onActivated: node.openEditor(activeFocus)
                        }
                        ListActionButton {
                            id: duplicateButton

                            objectName: "duplicateListButton"
                            symbol: "doc.on.doc"
                            Accessible.name: "Duplicate List"
                            onActivated: node.viewModel.duplicateTaskList(node.listId)
                        }
                        ListActionButton {
                            id: deleteButton

                            objectName: "deleteListButton"
                            symbol: "trash"
                            tint: Theme.destructive
                            Accessible.name: "Delete List"
                            onActivated: node.deleteList(activeFocus)
                        }
                    }
                }
            }
        }
    }

    component ListActionButton: RowActionButton {
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Keys.onReturnPressed: activated()
        Keys.onEnterPressed: activated()
        Keys.onSpacePressed: activated()

        FocusRing {}
    }

    // Asks first; deleted from the keyboard, the focus then goes on to what followed the list's
    // line and actions.
    function deleteList(fromKeyboard) {
        let next = null
        if (fromKeyboard) {
            next = listRow.nextItemInFocusChain(true)
            for (let guard = 0; next && guard < 10000 && isWithin(next); ++guard)
                next = next.nextItemInFocusChain(true)
            if (next && isWithin(next))
                next = null
        }
        outline.confirmDelete(listId, next)
    }

    function isWithin(item) {
        for (let up = item; up; up = up.parent) {
            if (up === node)
                return true
        }
        return false
    }

    // Back from the edit popup, unless what it did moved the focus on.
    function takeFocusBack() {
        const window = Window.window
        if (!editOpenedByKey || !window
                || (window.activeFocusItem !== null && window.activeFocusItem !== window.contentItem))
            return
        if (actions.item)
            actions.item.firstButton.forceActiveFocus()
        else
            listRow.forceActiveFocus()
    }

    function openEditor(fromKeyboard) {
        editOpenedByKey = fromKeyboard === true
        const popup = editPopup()
        popup.form.taskList = viewModel.taskListById(listId)
        popup.form.fill()
        popup.open()
    }

    // A closed list makes none of its tasks' or sub-lists' lines, nor the model that finds
    // its sub-lists: the outline opens with every list closed. Opening fades the lines in,
    // closing fades them out before they go.
    Loader {
        objectName: "outlineExpansion"
        active: node.expanded || opacity > 0
        visible: active
        opacity: node.expanded ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
        width: node.width
        sourceComponent: Component {
            Column {
                width: node.width

                Repeater {
                    model: node.columnViewModel ? node.columnViewModel.taskItems : null

                    delegate: OutlineTaskItem {
                        width: node.width
                        columnViewModel: node.columnViewModel
                        viewModel: node.viewModel
                        depth: node.depth + 1
                    }
                }

                TaskListBoardModel {
                    id: childLists

                    viewModel: node.viewModel
                    parentListId: node.listId
                }

                Repeater {
                    model: childLists

                    // A node's sub-lists are nodes again; the loader breaks the file's
                    // self-reference.
                    delegate: Loader {
                        required property string listId
                        required property string name
                        required property string icon
                        required property string color
                        required property int childCount

                        width: node.width
                        Component.onCompleted: setSource("OutlineListItem.qml", {
                            listId: listId, name: name, icon: icon, color: color,
                            childCount: childCount, outline: node.outline, depth: node.depth + 1
                        })
                        // The initial values above are copies: bound here, a deeper node
                        // follows a rename, a new icon or colour and new sub-lists like a
                        // top-level one.
                        onLoaded: {
                            item.name = Qt.binding(() => name)
                            item.icon = Qt.binding(() => icon)
                            item.color = Qt.binding(() => color)
                            item.childCount = Qt.binding(() => childCount)
                        }
                    }
                }
            }
        }
    }

    // Made when first opened, not with every node.
    Loader { id: editPopupLoader; active: false; sourceComponent: editPopupComponent }

    function editPopup() {
        editPopupLoader.active = true
        return editPopupLoader.item
    }

    Component {
        id: editPopupComponent

        Popup {
            id: editPopup

            focus: true
            onClosed: node.takeFocusBack()

            readonly property alias form: editForm
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            palette.window: Theme.secondaryBackground
            palette.windowText: Theme.primaryText
            palette.base: Theme.groupedBackground
            palette.text: Theme.primaryText
            palette.button: Theme.groupedBackground
            palette.buttonText: Theme.primaryText
            palette.placeholderText: Theme.secondaryText
            padding: 0
            background: Rectangle {
                radius: 10
                color: Theme.secondaryBackground
                border.color: Theme.border
            }

            TaskListEditPopover {
                id: editForm

                availableColors: node.viewModel ? node.viewModel.cachedAvailableColors : []
                onSaveRequested: (name, description, icon, color) => {
                    TaskBoardRules.saveListEdits(node.viewModel, node.listId, name, description, icon,
                                                 color)
                    editPopup.close()
                }
                onCancelRequested: editPopup.close()
            }
        }
    }
}

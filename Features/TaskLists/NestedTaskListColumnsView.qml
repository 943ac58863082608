import QtQuick
import QtQuick.Controls
import Tovrela

// Nested columns: the top-level lists as cards; once one is picked, its tasks in the first
// column and, for each list on the picked path, a column with its sub-lists as cards. The
// breadcrumb leads back to any level and shows the depth.
Item {
    id: nested

    property TaskListsViewModel viewModel: null
    property var idealWeekViewModel: null
    // The picked path: the root list, then a child of each previous element.
    property var expandedPath: []
    property real columnWidth: 320
    // What the columns lie on, when it is one opaque colour.
    property color backdropColor: "transparent"
    property int listsRevision: 0

    function pick(id) {
        expandedPath = [id]
    }

    function navigateToChild(id, level) {
        expandedPath = TaskBoardRules.pathAfterPicking(expandedPath, level, id)
    }

    function goUpTo(position) {
        expandedPath = TaskBoardRules.pathUpTo(expandedPath, position)
    }

    function goHome() {
        expandedPath = []
    }

    // A taskListGadget, invalid for an id of no list. Callers pass listsRevision, so their
    // bindings are read again when the lists change.
    function listFor(id, revision) {
        return viewModel.taskListById(revision >= 0 ? id : "")
    }

    function editList(id) {
        editPopupLoader.active = true
        const popup = editPopupLoader.item
        popup.form.listId = id
        popup.form.taskList = viewModel.taskListById(id)
        popup.form.fill()
        popup.open()
    }

    // One confirmation for every card, made for the navigator when first asked for.
    function confirmDelete(id) {
        deleteDialogLoader.active = true
        const dialog = deleteDialogLoader.item
        dialog.listId = id
        dialog.listName = viewModel.taskListById(id).name
        dialog.message = viewModel.deletionMessage(id)
        dialog.open()
    }

    objectName: "nestedTaskListColumnsView"

    TaskListDetailCache { id: cache; viewModel: nested.viewModel }
    TaskListBoardModel { id: topLevel; viewModel: nested.viewModel }

    Connections {
        target: nested.viewModel
        function onTaskListsChanged() { nested.listsRevision++ }
    }

    Rectangle {
        id: breadcrumbBar

        objectName: "nestedBreadcrumb"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 36
        color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                       Theme.secondaryBackground.b, 0.85)

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            SymbolImage {
                objectName: "homeButton"
                anchors.verticalCenter: parent.verticalCenter
                name: "house.fill"
                size: 14
                color: nested.expandedPath.length === 0 ? Theme.accent
                                                        : Theme.secondaryText
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Go to top level"
                Keys.onReturnPressed: nested.goHome()
                Keys.onEnterPressed: nested.goHome()
                Keys.onSpacePressed: nested.goHome()
                FocusRing {}
                TapHandler { onTapped: nested.goHome() }
                HoverHandler { id: homeHover; cursorShape: Qt.PointingHandCursor }
                ToolTip.visible: homeHover.hovered
                ToolTip.text: "Go to top level"
                ToolTip.delay: 500
            }

            Repeater {
                model: nested.expandedPath

                delegate: Row {
                    id: crumb

                    required property string modelData
                    required property int index
                    readonly property var list: nested.listFor(modelData, nested.listsRevision)
                    readonly property bool isLast: index === nested.expandedPath.length - 1

                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter

                    SymbolImage { name: "chevron.right"; size: 10; color: Theme.secondaryText
                                  anchors.verticalCenter: parent.verticalCenter }
                    Row {
                        visible: crumb.list.isValid
                        spacing: 4
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle { width: 8; height: 8; radius: 4
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: TaskBoardRules.colorFromHexText(crumb.list.color || "") }
                        Text {
                            objectName: "crumb_" + crumb.index
                            text: crumb.list.name || ""
                            color: crumb.isLast ? Theme.primaryText : Theme.secondaryText
                            font.pixelSize: 13
                        }
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: crumb.list.name || ""
                        Keys.onReturnPressed: nested.goUpTo(crumb.index)
                        Keys.onEnterPressed: nested.goUpTo(crumb.index)
                        Keys.onSpacePressed: nested.goUpTo(crumb.index)
                        FocusRing {}
                        TapHandler { onTapped: nested.goUpTo(crumb.index) }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                    }
                }
            }
        }

        Rectangle {
            objectName: "depthBadge"
            visible: nested.expandedPath.length > 0
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: badgeRow.implicitWidth + 16
            height: badgeRow.implicitHeight + 8
            radius: 8
            color: Qt.rgba(Theme.groupedBackground.r, Theme.groupedBackground.g,
                           Theme.groupedBackground.b, 0.85)

            Row {
                id: badgeRow

                anchors.centerIn: parent
                spacing: 4

                Repeater {
                    model: TaskBoardRules.depthMarkCount(nested.expandedPath.length)
                    delegate: Rectangle {
                        width: 6; height: 6; radius: 3
                        anchors.verticalCenter: parent.verticalCenter
                        color: Qt.rgba(Theme.accent.r, Theme.accent.g,
                                       Theme.accent.b, 0.4)
                    }
                }
                Text {
                    objectName: "depthText"
                    text: "Depth " + nested.expandedPath.length
                    color: Theme.secondaryText
                    font.pixelSize: 11
                }
            }
        }
    }

    Flickable {
        id: flick

        anchors.top: breadcrumbBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: levels.width + 32
        contentHeight: height
        clip: true
        interactive: false
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AlwaysOn }

        WheelHandler {
            target: null
            onWheel: (event) => {
                const delta = event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y
                const limit = Math.max(0, flick.contentWidth - flick.width)
                flick.contentX = Math.max(0, Math.min(limit, flick.contentX - delta / 2))
            }
        }

        Row {
            id: levels

            x: 16
            y: 16
            spacing: 16

            // The top level: a card per list, then the add-list tile. A card is made once it
            // comes into view and then kept; while the keyboard walks the navigator all of
            // them are, so Tab finds every card.
            Repeater {
                model: nested.expandedPath.length === 0 ? topLevel : null

                delegate: Item {
                    id: cardSlot

                    required property string listId
                    required property string name
                    required property string icon
                    required property string color
                    required property int childCount
                    required property int index
                    readonly property real leftEdge: index * (width + levels.spacing)
                    readonly property bool inView: FocusVisibility.keyboardActive
                        || leftEdge + width >= flick.contentX
                           && leftEdge <= flick.contentX + flick.width
                    property bool made: false

                    onInViewChanged: if (inView) made = true
                    Component.onCompleted: if (inView) made = true
                    width: nested.columnWidth - 32
                    height: cardLoader.item ? cardLoader.item.height : 0

                    Loader {
                        id: cardLoader

                        active: cardSlot.made
                        sourceComponent: TaskListNavigationCard {
                            listId: cardSlot.listId
                            name: cardSlot.name
                            icon: cardSlot.icon
                            color: cardSlot.color
                            childCount: cardSlot.childCount
                            viewModel: nested.viewModel
                            columnWidth: nested.columnWidth
                            depth: 0
                            onSelected: nested.pick(listId)
                            onOpenAsRootRequested: nested.pick(listId)
                            onEditRequested: nested.editList(listId)
                            onDeleteRequested: nested.confirmDelete(listId)
                        }
                    }
                }
            }

            AddListColumnView {
                visible: nested.expandedPath.length === 0
                tileWidth: nested.columnWidth
                onCreateList: Qt.callLater(() => nested.viewModel.createQuickTaskList(""))
            }

            Loader {
                active: nested.expandedPath.length > 0
                        && nested.listFor(nested.expandedPath[0], nested.listsRevision).isValid
                sourceComponent: TaskColumnView {
                    readonly property var root: nested.listFor(nested.expandedPath[0], nested.listsRevision)

                    listId: nested.expandedPath[0]
                    name: root.name || ""
                    listColorHex: root.color || ""
                    icon: root.icon || ""
                    taskList: root
                    width: nested.columnWidth
                    height: flick.height - 48
                    columnWidth: nested.columnWidth
                    backdropColor: nested.backdropColor
                    columnViewModel: cache.viewModelFor(nested.expandedPath[0])
                    viewModel: nested.viewModel
                    idealWeekViewModel: nested.idealWeekViewModel
                    // A task's sub-list opens as the next level of the path.
                    canNavigateToChild: true
                    onNavigateToChild: (childId) => nested.navigateToChild(childId, 0)
                }
            }

            Repeater {
                model: nested.expandedPath

                delegate: Item {
                    id: level

                    required property string modelData
                    required property int index
                    readonly property var list: nested.listFor(modelData, nested.listsRevision)

                    visible: list.isValid && children.count > 0
                    width: visible ? nested.columnWidth : 0
                    height: flick.height - 48

                    TaskListBoardModel {
                        id: children

                        viewModel: nested.viewModel
                        parentListId: level.modelData
                    }

                    Column {
                        width: parent.width
                        spacing: 12

                        Text {
                            leftPadding: 16
                            text: level.list.name || ""
                            color: Theme.primaryText
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }

                        Repeater {
                            model: children

                            delegate: TaskListNavigationCard {
                                viewModel: nested.viewModel
                                columnWidth: nested.columnWidth
                                depth: level.index + 1
                                onSelected: nested.navigateToChild(listId, level.index)
                                onOpenAsRootRequested: nested.pick(listId)
                                onEditRequested: nested.editList(listId)
                                onDeleteRequested: nested.confirmDelete(listId)
                            }
                        }
                    }

                    // Depth marks at the column's top-left corner.
                    Row {
                        objectName: "depthIndicator"
                        y: 4
                        spacing: 2
                        Repeater {
                            model: TaskBoardRules.depthMarkCount(level.index + 1)
                            delegate: Rectangle {
                                width: 4; height: 20
                                color: Qt.rgba(Theme.accent.r, Theme.accent.g,
                                               Theme.accent.b,
                                               TaskBoardRules.depthBarOpacity(level.index + 1))
                            }
                        }
                    }
                }
            }
        }
    }

    // The editor and the confirmation are made when first opened, not with the navigator.
    Loader { id: editPopupLoader; active: false; sourceComponent: editPopupComponent }
    Loader { id: deleteDialogLoader; active: false; sourceComponent: deleteDialogComponent }

    Component {
        id: editPopupComponent

        Popup {
            id: editPopup

            readonly property alias form: editForm
            focus: true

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

                property string listId: ""

                availableColors: nested.viewModel ? nested.viewModel.cachedAvailableColors : []
                onSaveRequested: (name, description, icon, color) => {
                    TaskBoardRules.saveListEdits(nested.viewModel, listId, name, description, icon,
                                                 color)
                    editPopup.close()
                }
                onCancelRequested: editPopup.close()
            }
        }
    }

    Component {
        id: deleteDialogComponent

        DeleteListDialog {
            onConfirmed: id => {
                if (nested.expandedPath.indexOf(id) >= 0)
                    nested.goUpTo(nested.expandedPath.indexOf(id) - 1)
                nested.viewModel.deleteTaskList(id)
            }
        }
    }
}

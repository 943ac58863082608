import QtQuick
import QtQuick.Controls
import Tovrela

// The lower container: the task lists as a row of narrow columns that scrolls sideways, in the
// standard presentation (all lists, or a root list and its children, under a breadcrumb) or
// the nested one (cards per level). The columns are those of the Task Lists screen; the cards
// are the sidebar's own compact ones.
Item {
    id: listsPane

    property TaskListsViewModel viewModel: null
    // The pane's own choice of list for the calendar, which the columns show and set.
    property QtObject selection: null
    property var idealWeekViewModel: null
    readonly property real columnWidth: 200
    readonly property alias navigator: navigator
    readonly property bool useNestedView: navigator.useNestedView
    readonly property bool showsBreadcrumb: useNestedView ? navigator.expandedPath.length > 0
                                                          : navigator.currentRootListId !== ""

    objectName: "sidebarTaskListsPane"

    SidebarTaskListNavigator {
        id: navigator
        viewModel: listsPane.viewModel
    }
    // Both presentations share one detail model per list.
    TaskListDetailCache { id: cache; viewModel: listsPane.viewModel }

    component ViewModeToggle: Rectangle {
        objectName: "viewModeToggle"
        width: 20
        height: 20
        radius: 4
        color: Theme.groupedBackground
        readonly property string tip: navigator.useNestedView ? "Switch to standard view"
                                                              : "Switch to nested view"

        SymbolImage {
            anchors.centerIn: parent
            name: navigator.useNestedView ? "square.grid.2x2" : "folder.fill"
            size: 10
            color: Theme.secondaryText
        }
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: tip
        Keys.onReturnPressed: navigator.toggleViewMode()
        Keys.onEnterPressed: navigator.toggleViewMode()
        Keys.onSpacePressed: navigator.toggleViewMode()

        FocusRing { }
        HoverHandler { id: toggleHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: navigator.toggleViewMode() }
        ToolTip.visible: toggleHover.hovered || activeFocus && FocusVisibility.keyboardActive
        ToolTip.delay: 500
        ToolTip.text: tip
    }

    // A name in a breadcrumb bar; a tappable one is a button for the pointer and the keyboard.
    component Crumb: Item {
        id: crumb

        property string name: ""
        property string color: ""
        property color textColor: Theme.accent
        property bool medium: false
        property bool tappable: true
        signal tapped()

        implicitWidth: crumbRow.implicitWidth
        implicitHeight: crumbRow.implicitHeight
        activeFocusOnTab: tappable && visible
        Accessible.role: Accessible.Button
        Accessible.name: name
        Keys.onReturnPressed: if (tappable) tapped()
        Keys.onEnterPressed: if (tappable) tapped()
        Keys.onSpacePressed: if (tappable) tapped()

        Row {
            id: crumbRow

            spacing: 3
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: 3
                color: TaskBoardRules.colorFromHexText(crumb.color)
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: crumb.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                font.weight: crumb.medium ? Font.Medium : Font.Normal
                color: crumb.textColor
            }
        }
        TapHandler { enabled: crumb.tappable; onTapped: crumb.tapped() }
        FocusRing { }
    }

    component Separator: SymbolImage {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        name: "chevron.right"
        size: 9
        color: Theme.secondaryText
    }

    Item {
        id: breadcrumbBar

        objectName: "sidebarBreadcrumb"
        visible: listsPane.showsBreadcrumb
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? 32 : 0

        Row {
            objectName: "standardBreadcrumb"
            visible: !listsPane.useNestedView
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 8

            Item {
                objectName: "allListsButton"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: allListsRow.implicitWidth
                implicitHeight: allListsRow.implicitHeight
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "All Lists"
                Keys.onReturnPressed: navigator.showAllLists()
                Keys.onEnterPressed: navigator.showAllLists()
                Keys.onSpacePressed: navigator.showAllLists()

                Row {
                    id: allListsRow
                    spacing: 4
                    SymbolImage { name: "chevron.left"; size: 11; color: Theme.accent }
                    Label { text: "All Lists"; font.pixelSize: 12; color: Theme.accent }
                }
                TapHandler { onTapped: navigator.showAllLists() }
                FocusRing { }
            }
            Repeater {
                model: navigator.currentRootList.id !== undefined ? navigator.rootAncestors : []
                Row {
                    required property var modelData
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Separator { }
                    Crumb {
                        anchors.verticalCenter: parent.verticalCenter
                        name: parent.modelData.name
                        color: parent.modelData.color
                        onTapped: navigator.navigateToList(parent.modelData.id)
                    }
                }
            }
            Separator { visible: navigator.currentRootList.id !== undefined }
            Crumb {
                objectName: "currentRootCrumb"
                anchors.verticalCenter: parent.verticalCenter
                visible: navigator.currentRootList.id !== undefined
                name: navigator.currentRootList.name !== undefined ? navigator.currentRootList.name : ""
                color: navigator.currentRootList.color !== undefined ? navigator.currentRootList.color : ""
                textColor: Theme.primaryText
                medium: true
                tappable: false
            }
        }

        Row {
            objectName: "nestedBreadcrumb"
            visible: listsPane.useNestedView
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 4

            SymbolImage {
                objectName: "houseButton"
                anchors.verticalCenter: parent.verticalCenter
                name: "house.fill"
                size: 12
                color: Theme.secondaryText
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "All Lists"
                Keys.onReturnPressed: navigator.goHome()
                Keys.onEnterPressed: navigator.goHome()
                Keys.onSpacePressed: navigator.goHome()
                TapHandler { onTapped: navigator.goHome() }
                FocusRing { }
            }
            Repeater {
                model: navigator.nestedBreadcrumb
                Row {
                    required property var modelData
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Separator { }
                    Crumb {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: parent.modelData.exists
                        name: parent.modelData.name
                        color: parent.modelData.color
                        textColor: parent.modelData.isLast ? Theme.primaryText : Theme.secondaryText
                        onTapped: navigator.truncatePath(parent.modelData.position)
                    }
                }
            }
        }

        ViewModeToggle {
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.border
        }
    }

    // The toggle stays reachable while no breadcrumb is shown.
    ViewModeToggle {
        visible: !listsPane.showsBreadcrumb
        z: 2
        anchors { right: parent.right; rightMargin: 8; top: parent.top; topMargin: 3 }
    }

    // The column or card the keyboard moved into scrolls into view, which also makes its
    // neighbours reachable for the next Tab.
    function revealFocusedItem() {
        let item = Window.window ? Window.window.activeFocusItem : null
        while (item && item.parent !== columns)
            item = item.parent
        if (!item)
            return
        const left = columns.x + item.x - 12
        const right = columns.x + item.x + item.width + 12
        const limit = Math.max(0, row.contentWidth - row.width)
        if (left < row.contentX)
            row.contentX = Math.max(0, left)
        else if (right > row.contentX + row.width)
            row.contentX = Math.min(limit, right - row.width)
    }

    Connections {
        target: listsPane.Window.window
        function onActiveFocusItemChanged() { listsPane.revealFocusedItem() }
    }

    Flickable {
        id: row

        objectName: "sidebarListColumns"
        anchors { left: parent.left; right: parent.right; top: breadcrumbBar.bottom; bottom: parent.bottom }
        clip: true
        contentWidth: columns.width + 24
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds

        Rectangle {
            width: Math.max(row.width, row.contentWidth)
            height: row.height
            color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                           Theme.secondaryBackground.b, 0.3)
        }

        Row {
            id: columns

            x: 12
            // Below the floating view-mode toggle while no breadcrumb bar carries it.
            y: listsPane.showsBreadcrumb ? 12 : 26
            height: row.height - y - 12
            spacing: 12

            // Standard: the lists as columns.
            Repeater {
                model: listsPane.useNestedView ? [] : navigator.standardLists
                TaskColumnView {
                    required property var modelData
                    width: listsPane.columnWidth
                    height: columns.height
                    listId: modelData.listId
                    name: modelData.name
                    listColorHex: modelData.color
                    icon: modelData.icon !== undefined ? modelData.icon : ""
                    taskList: modelData.taskList
                    columnWidth: listsPane.columnWidth
                    isCompact: true
                    columnViewModel: cache.viewModelFor(modelData.listId)
                    viewModel: listsPane.viewModel
                    selection: listsPane.selection
                    idealWeekViewModel: listsPane.idealWeekViewModel
                    canNavigateToChild: true
                    onNavigateToChild: (listId) => navigator.navigateToList(listId)
                }
            }

            // Nested: the current list's column, then its child lists (or the top level) as cards.
            Loader {
                active: listsPane.useNestedView && navigator.currentList.id !== undefined
                visible: active
                width: active ? listsPane.columnWidth : 0
                height: columns.height
                sourceComponent: TaskColumnView {
                    listId: navigator.currentList.listId
                    name: navigator.currentList.name
                    listColorHex: navigator.currentList.color
                    icon: navigator.currentList.icon !== undefined ? navigator.currentList.icon : ""
                    taskList: navigator.currentList.taskList
                    columnWidth: listsPane.columnWidth
                    isCompact: true
                    columnViewModel: cache.viewModelFor(navigator.currentList.listId)
                    viewModel: listsPane.viewModel
                    selection: listsPane.selection
                    idealWeekViewModel: listsPane.idealWeekViewModel
                    canNavigateToChild: true
                    onNavigateToChild: (listId) => navigator.navigateToChild(listId)
                }
            }
            Repeater {
                model: listsPane.useNestedView ? navigator.nestedCards : []
                CompactTaskListNavigationCard {
                    required property var modelData
                    listId: modelData.listId
                    name: modelData.name
                    symbol: modelData.icon !== undefined ? modelData.icon : ""
                    color: modelData.color
                    childCount: navigator.childCount(modelData.listId)
                    columnWidth: listsPane.columnWidth
                    depth: navigator.nestedCardDepth
                    onClicked: {
                        if (navigator.expandedPath.length === 0)
                            navigator.selectTopLevel(modelData.listId)
                        else
                            navigator.navigateToChild(modelData.listId)
                    }
                }
            }

            AddListColumnView {
                objectName: "sidebarAddListTile"
                tileWidth: listsPane.columnWidth
                height: columns.height
                onCreateList: listsPane.viewModel.createQuickTaskList(navigator.newListParentId)
            }
        }
    }
}

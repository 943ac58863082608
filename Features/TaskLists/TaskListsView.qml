import QtQuick
import QtQuick.Controls
import Tovrela

// The Task Lists screen: a toolbar with the search field, the view-mode menu, the reorder
// toggle and "New List"; a breadcrumb while rooted at a nested list; and the board, the nested
// columns or the outline. What it shows is decided by the rules from the lists and the
// screen's own state, none of which is stored.
Item {
    id: screen

    // The screen owns its lists view model unless one is handed in.
    property TaskListsViewModel viewModel: TaskListsViewModel {}
    property var idealWeekViewModel: null
    property string searchText: ""
    property bool isReorderMode: false
    property bool showNestedMode: false
    // "Columns" or "Outline", the nested presentation shown while showNestedMode is set.
    property string nestedViewMode: "Columns"
    property string currentRootListId: ""
    // Bumped whenever the lists change, so the bindings below read them again.
    property int listsRevision: 0

    // Each binding names listsRevision in its expression, so it is read again on a change.
    readonly property string content: TaskBoardRules.screenContent(
        viewModel, currentRootListId, searchText, viewModel.isLoading, listsRevision)
    // A taskListGadget; an invalid one while not rooted or when the root is gone.
    readonly property var currentList: viewModel.taskListById(
        listsRevision >= 0 ? currentRootListId : "")
    readonly property string title: currentList.isValid ? currentList.name : "Task Lists"
    readonly property var ancestors: currentRootListId === "" || listsRevision < 0
        ? [] : TaskBoardRules.breadcrumbAncestors(viewModel, currentRootListId)
    // The presentation on screen (a board, the nested columns or the outline), or a placeholder.
    readonly property Item presentation: boardLoader.visible ? boardLoader.item : contentLoader.item

    // The id of the first list with that name, or "".
    function findListId(name) {
        for (let i = 0; i < viewModel.taskLists.count; ++i) {
            const list = viewModel.taskLists.get(i)
            if (list.name === name)
                return list.id
        }
        return ""
    }

    function navigateToList(id) {
        currentRootListId = id
    }

    function showAllLists() {
        currentRootListId = ""
    }

    function createList(parentListId) {
        Qt.callLater(() => screen.viewModel.createQuickTaskList(parentListId))
    }

    objectName: "taskListsView"
    // Holding the focus itself (after Escape in the search field), the screen sends Tab on to
    // its first control.
    Keys.onTabPressed: (event) => {
        const next = screen.nextItemInFocusChain(!(event.modifiers & Qt.ShiftModifier))
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason)
    }
    Keys.onBacktabPressed: {
        const previous = screen.nextItemInFocusChain(false)
        if (previous)
            previous.forceActiveFocus(Qt.BacktabFocusReason)
    }

    Connections {
        target: screen.viewModel
        function onTaskListsChanged() { screen.listsRevision++ }
    }

    // The search field filters the lists the presentations show: the lists view model's
    // filtered lists follow its search text.
    onSearchTextChanged: viewModel.searchText = searchText
    onViewModelChanged: if (viewModel) viewModel.searchText = searchText

    Component.onCompleted: {
        viewModel.searchText = searchText
        if (viewModel.taskLists.count === 0 && !viewModel.isLoading)
            viewModel.startLoadTaskLists()
    }

    Rectangle {
        id: toolbar

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 52
        color: Qt.rgba(Theme.background.r, Theme.background.g,
                       Theme.background.b, 0.9)

        Text {
            objectName: "screenTitle"
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: screen.title
            color: Theme.primaryText
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            TextField {
                objectName: "searchField"
                width: 220
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: "Search lists..."
                placeholderTextColor: Theme.secondaryText
                color: Theme.primaryText
                // Its own plate: on the style's light default the theme's text is unreadable.
                background: Rectangle {
                    radius: 6
                    color: Theme.groupedBackground
                    border.color: Theme.border
                }
                text: screen.searchText
                onTextEdited: screen.searchText = text
                // Escape leaves the field and keeps the search.
                Keys.onEscapePressed: screen.forceActiveFocus()

                FocusRing { cornerRadius: 6 }
            }

            ToolbarButton {
                id: modeButton

                objectName: "viewModeButton"
                symbol: screen.showNestedMode ? "folder.fill.badge.gearshape" : "folder"
                tint: screen.showNestedMode ? Theme.accent : Theme.primaryText
                tip: "View mode"
                onActivated: {
                    modeMenuLoader.active = true
                    modeMenuLoader.item.popup(modeButton, 0, modeButton.height)
                }
            }

            ToolbarButton {
                objectName: "reorderButton"
                visible: !screen.showNestedMode
                symbol: "line.3.horizontal"
                tint: screen.isReorderMode ? Theme.accent : Theme.primaryText
                tip: screen.isReorderMode ? "Exit reorder mode" : "Reorder lists"
                onActivated: screen.isReorderMode = !screen.isReorderMode
            }

            ToolbarButton {
                objectName: "newListButton"
                symbol: "plus"
                label: "New List"
                tint: Theme.primaryText
                onActivated: screen.createList(screen.currentRootListId)
            }
        }

        // Made when first opened: the screen opens without the menu's controls.
        Loader {
            id: modeMenuLoader

            active: false
            sourceComponent: Component {
                Menu {
                    objectName: "viewModeMenu"

                    ModeMenuItem {
                        text: "Standard View"
                        active: !screen.showNestedMode
                        onTriggered: screen.showNestedMode = false
                    }
                    MenuSeparator {}
                    ModeMenuItem {
                        text: "Nested Columns"
                        active: screen.showNestedMode && screen.nestedViewMode === "Columns"
                        onTriggered: {
                            screen.showNestedMode = true
                            screen.nestedViewMode = "Columns"
                        }
                    }
                    ModeMenuItem {
                        text: "Nested Outline"
                        active: screen.showNestedMode && screen.nestedViewMode === "Outline"
                        onTriggered: {
                            screen.showNestedMode = true
                            screen.nestedViewMode = "Outline"
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: breadcrumb

        objectName: "breadcrumb"
        anchors.top: toolbar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        visible: screen.currentRootListId !== ""
        height: visible ? 36 : 0
        color: Theme.over(Theme.secondaryBackground, 0.85,
                          screen.Window.window ? screen.Window.window.color : "transparent")

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Row {
                objectName: "allListsButton"
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "All Lists"
                Keys.onReturnPressed: screen.showAllLists()
                Keys.onEnterPressed: screen.showAllLists()
                Keys.onSpacePressed: screen.showAllLists()

                SymbolImage { name: "chevron.left"; size: 12; color: Theme.accent
                              anchors.verticalCenter: parent.verticalCenter }
                Text { text: "All Lists"; color: Theme.accent; font.pixelSize: 13 }

                TapHandler { onTapped: screen.showAllLists() }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                FocusRing {}
            }

            Repeater {
                model: screen.ancestors

                delegate: Row {
                    required property var modelData

                    objectName: "ancestor_" + modelData.name
                    spacing: 8
                    anchors.verticalCenter: parent.verticalCenter

                    SymbolImage { name: "chevron.right"; size: 10; color: Theme.secondaryText
                                  anchors.verticalCenter: parent.verticalCenter }
                    Row {
                        spacing: 4
                        anchors.verticalCenter: parent.verticalCenter
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.name
                        Keys.onReturnPressed: screen.navigateToList(modelData.id)
                        Keys.onEnterPressed: screen.navigateToList(modelData.id)
                        Keys.onSpacePressed: screen.navigateToList(modelData.id)
                        Rectangle { width: 8; height: 8; radius: 4
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: TaskBoardRules.colorFromHexText(modelData.color) }
                        Text { text: modelData.name; color: Theme.accent; font.pixelSize: 13 }
                        TapHandler { onTapped: screen.navigateToList(modelData.id) }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                        FocusRing {}
                    }
                }
            }

            Row {
                visible: screen.currentList.isValid
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter

                SymbolImage { name: "chevron.right"; size: 10; color: Theme.secondaryText
                              anchors.verticalCenter: parent.verticalCenter }
                Row {
                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle { width: 8; height: 8; radius: 4
                                anchors.verticalCenter: parent.verticalCenter
                                color: TaskBoardRules.colorFromHexText(screen.currentList.color) }
                    Text {
                        objectName: "breadcrumbCurrent"
                        text: screen.currentList.name
                        color: Theme.primaryText
                        font.pixelSize: 13
                        font.weight: Font.Medium
                    }
                }
            }
        }
    }

    Rectangle {
        id: contentArea

        anchors.top: breadcrumb.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: Theme.over(Theme.background, 0.85,
                          screen.Window.window ? screen.Window.window.color : "transparent")

        // The board of all lists is built the first time it is shown and then kept: switching
        // to another presentation, rooting the screen at a list or a search without matches
        // only hides it, so coming back is immediate. Whatever it showed of its own (scroll
        // place, an inline edit) starts fresh when it comes back. The other presentations and
        // the rooted board are built each time they are chosen.
        Loader {
            id: boardLoader

            objectName: "boardLoader"
            readonly property bool wanted: screen.content === "presentation" && !screen.showNestedMode

            anchors.fill: parent
            active: false
            visible: wanted
            sourceComponent: boardComponent
            onWantedChanged: if (wanted) active = true
            Component.onCompleted: if (wanted) active = true
            onVisibleChanged: if (!visible && item) item.startFresh()
        }

        Loader {
            id: contentLoader

            objectName: "contentLoader"
            anchors.fill: parent
            sourceComponent: {
                switch (screen.content) {
                case "loading": return loadingComponent
                case "missingRoot": return missingRootComponent
                case "empty": return emptyComponent
                case "noResults": return noResultsComponent
                case "rooted": return rootedBoardComponent
                default:
                    if (!screen.showNestedMode)
                        return undefined
                    return screen.nestedViewMode === "Outline" ? outlineComponent : nestedComponent
                }
            }
        }
    }

    Component {
        id: loadingComponent

        Item {
            objectName: "loadingPlaceholder"
            Column {
                anchors.centerIn: parent
                spacing: 8
                BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: true }
                Text { text: "Loading task lists..."; color: Theme.secondaryText }
            }
        }
    }

    Component {
        id: emptyComponent

        EmptyTaskListsView { onCreateRequested: screen.createList("") }
    }

    Component {
        id: missingRootComponent

        // The root list is gone: back to all lists.
        EmptyTaskListsView {
            onCreateRequested: screen.createList("")
            Component.onCompleted: Qt.callLater(screen.showAllLists)
        }
    }

    Component {
        id: noResultsComponent

        Item {
            objectName: "noResultsPlaceholder"
            Column {
                anchors.centerIn: parent
                spacing: 12
                SymbolImage { anchors.horizontalCenter: parent.horizontalCenter
                              name: "magnifyingglass"; size: 40; color: Theme.accent }
                Text {
                    objectName: "noResultsText"
                    text: "No results for '" + screen.searchText + "'"
                    color: Theme.secondaryText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    Component {
        id: boardComponent

        TaskListColumnsView {
            viewModel: screen.viewModel
            idealWeekViewModel: screen.idealWeekViewModel
            backdropColor: contentArea.color
            isReorderMode: screen.isReorderMode
            onNavigateToChild: (listId) => screen.navigateToList(listId)
        }
    }

    Component {
        id: rootedBoardComponent

        TaskListColumnsView {
            viewModel: screen.viewModel
            idealWeekViewModel: screen.idealWeekViewModel
            backdropColor: contentArea.color
            isReorderMode: screen.isReorderMode
            specificListId: screen.currentRootListId
            onNavigateToChild: (listId) => screen.navigateToList(listId)
        }
    }

    Component {
        id: nestedComponent

        NestedTaskListColumnsView {
            viewModel: screen.viewModel
            idealWeekViewModel: screen.idealWeekViewModel
            backdropColor: contentArea.color
        }
    }

    Component {
        id: outlineComponent

        TaskListOutlineView { viewModel: screen.viewModel }
    }
}

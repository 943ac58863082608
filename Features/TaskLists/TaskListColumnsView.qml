import QtQuick
import QtQuick.Controls
import Tovrela

// The board: one column per top-level list (or only the list the screen is rooted at), then
// the add-list tile. In reorder mode a column is dragged by its header and the lists reorder
// live as it passes over the others.
Item {
    id: board

    property TaskListsViewModel viewModel: null
    property var idealWeekViewModel: null
    property bool isReorderMode: false
    property string specificListId: ""
    property bool canNavigateToChild: true
    property real columnWidth: 320
    // What the columns lie on, when it is one opaque colour.
    property color backdropColor: "transparent"
    // The list whose column is being dragged; cleared when the drag ends, however it ends.
    property string draggedItem: ""
    // Whether the last list drop moved anything.
    property bool lastDropMoved: false
    property int draggedStartIndex: -1

    // Columns are made once they come into view; while the keyboard walks the board, also
    // the next one on either side, so Tab and Shift+Tab find it.
    readonly property real columnMargin: FocusVisibility.keyboardActive ? columnWidth : 0

    readonly property alias detailCache: cache
    // The columns shown: the lists that match the search.
    readonly property alias columnCount: shownLists.matchCount

    signal navigateToChild(string listId)

    function columnIds() {
        return shownLists.ids()
    }

    // Shown again after it was hidden: from the first column, with no drag or inline edit
    // left over.
    function startFresh() {
        // Only what changed: setting even the same place again lays the board out anew.
        if (flick.contentX !== 0)
            flick.contentX = 0
        draggedItem = ""
        draggedStartIndex = -1
        for (let i = 0; i < columnsRepeater.count; ++i) {
            const slot = columnsRepeater.itemAt(i)
            if (slot && slot.column)
                slot.column.startFresh()
        }
    }

    // A list just made from the tile: its column comes into view with its name field open.
    function startNaming(listId) {
        for (let i = 0; i < columnsRepeater.count; ++i) {
            const slot = columnsRepeater.itemAt(i)
            if (!slot || slot.listId !== listId)
                continue
            // Made here even when out of view; the name field taking the keyboard scrolls it in.
            slot.made = true
            if (slot.column)
                slot.column.startEditingName()
            return
        }
    }

    // The store keeps every list's model; this board only forgets the lists it no longer shows.
    function refreshCache() {
        const keep = filteredLists.ids()
        if (specificListId !== "")
            keep.push(specificListId)
        cache.retainOnly(keep)
    }

    // The column the keyboard moved into scrolls into view, which also makes its neighbours,
    // so Tab and Shift+Tab find the next column there.
    function revealFocusedColumn() {
        let item = Window.window ? Window.window.activeFocusItem : null
        while (item && item.parent !== columnsRow)
            item = item.parent
        if (!item)
            return
        const left = columnsRow.x + item.x - 16
        const right = columnsRow.x + item.x + item.width + 16
        const limit = Math.max(0, flick.contentWidth - flick.width)
        if (left < flick.contentX)
            flick.contentX = Math.max(0, left)
        else if (right > flick.contentX + flick.width)
            flick.contentX = Math.min(limit, right - flick.width)
    }

    objectName: "taskListColumnsView"

    Connections {
        target: board.Window.window
        function onActiveFocusItemChanged() { board.revealFocusedColumn() }
    }

    TaskListDetailCache { id: cache; viewModel: board.viewModel }
    // Every top-level list keeps its column; a search only hides those that do not match, so
    // clearing it shows them again without building them anew.
    TaskListBoardModel {
        id: shownLists

        viewModel: board.viewModel
        specificListId: board.specificListId
        followsSearch: false
    }
    TaskListBoardModel { id: filteredLists; viewModel: board.viewModel }

    Connections {
        target: board.viewModel
        function onFilteredTaskListsChanged() { board.refreshCache() }
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: columnsRow.width + 32
        contentHeight: height
        clip: true
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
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
            id: columnsRow

            x: 16
            y: 16
            spacing: 20

            Repeater {
                id: columnsRepeater

                model: shownLists

                delegate: Item {
                    id: slot

                    required property string listId
                    required property string name
                    required property string color
                    required property string icon
                    required property var taskList
                    required property int index
                    required property bool matchesSearch
                    required property int matchIndex

                    // Hidden, the slot takes no place in the row.
                    visible: matchesSearch
                    width: board.columnWidth
                    height: flick.height - 48

                    DropArea {
                        objectName: "listDropArea"
                        anchors.fill: parent
                        enabled: board.isReorderMode
                        keys: [TaskDropDecision.listKey]
                        onEntered: (drag) => {
                            if (board.draggedItem !== "" && board.draggedItem !== slot.listId)
                                TaskDropDecision.moveListOnto(board.viewModel, board.draggedItem,
                                                              slot.listId)
                        }
                        // A drop reports success only when the list changed place.
                        onDropped: (drop) => {
                            drop.accepted = shownLists.ids().indexOf(board.draggedItem)
                                            !== board.draggedStartIndex
                        }
                    }

                    // A column is made once it comes into the visible part of the board, and
                    // then kept: the board opens with the columns on screen, not all of them.
                    // From the index, not x: the row has not placed its children yet when
                    // they are completed.
                    readonly property real leftEdge: slot.matchIndex * (board.columnWidth + columnsRow.spacing)
                    readonly property bool nearView: slot.matchesSearch && slot.matchIndex >= 0
                        && flick.width > 0
                        && leftEdge + board.columnWidth + board.columnMargin >= flick.contentX
                        && leftEdge <= flick.contentX + flick.width + board.columnMargin
                    property bool made: false
                    readonly property Item column: columnLoader.item
                    onNearViewChanged: if (nearView) made = true
                    Component.onCompleted: if (nearView) made = true

                    Loader {
                        id: columnLoader

                        active: slot.made
                        width: board.columnWidth
                        height: slot.height
                        sourceComponent: Component {
                            TaskColumnView {
                                id: columnView

                                property point dragOrigin: Qt.point(0, 0)

                                width: board.columnWidth
                                height: slot.height
                                listId: slot.listId
                                name: slot.name
                                listColorHex: slot.color
                                icon: slot.icon
                                taskList: slot.taskList
                                columnWidth: board.columnWidth
                                backdropColor: board.backdropColor
                                columnViewModel: cache.viewModelFor(slot.listId)
                                viewModel: board.viewModel
                                idealWeekViewModel: board.idealWeekViewModel
                                canNavigateToChild: board.canNavigateToChild
                                listDragEnabled: board.isReorderMode
                                opacity: board.isReorderMode && board.draggedItem === slot.listId ? 0.5 : 1
                                onNavigateToChild: (listId) => board.navigateToChild(listId)

                                Drag.source: columnView
                                Drag.keys: [TaskDropDecision.listKey]
                                Drag.hotSpot.x: width / 2
                                Drag.hotSpot.y: 30
                                Drag.mimeData: ({ "text/plain": slot.listId })

                                onListDragActiveChanged: {
                                    // Ended by a drop, so the columns hear of it before the drag state
                                    // is cleared; a cancelled drag clears it the same way.
                                    if (listDragActive) {
                                        dragOrigin = slot.mapToItem(board, 0, 0)
                                        board.draggedItem = slot.listId
                                        board.draggedStartIndex = slot.index
                                        board.lastDropMoved = false
                                        Drag.active = true
                                    } else {
                                        Drag.drop()
                                        Drag.active = false
                                        board.lastDropMoved = shownLists.ids().indexOf(slot.listId)
                                                              !== board.draggedStartIndex
                                        board.draggedItem = ""
                                        board.draggedStartIndex = -1
                                    }
                                }

                                states: State {
                                    when: columnView.listDragActive

                                    ParentChange { target: columnView; parent: board }
                                    PropertyChanges {
                                        target: columnView
                                        x: columnView.dragOrigin.x + columnView.listDragTranslation.x
                                        y: columnView.dragOrigin.y + columnView.listDragTranslation.y
                                        z: 10
                                    }
                                }
                            }
                        }
                    }

                    // The dashed outline of reorder mode; it takes no input. Made only in reorder
                    // mode and for the columns in view: a canvas holds an image of its whole size.
                    Loader {
                        anchors.fill: parent
                        active: board.isReorderMode && slot.nearView
                        sourceComponent: Canvas {
                            onWidthChanged: requestPaint()
                            onHeightChanged: requestPaint()
                            onPaint: {
                                const ctx = getContext("2d")
                                ctx.reset()
                                ctx.strokeStyle = Qt.rgba(Theme.accent.r, Theme.accent.g,
                                                          Theme.accent.b, 0.3)
                                ctx.lineWidth = 2
                                ctx.setLineDash([5, 5])
                                ctx.beginPath()
                                ctx.roundedRect(1, 1, width - 2, height - 2, 12, 12)
                                ctx.stroke()
                            }
                        }
                    }
                }
            }

            AddListColumnView {
                tileWidth: board.columnWidth
                height: Math.max(200, flick.height - 48)
                onCreateList: Qt.callLater(() => board.startNaming(
                                               board.viewModel.createQuickTaskList(
                                                   board.specificListId)))
            }
        }
    }
}

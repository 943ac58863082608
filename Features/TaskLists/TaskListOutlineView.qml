import QtQuick
import QtQuick.Controls
import Tovrela

// The outline: every list as an expandable node; an expanded node lists its tasks and then its
// sub-lists one level deeper. One detail view model per list serves every node of the tree.
Item {
    id: outlineView

    property TaskListsViewModel viewModel: null
    // The expanded lists, as a set of ids (keys of the object).
    property var expandedLists: ({})
    // The height of a closed list line, which the nodes not made yet take.
    readonly property real lineHeight: 36
    readonly property alias detailCache: cache

    function isExpanded(id) {
        return expandedLists[id] === true
    }

    function toggleExpanded(id) {
        const next = Object.assign({}, expandedLists)
        if (next[id])
            delete next[id]
        else
            next[id] = true
        expandedLists = next
    }

    // The line the keyboard moved to scrolls into view.
    function revealFocusedLine() {
        const item = Window.window ? Window.window.activeFocusItem : null
        let ancestor = item
        while (ancestor && ancestor !== nodes)
            ancestor = ancestor.parent
        if (!ancestor)
            return
        const top = item.mapToItem(nodes, 0, 0).y + nodes.y - 8
        const bottom = top + item.height + 16
        const limit = Math.max(0, flick.contentHeight - flick.height)
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(limit, bottom - flick.height)
    }

    // Every node's deletion asks first, through one confirmation made when first needed.
    // focusAfter: what takes the focus once the list is gone (a deletion from the keyboard).
    function confirmDelete(id, focusAfter) {
        deleteDialogLoader.active = true
        const dialog = deleteDialogLoader.item
        dialog.listId = id
        dialog.listName = viewModel.taskListById(id).name
        dialog.message = viewModel.deletionMessage(id)
        dialog.focusAfter = focusAfter
        dialog.open()
    }

    objectName: "taskListOutlineView"

    Loader { id: deleteDialogLoader; active: false; sourceComponent: deleteDialogComponent }

    Component {
        id: deleteDialogComponent

        DeleteListDialog {
            property Item focusAfter: null

            onConfirmed: id => {
                outlineView.viewModel.deleteTaskList(id)
                if (focusAfter)
                    focusAfter.forceActiveFocus(Qt.TabFocusReason)
            }
        }
    }

    Connections {
        target: outlineView.Window.window
        function onActiveFocusItemChanged() { outlineView.revealFocusedLine() }
    }

    TaskListDetailCache { id: cache; viewModel: outlineView.viewModel }
    TaskListBoardModel { id: topLevel; viewModel: outlineView.viewModel }

    // Each node asks the store for its own list's model when it is made: a sub-list's tasks are
    // read when its node is first expanded, not with the outline.

    Flickable {
        id: flick

        anchors.fill: parent
        contentHeight: nodes.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: nodes

            x: 16
            y: 16
            width: parent.width - 32

            // A node is made once it comes into view and then kept; while the keyboard walks
            // the outline all of them are, so Tab finds every line. Until it is made, a node
            // takes the height of a closed line.
            Repeater {
                model: topLevel

                delegate: Item {
                    id: nodeSlot

                    required property string listId
                    required property string name
                    required property string icon
                    required property string color
                    required property int childCount
                    required property int index
                    // The column places its children after they are made: until then the
                    // place follows from the index.
                    readonly property real place: index > 0 && y === 0 ? index * outlineView.lineHeight : y
                    readonly property bool inView: FocusVisibility.keyboardActive
                        || nodes.y + place + height >= flick.contentY
                           && nodes.y + place <= flick.contentY + flick.height
                    property bool made: false

                    onInViewChanged: if (inView) made = true
                    Component.onCompleted: if (inView) made = true
                    width: nodes.width
                    height: nodeLoader.item ? nodeLoader.item.height : outlineView.lineHeight

                    Loader {
                        id: nodeLoader

                        active: nodeSlot.made
                        sourceComponent: OutlineListItem {
                            listId: nodeSlot.listId
                            name: nodeSlot.name
                            icon: nodeSlot.icon
                            color: nodeSlot.color
                            childCount: nodeSlot.childCount
                            width: nodes.width
                            outline: outlineView
                            depth: 0
                        }
                    }
                }
            }
        }
    }
}

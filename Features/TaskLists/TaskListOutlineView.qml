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

    objectName: "taskListOutlineView"

    TaskListDetailCache { id: cache; viewModel: outlineView.viewModel }
    TaskListBoardModel { id: topLevel; viewModel: outlineView.viewModel }

    // Each node asks the store for its own list's model when it is made: a sub-list's tasks are
    // read when its node is first expanded, not with the outline.

    Flickable {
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

            Repeater {
                model: topLevel

                delegate: OutlineListItem {
                    width: nodes.width
                    outline: outlineView
                    depth: 0
                }
            }
        }
    }
}

import QtQuick
import QtTest
import Tovrela

TestCase {
    name: "TaskListViewModels"

    Component {
        id: listsComponent

        TaskListsViewModel {}
    }

    Component {
        id: detailComponent

        TaskListDetailViewModel {}
    }

    Component {
        id: rowsComponent

        Item {
            property alias model: repeater.model
            property alias repeater: repeater

            Repeater {
                id: repeater

                delegate: Item {
                    required property string title
                    required property string status
                    required property bool isCompleted
                    required property string childListId
                    required property var task
                }
            }
        }
    }

    function test_listsAndTasksThroughTheModels() {
        const lists = createTemporaryObject(listsComponent, null)
        const before = lists.taskLists.count
        lists.createQuickTaskList("")
        compare(lists.taskLists.count, before + 1)
        verify(lists.selectedListId !== "")
        compare(lists.selectedList.name, lists.taskLists.get(before).name)
        verify(lists.filteredTaskLists.length >= 1)
        compare(lists.getDepthShade("#78B9E6", 1), "#78B9E6E5")

        const detail = createTemporaryObject(detailComponent, null,
                                             { taskListId: lists.selectedListId })
        compare(detail.taskList.id, lists.selectedListId)
        compare(detail.createTaskItem("   "), "")
        const first = detail.createTaskItem("Buy milk")
        const second = detail.createTaskItem("Call home")
        verify(first !== "")
        compare(detail.taskItems.count, 2)

        const rows = createTemporaryObject(rowsComponent, null, { model: detail.taskItems })
        compare(rows.repeater.count, 2)
        const firstRow = rows.repeater.itemAt(0)
        compare(firstRow.title, "Buy milk")
        compare(firstRow.status, "Pending")

        verify(detail.updateTaskFields(first, { status: "Completed" }))
        compare(firstRow.isCompleted, true)
        compare(firstRow.task.status, "Completed")

        verify(detail.moveTaskItem(first, 2))
        compare(rows.repeater.itemAt(1), firstRow) // moved, not rebuilt
        compare(detail.taskItems.get(0).title, "Call home")
        verify(!detail.moveTaskItem(first, 2))
        // The filtered rows are a proxy over the same rows: open tasks before completed ones.
        compare(detail.filteredTaskItems.count, 2)
        compare(detail.filteredTaskItems.get(0).title, "Call home")
        compare(detail.filteredTaskItems.get(1).status, "Completed")

        const parentId = detail.taskList.id
        detail.toggleSubList(second, true, lists)
        verify(detail.taskItems.get(0).childListId !== "")
        compare(lists.getChildLists(parentId).length, 1)
        compare(lists.getChildLists(parentId)[0].name, "Call home")
        lists.deleteTaskList(parentId)
        compare(lists.getChildLists(parentId).length, 0)
    }
}

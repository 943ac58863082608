import QtQuick
import QtQuick.Controls
import QtTest
import Tovrela
import TovrelaTest

// The inside of a task block: its task rows (status, rename, delete) and its "New task..." field,
// each acting on the list's live model.
TestCase {
    id: testCase

    name: "TaskBlockRows"
    width: 400
    height: 400
    visible: true
    when: windowShown

    property var apps: null

    Component {
        id: listComponent

        TaskBlockTaskList {
            width: 260
            height: 300
        }
    }

    function init() {
        Fixtures.setManualClock()
    }

    function cleanup() {
        Fixtures.resetClock()
    }

    // A block of a new list today from 11:00 to 14:00, holding tasks with these titles.
    function makeBlock(titles, asTaskBlock) {
        apps = Fixtures.makeAppViewModels()
        const vm = apps.calendarViewModel
        const lists = apps.taskListsViewModel
        tryVerify(() => lists.taskLists.count > 0, 3000)
        const before = lists.taskLists.count
        lists.createQuickTaskList("")
        tryVerify(() => lists.taskLists.count === before + 1, 3000)
        const list = lists.taskLists.get(before)
        for (const title of titles)
            verify(vm.taskBlocks.addTask(list.id, title))
        const today = vm.today
        const changes = {title: asTaskBlock === false ? "Lunch" : list.name}
        if (asTaskBlock !== false)
            changes.metadata = {isTaskBlock: "true", taskListId: list.id}
        const event = vm.newEvent(new Date(today.getFullYear(), today.getMonth(), today.getDate(), 11, 0),
                                  new Date(today.getFullYear(), today.getMonth(), today.getDate(), 14, 0))
                        .withChanges(changes)
        verify(event.isValid)
        vm.addEvent(event)
        tryVerify(() => vm.localEventsModel.count === 1, 3000)
        // As the week page does for the week it shows.
        vm.startLoadScheduledTasks()
        const view = createTemporaryObject(listComponent, testCase,
            {event: vm.localEventsModel.get(0), scheduler: vm.taskBlocks})
        verify(view)
        tryVerify(() => view.rows.length === titles.length, 3000)
        return {view: view, list: list, vm: vm}
    }

    function rowItems(view) {
        const found = []
        const visit = item => {
            if (item.task !== undefined && item.scheduler !== undefined && item.cycleStatus !== undefined)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                visit(item.children[i])
        }
        visit(view)
        return found
    }

    function rowTitled(view, title) {
        return rowItems(view).find(row => row.task.title === title)
    }

    function storedTask(block, title) {
        const model = apps.taskStore.detailViewModel(block.list.id)
        for (let i = 0; i < model.taskItems.count; ++i) {
            const task = model.taskItems.get(i)
            if (task.title === title)
                return task
        }
        return null
    }

    function test_theStatusSymbolCyclesTheStatus() {
        const block = makeBlock(["Write intro"])
        let row = rowTitled(block.view, "Write intro")
        compare(row.status, "Pending")
        mouseClick(findChild(row, "statusButton"))
        tryVerify(() => storedTask(block, "Write intro").status === "In Progress", 2000)
        tryVerify(() => (row = rowTitled(block.view, "Write intro")) && row.status === "In Progress", 2000)
        mouseClick(findChild(row, "statusButton"))
        tryVerify(() => storedTask(block, "Write intro").status === "Completed", 2000)
    }

    function test_aDoubleClickRenamesAndEscapeKeepsTheTitle() {
        const block = makeBlock(["Draft"])
        const draft = "Draft"
        let row = rowTitled(block.view, draft)
        mouseDoubleClickSequence(findChild(row, "taskTitle"))
        const field = findChild(row, "titleField")
        tryVerify(() => field.visible && field.activeFocus, 1000)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        keySequence("Escape")
        tryVerify(() => !field.visible, 1000)
        verify(storedTask(block, draft) !== null)

        mouseDoubleClickSequence(findChild(row, "taskTitle"))
        tryVerify(() => field.visible && field.activeFocus, 1000)
        field.selectAll()
        keyClick(Qt.Key_F)
        keyClick(Qt.Key_I)
        keyClick(Qt.Key_N)
        keyClick(Qt.Key_Return)
        tryVerify(() => storedTask(block, "fin") !== null, 2000)
        verify(storedTask(block, draft) === null)
        tryVerify(() => rowTitled(block.view, "fin") !== undefined, 2000)
    }

    function test_theContextMenuDeletesTheTask() {
        const block = makeBlock(["Keep", "Drop"])
        const row = rowTitled(block.view, "Drop")
        mouseClick(row, 60, 10, Qt.RightButton)
        let item = null
        tryVerify(() => (item = findChild(row, "deleteItem")) !== null && item.visible, 1000)
        mouseClick(item)
        tryVerify(() => storedTask(block, "Drop") === null, 2000)
        tryVerify(() => rowTitled(block.view, "Drop") === undefined, 2000)
        verify(storedTask(block, "Keep") !== null)
    }

    function test_theNewTaskFieldAddsTasksAndIgnoresBlankOnes() {
        const block = makeBlock(["First"])
        block.view.toggleNewTaskField()
        const field = findChild(block.view, "newTaskField")
        tryVerify(() => field.visible && field.activeFocus, 1000)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        verify(field.visible)
        const before = block.view.rows.length
        field.text = "Second"
        keyClick(Qt.Key_Return)
        tryVerify(() => storedTask(block, "Second") !== null, 2000)
        // The field stays open, empty and focused for the next title.
        verify(field.visible)
        compare(field.text, "")
        verify(field.activeFocus)
        tryVerify(() => block.view.rows.length === before + 1, 2000)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !field.visible, 1000)
    }

    function test_withoutAListNothingIsCreatedAndTheTextStays() {
        const block = makeBlock([], false)
        compare(block.view.listId, "")
        block.view.toggleNewTaskField()
        const field = findChild(block.view, "newTaskField")
        tryVerify(() => field.visible && field.activeFocus, 1000)
        field.text = "Orphan"
        keyClick(Qt.Key_Return)
        compare(field.text, "Orphan")
        verify(storedTask(block, "Orphan") === null)
    }
}

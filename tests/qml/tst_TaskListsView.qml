import QtQuick
import QtQuick.Controls
import QtTest
import Tovrela
import TovrelaFixtures

// The Task Lists screen driven as a user would, on real files in the test's temporary home.
TestCase {
    id: testCase

    name: "TaskListsView"
    width: 1400
    height: 800
    visible: true
    when: windowShown

    // The chips' texts as a Text item in the caption font lays them out.
    Text {
        id: captionText

        visible: false
        font.pixelSize: Theme.captionSize
        textFormat: Text.PlainText
    }

    Component {
        id: idealWeekComponent

        IdealWeekViewModel {}
    }

    Component {
        id: screenComponent

        TaskListsView {
            width: testCase.width
            height: testCase.height

            // What the application's Edit menu does with Ctrl+Z.
            Shortcut {
                sequence: "Ctrl+Z"
                onActivated: AppUndoManager.startUndo()
            }
        }
    }

    // A screen over exactly these lists, each with the given task titles.
    function createScreen(lists) {
        const view = createTemporaryObject(screenComponent, testCase)
        verify(view)
        const vm = view.viewModel
        tryCompare(vm, "isLoading", false)
        tryVerify(() => vm.taskLists.count > 0)
        while (vm.taskLists.count > 0)
            vm.deleteTaskList(vm.taskLists.get(0).id)
        for (let i = 0; i < lists.length; ++i) {
            vm.createQuickTaskList("")
            const created = vm.taskLists.get(vm.taskLists.count - 1)
            vm.updateTaskList({ id: created.id, name: lists[i].name })
        }
        tryCompare(view, "content", "presentation")
        for (let i = 0; i < lists.length; ++i) {
            const column = columnNamed(view, lists[i].name)
            for (let t = 0; t < lists[i].tasks.length; ++t)
                column.columnViewModel.createTaskItem(lists[i].tasks[t])
        }
        waitForRendering(view)
        return view
    }

    function columnNamed(view, name) {
        let column = null
        tryVerify(() => (column = findChild(view, "taskColumn_" + name)) !== null)
        return column
    }

    function rowTitled(view, title) {
        let row = null
        tryVerify(() => (row = findChild(view, "taskRow_" + title)) !== null)
        return row
    }

    function taskTitles(column) {
        const model = column.columnViewModel.taskItems
        const result = []
        for (let i = 0; i < model.count; ++i)
            result.push(model.get(i).title)
        return result
    }

    function boardNames(view) {
        const board = view.presentation
        const ids = board.columnIds()
        return ids.map(id => view.viewModel.taskListById(id).name)
    }

    function typeText(text) {
        for (const c of text)
            keyClick(c === " " ? Qt.Key_Space : c)
    }

    // Presses on the item and moves the pointer in the window's own coordinates: the dragged
    // item moves along, so its local coordinates would not stay put.
    // duringDrag, when given, runs with the pointer resting at the end, before the release.
    function dragBy(item, startX, startY, dx, dy, duringDrag) {
        const start = item.mapToItem(testCase, startX, startY)
        mousePress(testCase, start.x, start.y)
        const steps = 12
        for (let i = 1; i <= steps; ++i) {
            mouseMove(testCase, start.x + dx * i / steps, start.y + dy * i / steps)
            wait(20)
        }
        // The pointer rests a moment at the end, as a hand does, so the drop areas that the
        // live moves brought under it hear of it before the release.
        wait(50)
        mouseMove(testCase, start.x + dx, start.y + dy + 1)
        wait(50)
        if (duringDrag)
            duringDrag()
        mouseRelease(testCase, start.x + dx, start.y + dy + 1)
        wait(50)
    }

    function test_taskTitleReturnCommitsAndEscapeRestores() {
        const view = createScreen([{ name: "Work", tasks: ["Write report"] }])
        const column = columnNamed(view, "Work")
        let row = rowTitled(view, "Write report")
        const title = findChild(row, "titleText")
        // The field is made when editing starts.
        let field = null
        verify(!findChild(row, "titleField"))

        mouseDoubleClickSequence(title, 10, title.height / 2)
        verify(row.isEditingTitle)
        tryVerify(() => (field = findChild(row, "titleField")) !== null && field.activeFocus)
        keyClick(Qt.Key_End)
        keyClick(Qt.Key_X)
        keyClick(Qt.Key_Escape)
        verify(!row.isEditingTitle)
        compare(taskTitles(column), ["Write report"])
        compare(title.text, "Write report")

        mouseDoubleClickSequence(title, 10, title.height / 2)
        tryVerify(() => (field = findChild(row, "titleField")) !== null && field.activeFocus)
        field.selectAll()
        keyClick(Qt.Key_Delete)
        keyClick(Qt.Key_Return)
        // An emptied title keeps the one it had.
        compare(taskTitles(column), ["Write report"])

        mouseDoubleClickSequence(title, 10, title.height / 2)
        tryVerify(() => (field = findChild(row, "titleField")) !== null && field.activeFocus)
        field.selectAll()
        typeText("Send report")
        keyClick(Qt.Key_Return)
        verify(!row.isEditingTitle)
        compare(taskTitles(column), ["Send report"])
        // What the column shows is what a fresh load of the file gives.
        column.columnViewModel.loadTaskItems()
        compare(taskTitles(column), ["Send report"])
    }

    function test_statusButtonCyclesPendingInProgressCompleted() {
        const view = createScreen([{ name: "Work", tasks: ["Call back"] }])
        const column = columnNamed(view, "Work")
        const row = rowTitled(view, "Call back")
        const button = findChild(row, "statusButton")
        const statuses = []
        for (let i = 0; i < 3; ++i) {
            mouseClick(button)
            statuses.push(column.columnViewModel.taskItems.get(0).status)
        }
        compare(statuses, ["In Progress", "Completed", "Pending"])
        compare(row.status, "Pending")
        // Completed counts as done in the header badge.
        mouseClick(button)
        mouseClick(button)
        compare(column.openCount, 0)
        verify(!findChild(column, "openCountBadge").visible)
    }

    function test_starMarksImportant() {
        const view = createScreen([{ name: "Work", tasks: ["Plan"] }])
        const column = columnNamed(view, "Work")
        const row = rowTitled(view, "Plan")
        mouseClick(findChild(row, "starButton"))
        verify(column.columnViewModel.taskItems.get(0).isImportant)
        verify(row.isImportant)
        mouseClick(findChild(row, "starButton"))
        verify(!column.columnViewModel.taskItems.get(0).isImportant)
    }

    function test_dragTaskToTheLastAndTheFirstPlace() {
        const view = createScreen([{ name: "Work", tasks: ["One", "Two", "Three", "Four"] }])
        const column = columnNamed(view, "Work")
        const first = rowTitled(view, "One")
        const rowHeight = first.height
        // Nothing moves while the row is carried; the drop moves it once.
        dragBy(first, 60, rowHeight / 2, 0, rowHeight * 3 + 4, () => {
            compare(taskTitles(column), ["One", "Two", "Three", "Four"])
            compare(column.dropTargetId, column.columnViewModel.taskItems.get(3).id)
        })
        compare(taskTitles(column), ["Two", "Three", "Four", "One"])
        compare(column.dropTargetId, "")
        verify(column.lastDropMoved)
        compare(column.draggedTaskId, "")
        // The dragged row is the same delegate, back in its list.
        compare(first.parent.parent, findChild(column, "taskListView").contentItem)

        const last = rowTitled(view, "One")
        dragBy(last, 60, rowHeight / 2, 0, -(rowHeight * 3 + 4))
        compare(taskTitles(column), ["One", "Two", "Three", "Four"])
    }

    function test_dragListToTheLastPlaceInReorderMode() {
        const view = createScreen([{ name: "Alpha", tasks: [] }, { name: "Beta", tasks: [] },
                                   { name: "Gamma", tasks: [] }])
        compare(boardNames(view), ["Alpha", "Beta", "Gamma"])
        const alpha = columnNamed(view, "Alpha")
        const header = findChild(alpha, "columnHeader")

        // Outside reorder mode the header does not move lists.
        dragBy(header, 150, 20, 700, 0)
        compare(boardNames(view), ["Alpha", "Beta", "Gamma"])

        mouseClick(findChild(view, "reorderButton"))
        verify(view.isReorderMode)
        dragBy(header, 150, 20, 700, 0)
        compare(boardNames(view), ["Beta", "Gamma", "Alpha"])
        compare(view.presentation.draggedItem, "")
        compare(alpha.opacity, 1)
        verify(view.presentation.lastDropMoved)

        const reloaded = Qt.createQmlObject("import Tovrela; TaskListsViewModel {}", testCase)
        reloaded.startLoadTaskLists()
        tryCompare(reloaded.taskLists, "count", 3)
        compare(reloaded.filteredTaskLists.map(l => l.name), ["Beta", "Gamma", "Alpha"])
        reloaded.destroy()

        dragBy(findChild(columnNamed(view, "Alpha"), "columnHeader"), 150, 20, -700, 0)
        compare(boardNames(view), ["Alpha", "Beta", "Gamma"])
    }

    function test_deletingAListAsksFirst() {
        const view = createScreen([{ name: "Keep", tasks: [] }, { name: "Old", tasks: ["x"] }])
        const column = columnNamed(view, "Old")
        verify(!findChild(column, "deleteListDialog"))

        mouseClick(findChild(column, "listMenuButton"))
        const menu = findChild(column, "listMenu")
        tryVerify(() => menu.opened)
        mouseClick(menu.itemAt(3))
        const dialog = findChild(column, "deleteListDialog")
        tryVerify(() => dialog.opened)
        compare(dialog.title, "Delete 'Old'?")
        compare(findChild(dialog, "deleteListMessage").text,
                "This will permanently delete the list and its 1 task.")
        mouseClick(findChild(dialog, "cancelDeleteButton"))
        tryVerify(() => !dialog.visible)
        compare(boardNames(view), ["Keep", "Old"])

        mouseClick(findChild(column, "listMenuButton"))
        tryVerify(() => menu.opened)
        mouseClick(menu.itemAt(3))
        tryVerify(() => dialog.opened)
        mouseClick(findChild(dialog, "confirmDeleteButton"))
        tryCompare(view.presentation, "columnCount", 1)
        compare(boardNames(view), ["Keep"])
    }

    function test_newTaskReturnKeepsTheFieldOpenForTheNext() {
        const view = createScreen([{ name: "Work", tasks: [] }])
        const column = columnNamed(view, "Work")
        mouseClick(findChild(column, "addTaskButton"))
        verify(column.isCreatingNewTask)
        const field = findChild(column, "newTaskField")
        tryVerify(() => field.activeFocus)
        typeText("   ")
        keyClick(Qt.Key_Return)
        verify(column.isCreatingNewTask)
        compare(column.taskCount, 0)
        field.selectAll()
        typeText("Buy stamps")
        keyClick(Qt.Key_Return)
        // Made, and the field is open and empty for the next one: typing on loses nothing.
        compare(taskTitles(column), ["Buy stamps"])
        verify(column.isCreatingNewTask)
        compare(field.text, "")
        verify(field.activeFocus)
        typeText("Post letter")
        keyClick(Qt.Key_Return)
        compare(taskTitles(column), ["Buy stamps", "Post letter"])
        verify(field.activeFocus)
        typeText("Never mind")
        keyClick(Qt.Key_Escape)
        verify(!column.isCreatingNewTask)
        compare(column.taskCount, 2)
        // The hidden field gives the focus back: left with it, it would take Ctrl+Z as its own.
        verify(!field.activeFocus)
        verify(column.activeFocus)
    }

    function test_renameListReturnAndEscape() {
        const view = createScreen([{ name: "Work", tasks: [] }])
        let column = columnNamed(view, "Work")
        const label = findChild(column, "listNameLabel")
        // The field is made for the edit and goes with it.
        verify(!findChild(column, "listNameField"))
        mouseClick(label, 10, label.height / 2)
        verify(column.isEditingName)
        let field = null
        tryVerify(() => (field = findChild(column, "listNameField")) !== null && field.activeFocus)
        typeText("zzz")
        keyClick(Qt.Key_Escape)
        verify(!column.isEditingName)
        compare(column.editedName, "")
        compare(column.name, "Work")

        mouseClick(label, 10, label.height / 2)
        tryVerify(() => (field = findChild(column, "listNameField")) !== null && field.activeFocus)
        field.selectAll()
        typeText("  Office  ")
        keyClick(Qt.Key_Return)
        verify(!column.isEditingName)
        compare(boardNames(view), ["Office"])
        compare(view.viewModel.taskListById(column.listId).name, "Office")
    }

    function test_duplicateTaskFromTheContextMenu() {
        const view = createScreen([{ name: "Work", tasks: ["A", "B"] }])
        const column = columnNamed(view, "Work")
        const row = rowTitled(view, "A")
        mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
        const menu = findChild(row, "taskContextMenu")
        tryVerify(() => menu.opened)
        mouseClick(menu.itemAt(2))
        compare(taskTitles(column), ["A", "A (Copy)", "B"])
    }

    function test_clickOnARowOpensThePropertyEditorAndDoneSaves() {
        const view = createScreen([{ name: "Work", tasks: ["A"] }])
        const row = rowTitled(view, "A")
        const spy = createTemporaryObject(signalSpyComponent, testCase,
                                          { target: row, signalName: "editPropertiesRequested" })
        const stampBefore = row.columnViewModel.taskItems.get(0).updatedAt
        mouseClick(row, row.width / 2, row.height / 2)
        tryCompare(spy, "count", 1)
        compare(spy.signalArguments[0][0], row.taskId)
        const editor = findChild(row, "propertyEditor")
        tryVerify(() => editor.opened)
        compare(editor.task.title, "A")
        // Opening it writes nothing: no undo step, the task as it was.
        compare(AppUndoManager.undoMessage, "Create Task: A")
        compare(row.columnViewModel.taskItems.get(0).updatedAt, stampBefore)

        const panel = editor.contentItem.item
        const hours = findChild(findChild(panel, "propertyRow_Estimated Time"), "numberEditor")
        hours.forceActiveFocus()
        hours.selectAll()
        typeText("3")
        mouseClick(findChild(panel, "doneButton"))
        tryCompare(editor, "visible", false)
        // The edit is in the list's view model, and a fresh opening starts from it.
        const stored = row.columnViewModel.editableTask(row.taskId)
        compare(TaskFixtures.valueText(stored, "Estimated Time"), "3.00")
        compare(stored.title, "A")
    }

    Component {
        id: signalSpyComponent

        SignalSpy {}
    }

    function test_viewModeMenuSwitchesPresentations() {
        const view = createScreen([{ name: "Work", tasks: ["A"] }])
        compare(view.presentation.objectName, "taskListColumnsView")
        // The menu is made when first opened.
        verify(!findChild(view, "viewModeMenu"))
        mouseClick(findChild(view, "viewModeButton"))
        let menu = null
        tryVerify(() => (menu = findChild(view, "viewModeMenu")) !== null && menu.opened)
        mouseClick(menu.itemAt(2))
        tryCompare(view.presentation, "objectName", "nestedTaskListColumnsView")
        verify(!findChild(view, "reorderButton").visible)
        mouseClick(findChild(view, "viewModeButton"))
        tryVerify(() => menu.opened)
        mouseClick(menu.itemAt(3))
        tryCompare(view.presentation, "objectName", "taskListOutlineView")
        mouseClick(findChild(view, "viewModeButton"))
        tryVerify(() => menu.opened)
        mouseClick(menu.itemAt(0))
        tryCompare(view.presentation, "objectName", "taskListColumnsView")
    }

    function test_searchWithoutMatchShowsNoResults() {
        const view = createScreen([{ name: "Work", tasks: [] }])
        view.searchText = "zzz"
        compare(view.content, "noResults")
        compare(findChild(view, "noResultsText").text, "No results for 'zzz'")
        view.searchText = "wor"
        compare(view.content, "presentation")
    }

    function test_typingInTheSearchFieldFiltersTheBoard() {
        const view = createScreen([{ name: "Work", tasks: ["A"] }, { name: "Home", tasks: ["B"] },
                                   { name: "Garden", tasks: [] }])
        const board = view.presentation
        const home = columnNamed(view, "Home")
        const field = findChild(view, "searchField")
        mouseClick(field)
        typeText("ho")
        compare(view.viewModel.searchText, "ho")
        tryCompare(board, "columnCount", 1)
        compare(boardNames(view), ["Home"])
        verify(home.visible)
        verify(!columnNamed(view, "Work").visible)
        // No match: the placeholder; cleared, the same board and columns come back.
        typeText("zz")
        compare(view.content, "noResults")
        field.selectAll()
        keyClick(Qt.Key_Backspace)
        compare(view.content, "presentation")
        compare(view.presentation, board)
        tryCompare(board, "columnCount", 3)
        compare(columnNamed(view, "Home"), home)
        verify(columnNamed(view, "Work").visible)
    }

    function test_theBoardIsKeptAcrossPresentationsAndRooting() {
        const view = createScreen([{ name: "Work", tasks: ["A"] }, { name: "Home", tasks: [] }])
        const board = view.presentation
        const work = columnNamed(view, "Work")
        const row = rowTitled(view, "A")
        const rowHeight = row.height
        work.startCreatingNewTask()
        view.showNestedMode = true
        tryCompare(view.presentation, "objectName", "nestedTaskListColumnsView")
        // Hidden, the board keeps its layout, so nothing is laid out again when it comes back.
        compare(row.height, rowHeight)
        view.showNestedMode = false
        compare(view.presentation, board)
        compare(columnNamed(view, "Work"), work)
        compare(rowTitled(view, "A"), row)
        compare(row.height, rowHeight)
        // It comes back fresh: the add-task field it had open is closed.
        verify(!work.isCreatingNewTask)
        const boardHeight = board.height
        const columnHeight = work.height
        view.navigateToList(view.findListId("Home"))
        compare(view.content, "rooted")
        verify(view.presentation !== board)
        compare(view.presentation.columnCount, 1)
        // The breadcrumb takes room above the rooted board; the hidden board keeps its size.
        verify(findChild(view, "breadcrumb").height > 0)
        verify(view.presentation.height < boardHeight)
        compare(board.height, boardHeight)
        compare(work.height, columnHeight)
        view.showAllLists()
        compare(view.presentation, board)
        compare(board.columnCount, 2)
        compare(board.height, boardHeight)
    }

    // The dashed outlines of reorder mode are canvases, each holding an image of its column:
    // they are drawn in reorder mode only, for the columns on screen.
    function test_reorderOutlinesOnlyInReorderModeAndInView() {
        const view = createScreen([{ name: "Work", tasks: [] }])
        for (let i = 0; i < 7; ++i)
            view.viewModel.createQuickTaskList("")
        const board = view.presentation
        tryCompare(board, "columnCount", 8)
        const canvases = (item) => {
            let count = item instanceof Canvas ? 1 : 0
            for (let i = 0; i < item.children.length; ++i)
                count += canvases(item.children[i])
            return count
        }
        // The add-list tile draws its own dashed outline, off screen here.
        const tile = findChild(board, "addListColumn")
        const outlines = () => canvases(board) - canvases(tile)
        compare(outlines(), 0)
        mouseClick(findChild(view, "reorderButton"))
        verify(view.isReorderMode)
        // 1400 wide: four columns and a part of the fifth.
        compare(outlines(), 5)
        mouseClick(findChild(view, "reorderButton"))
        compare(outlines(), 0)
    }

    function test_rootedBreadcrumbAndMissingRoot() {
        const view = createScreen([{ name: "Home", tasks: ["Garden"] }])
        const home = columnNamed(view, "Home")
        home.columnViewModel.toggleSubList(home.columnViewModel.taskItems.get(0).id, true,
                                           view.viewModel)
        let childId = ""
        tryVerify(() => (childId = view.findListId("Garden")) !== "")
        view.navigateToList(childId)
        compare(view.content, "rooted")
        compare(view.title, "Garden")
        compare(view.ancestors.map(a => a.name), ["Home"])
        verify(findChild(view, "breadcrumb").visible)
        view.viewModel.deleteTaskList(childId)
        tryCompare(view, "currentRootListId", "")
        compare(view.title, "Task Lists")
    }

    function test_nestedColumnsWalkThePathAndShowTheDepth() {
        const view = createScreen([{ name: "Home", tasks: ["Garden", "Tidy"] }])
        const home = columnNamed(view, "Home")
        home.columnViewModel.toggleSubList(home.columnViewModel.taskItems.get(0).id, true,
                                           view.viewModel)
        tryVerify(() => view.findListId("Garden") !== "")
        // Nesting reloads the lists once; the presentation is chosen after that.
        wait(50)
        tryCompare(view.viewModel, "isLoading", false)
        view.showNestedMode = true
        view.nestedViewMode = "Columns"
        const nested = view.presentation
        compare(nested.objectName, "nestedTaskListColumnsView")
        const card = findChild(nested, "navigationCard_Home")
        verify(card)
        compare(findChild(card, "subListCount").text, "1 sub-list")
        mouseClick(card)
        compare(nested.expandedPath, [view.findListId("Home")])
        compare(findChild(nested, "depthText").text, "Depth 1")
        verify(findChild(nested, "taskColumn_Home"))
        const child = findChild(nested, "navigationCard_Garden")
        verify(child)
        mouseClick(child)
        compare(nested.expandedPath, [view.findListId("Home"), view.findListId("Garden")])
        compare(findChild(nested, "depthText").text, "Depth 2")
        mouseClick(findChild(nested, "homeButton"))
        compare(nested.expandedPath, [])
        verify(!findChild(nested, "depthBadge").visible)
    }

    // "Delete List" on a nested card asks first, naming what goes with the list.
    function test_nestedCardDeletionAsksFirst() {
        const view = createScreen([{ name: "Home", tasks: ["Garden", "Tidy"] }])
        const home = columnNamed(view, "Home")
        home.columnViewModel.toggleSubList(home.columnViewModel.taskItems.get(0).id, true,
                                           view.viewModel)
        tryVerify(() => view.findListId("Garden") !== "")
        wait(50)
        tryCompare(view.viewModel, "isLoading", false)
        view.showNestedMode = true
        view.nestedViewMode = "Columns"
        const nested = view.presentation
        const card = findChild(nested, "navigationCard_Home")
        mouseClick(card, card.width / 2, card.height / 2, Qt.RightButton)
        const menu = findChild(card, "cardMenu")
        tryVerify(() => menu.opened)
        mouseClick(menu.itemAt(5))
        const dialog = findChild(nested, "deleteListDialog")
        tryVerify(() => dialog.opened)
        compare(dialog.title, "Delete 'Home'?")
        compare(findChild(dialog, "deleteListMessage").text,
                "This will permanently delete the list, its 1 sub-list and 2 tasks.")
        mouseClick(findChild(dialog, "cancelDeleteButton"))
        tryVerify(() => !dialog.visible)
        verify(view.findListId("Home") !== "")

        mouseClick(card, card.width / 2, card.height / 2, Qt.RightButton)
        tryVerify(() => menu.opened)
        mouseClick(menu.itemAt(5))
        tryVerify(() => dialog.opened)
        mouseClick(findChild(dialog, "confirmDeleteButton"))
        tryCompare(view.viewModel.taskLists, "count", 0)
    }

    // A node below the top level follows its list: a rename, and a sub-list made under it.
    function test_deeperOutlineNodesFollowTheirLists() {
        const view = createScreen([{ name: "Home", tasks: ["Garden"] }])
        const home = columnNamed(view, "Home")
        home.columnViewModel.toggleSubList(home.columnViewModel.taskItems.get(0).id, true,
                                           view.viewModel)
        tryVerify(() => view.findListId("Garden") !== "")
        wait(50)
        tryCompare(view.viewModel, "isLoading", false)
        view.showNestedMode = true
        view.nestedViewMode = "Outline"
        const outline = view.presentation
        mouseClick(findChild(findChild(outline, "outlineList_Home"), "disclosure"))
        let garden = null
        tryVerify(() => (garden = findChild(outline, "outlineList_Garden")) !== null)
        compare(garden.childCount, 0)

        view.viewModel.updateTaskList({ id: view.findListId("Garden"), name: "Yard" })
        tryVerify(() => findChild(outline, "outlineList_Yard") !== null)
        const yard = findChild(outline, "outlineList_Yard")
        view.viewModel.createQuickTaskList(view.findListId("Yard"))
        tryCompare(yard, "childCount", 1)
    }

    function test_outlineExpandsAndCountsActiveTasks() {
        const view = createScreen([{ name: "Home", tasks: ["Garden", "Tidy", "Cook"] }])
        const home = columnNamed(view, "Home")
        home.columnViewModel.toggleSubList(home.columnViewModel.taskItems.get(0).id, true,
                                           view.viewModel)
        tryVerify(() => view.findListId("Garden") !== "")
        // Nesting reloads the lists once; the presentation is chosen after that.
        wait(50)
        tryCompare(view.viewModel, "isLoading", false)
        view.showNestedMode = true
        view.nestedViewMode = "Outline"
        const outline = view.presentation
        compare(outline.objectName, "taskListOutlineView")
        const node = findChild(outline, "outlineList_Home")
        verify(node)
        compare(findChild(node, "activeCount").text, "3 active")
        verify(!findChild(outline, "outlineTask_Tidy"))
        mouseClick(findChild(node, "disclosure"))
        let line = null
        tryVerify(() => (line = findChild(outline, "outlineTask_Tidy")) !== null)
        verify(findChild(outline, "outlineList_Garden"))
        // The new lines are laid out on the next frame.
        waitForRendering(outline)
        line = findChild(outline, "outlineTask_Tidy")
        mouseClick(findChild(line, "outlineStatusButton"))
        mouseClick(findChild(line, "outlineStatusButton"))
        compare(line.status, "Completed")
        compare(findChild(node, "activeCount").text, "2 active")
    }

    // The outline's lines tint under the pointer (a list more than a task), and a list opens
    // and closes with a short fade.
    function test_outlineHoverAndDisclosure() {
        const view = createScreen([{ name: "Home", tasks: ["Garden", "Tidy"] }])
        const home = columnNamed(view, "Home")
        home.columnViewModel.toggleSubList(home.columnViewModel.taskItems.get(0).id, true,
                                           view.viewModel)
        tryVerify(() => view.findListId("Garden") !== "")
        wait(50)
        tryCompare(view.viewModel, "isLoading", false)
        view.showNestedMode = true
        view.nestedViewMode = "Outline"
        const outline = view.presentation
        const node = findChild(outline, "outlineList_Home")
        // The list's own line comes first in its node.
        const row = node.children[0]
        compare(findChild(node, "disclosureChevron").size, 10)
        mouseMove(row, row.width / 2, row.height / 2)
        tryVerify(() => Math.abs(row.color.a - 0.3) < 0.01, 1000, "a hovered list's tint")

        const expansion = findChild(node, "outlineExpansion")
        mouseClick(findChild(node, "disclosure"))
        verify(expansion.opacity < 1)
        tryCompare(expansion, "opacity", 1)
        waitForRendering(outline)
        const line = findChild(outline, "outlineTask_Tidy")
        verify(line)
        mouseMove(line, line.width / 2, line.height / 2)
        tryVerify(() => Math.abs(line.color.a - 0.2) < 0.01, 1000, "a hovered task's tint")
        compare(row.color.a, 0)

        mouseClick(findChild(node, "disclosure"))
        // Closing fades the lines out before they go.
        verify(findChild(outline, "outlineTask_Tidy") !== null)
        tryVerify(() => findChild(outline, "outlineTask_Tidy") === null)
    }

    function test_newListRecolourAndDuplicateFromTheBoard() {
        const view = createScreen([{ name: "Work", tasks: ["A"] }])
        mouseClick(findChild(view, "newListButton"))
        tryCompare(view.presentation, "columnCount", 2)
        compare(boardNames(view), ["Work", "New List"])

        const column = columnNamed(view, "Work")
        // Made when first opened.
        verify(!findChild(column, "listMenu"))
        mouseClick(findChild(column, "listMenuButton"))
        const menu = findChild(column, "listMenu")
        tryVerify(() => menu.opened)
        mouseClick(menu.itemAt(0))
        const popup = findChild(column, "editListPopup")
        tryVerify(() => popup.opened)
        waitForRendering(popup.contentItem)
        mouseClick(findChild(popup.contentItem, "color_#C7513A"))
        mouseClick(findChild(popup.contentItem, "icon_cart"))
        mouseClick(findChild(popup.contentItem, "saveButton"))
        tryVerify(() => !popup.visible)
        const stored = view.viewModel.taskListById(column.listId)
        compare(stored.color, "#C7513A")
        compare(stored.icon, "cart")
        compare(column.listColorHex, "#C7513A")

        mouseClick(findChild(column, "listMenuButton"))
        tryVerify(() => menu.opened)
        mouseClick(menu.itemAt(1))
        tryCompare(view.presentation, "columnCount", 3)
        compare(boardNames(view), ["Work", "New List", "Work (Copy)"])
    }

    // On the screen's opaque background a column is drawn as two opaque plates (frame and
    // fill); it looks as the translucent bordered column it stands for, corners included.
    function test_aColumnOnAnOpaqueBackdropLooksAsItsTranslucentSelf_data() {
        return [{ tag: "at rest", select: false }, { tag: "selected", select: true }]
    }

    function test_aColumnOnAnOpaqueBackdropLooksAsItsTranslucentSelf(data) {
        const view = createScreen([{ name: "Work", tasks: ["A"] }])
        const column = columnNamed(view, "Work")
        if (data.select)
            column.selectForCalendar()
        compare(column.selected, data.select)
        verify(column.drawsPlates)
        compare(column.border.width, 0)
        waitForRendering(column)
        const plates = grabImage(column)
        const backdrop = column.backdropColor

        column.backdropColor = "transparent"
        verify(!column.drawsPlates)
        compare(column.border.width, data.select ? 2 : 1)
        verify(!findChild(column, "columnFrame").visible)
        waitForRendering(column)
        const bordered = grabImage(column)
        column.backdropColor = backdrop

        const w = column.width
        const h = column.height
        const points = [[0, h / 2], [1, h / 2], [w - 1, h / 2], [w / 2, h - 1], [w / 2, h - 2],
                        [6, h / 2], [w / 2, h - 30], [2, h - 2], [3, h - 4], [w - 3, h - 4]]
        for (const [x, y] of points) {
            const a = plates.pixel(Math.round(x), Math.round(y))
            const b = bordered.pixel(Math.round(x), Math.round(y))
            for (const channel of ["r", "g", "b"])
                verify(Math.abs(a[channel] - b[channel]) <= 3 / 255,
                       "(" + x + ", " + y + ") " + channel + ": " + a[channel] * 255
                       + " as plates, " + b[channel] * 255 + " bordered")
        }
    }

    function test_hoverShowsRowActionsAndDeleteIsImmediate() {
        const view = createScreen([{ name: "Work", tasks: ["A", "B"] }])
        const column = columnNamed(view, "Work")
        const row = rowTitled(view, "A")
        // Whatever the pointer rested on after the previous test, start from outside the row:
        // a row at rest has no actions at all.
        mouseMove(view, view.width - 2, view.height - 2)
        tryVerify(() => findChild(row, "hoverActions") === null)
        const height = row.height
        const titleWidth = findChild(row, "titleText").width
        mouseMove(row, row.width / 2, row.height / 2)
        let actions = null
        tryVerify(() => (actions = findChild(row, "hoverActions")) !== null && actions.visible)
        // Showing the actions changes neither the row's height nor its layout.
        compare(row.height, height)
        compare(findChild(row, "titleText").width, titleWidth)
        // They go with the pointer, and come again with it, once.
        mouseMove(view, view.width - 2, view.height - 2)
        tryVerify(() => findChild(row, "hoverActions") === null)
        mouseMove(row, row.width / 2, row.height / 2)
        tryVerify(() => (actions = findChild(row, "hoverActions")) !== null && actions.visible)
        const partsOfRow = (item) => {
            let count = item.objectName === "hoverActions" ? 1 : 0
            for (let i = 0; i < item.children.length; ++i)
                count += partsOfRow(item.children[i])
            return count
        }
        compare(partsOfRow(row), 1)
        // The row lays its trailing controls out again once the actions show.
        waitForRendering(row)
        mouseClick(findChild(row, "deleteButton"))
        compare(taskTitles(column), ["B"])
    }

    // The row's hover buttons convert a task into a sub-list and, through the dialog, back;
    // in the nested columns the user stays on the list they were in. The fold-back is one
    // Ctrl+Z away from the sub-list with its tasks.
    function test_convertAndConvertBackStayInTheNestedColumns() {
        const view = createScreen([{ name: "Home", tasks: ["Garden", "Tidy"] }])
        view.showNestedMode = true
        view.nestedViewMode = "Columns"
        const nested = view.presentation
        mouseClick(findChild(nested, "navigationCard_Home"))
        const homeId = view.findListId("Home")
        compare(nested.expandedPath, [homeId])
        const column = findChild(nested, "taskColumn_Home")
        const hoverButton = (title, name) => {
            let row = null
            tryVerify(() => (row = findChild(column, "taskRow_" + title)) !== null)
            mouseMove(row, row.width / 2, row.height / 2)
            let actions = null
            tryVerify(() => (actions = findChild(row, "hoverActions")) !== null && actions.visible)
            waitForRendering(row)
            return [row, findChild(row, name)]
        }

        let [row, convert] = hoverButton("Garden", "convertButton")
        compare(convert.tip, "Convert to Sub-List")
        mouseClick(convert)
        tryVerify(() => view.findListId("Garden") !== "")
        compare(AppUndoManager.undoMessage, "Create List: Garden")
        wait(50)
        tryCompare(view.viewModel, "isLoading", false)
        compare(view.presentation, nested)
        compare(nested.expandedPath, [homeId])
        tryVerify(() => findChild(nested, "navigationCard_Garden") !== null)
        const gardenId = view.findListId("Garden")
        const garden = column.columnViewModel.taskItems.get(0)
        compare(garden.childListId, gardenId)

        // Into the sub-list, a task there, then back to Home.
        mouseClick(findChild(nested, "navigationCard_Garden"))
        compare(nested.expandedPath, [homeId, gardenId])
        verify(view.viewModel.taskStore.addTask(gardenId, "Weed") !== "")
        nested.goUpTo(0)

        ;[row, convert] = hoverButton("Garden", "convertButton")
        compare(convert.tip, "Convert back to Task")
        mouseClick(convert)
        let dialog = null
        tryVerify(() => (dialog = findChild(row, "convertBackDialog")) !== null && dialog.opened)
        compare(dialog.title, "Convert back to Task?")
        mouseClick(findChild(dialog, "cancelConvertButton"))
        tryVerify(() => !dialog.visible)
        compare(view.findListId("Garden"), gardenId)

        ;[row, convert] = hoverButton("Garden", "convertButton")
        mouseClick(convert)
        tryVerify(() => dialog.opened)
        mouseClick(findChild(dialog, "confirmConvertButton"))
        tryVerify(() => view.findListId("Garden") === "")
        wait(50)
        tryCompare(view.viewModel, "isLoading", false)
        compare(nested.expandedPath, [homeId])
        compare(taskTitles(column), ["Garden", "Tidy", "Weed"])
        compare(AppUndoManager.undoMessage, "Convert back to Task: Garden")

        mouseMove(column, 10, 10)
        column.forceActiveFocus()
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        tryVerify(() => view.findListId("Garden") === gardenId)
        compare(taskTitles(column), ["Garden", "Tidy"])
        compare(column.columnViewModel.taskItems.get(0).childListId, gardenId)
        const gardenTasks = view.viewModel.taskStore.listModel(gardenId)
        compare(gardenTasks.count, 1)
        compare(gardenTasks.get(0).title, "Weed")
    }

    // The trash button deletes at once, and Ctrl+Z brings the task back in its place.
    function test_trashButtonThenCtrlZ() {
        const view = createScreen([{ name: "Work", tasks: ["A", "B", "C"] }])
        const column = columnNamed(view, "Work")
        const row = rowTitled(view, "B")
        mouseMove(view, view.width - 2, view.height - 2)
        mouseMove(row, row.width / 2, row.height / 2)
        let actions = null
        tryVerify(() => (actions = findChild(row, "hoverActions")) !== null && actions.visible)
        waitForRendering(row)
        mouseClick(findChild(row, "deleteButton"))
        compare(taskTitles(column), ["A", "C"])
        compare(AppUndoManager.undoMessage, "Delete Task: B")
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        tryCompare(column.columnViewModel.taskItems, "count", 3)
        compare(taskTitles(column), ["A", "B", "C"])
        rowTitled(view, "B")
    }

    // The dashed tile after the last column makes a new list, by click and from the keyboard.
    function test_theAddListTileMakesAList() {
        const view = createScreen([{ name: "Work", tasks: [] }])
        const tile = findChild(view.presentation, "addListColumn")
        verify(tile)
        mouseClick(tile)
        tryCompare(view.presentation, "columnCount", 2)
        compare(boardNames(view), ["Work", "New List"])
        tile.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryCompare(view.presentation, "columnCount", 3)
        compare(boardNames(view), ["Work", "New List", "New List 1"])
    }

    // A list made during a search shows, with its name field open, until the search changes.
    function test_theAddListTileUnderASearch() {
        const view = createScreen([{ name: "Work", tasks: [] }, { name: "Home", tasks: [] }])
        view.searchText = "wor"
        tryCompare(view.presentation, "columnCount", 1)
        mouseClick(findChild(view.presentation, "addListColumn"))
        tryCompare(view.presentation, "columnCount", 2)
        compare(boardNames(view), ["Work", "New List"])
        const column = columnNamed(view, "New List")
        verify(column.visible)
        tryVerify(() => column.isEditingName)
        tryVerify(() => findChild(column, "listNameField").activeFocus)
        findChild(column, "listNameField").selectAll()
        typeText("Errands")
        keyClick(Qt.Key_Return)
        compare(boardNames(view), ["Work", "Errands"])
        compare(view.content, "presentation")
        // A second one joins the first.
        mouseClick(findChild(view.presentation, "addListColumn"))
        tryCompare(view.presentation, "columnCount", 3)
        compare(boardNames(view), ["Work", "Errands", "New List"])
        // The search's own matches only, once it changes.
        view.searchText = "wo"
        tryCompare(view.presentation, "columnCount", 1)
        view.searchText = ""
        tryCompare(view.presentation, "columnCount", 4)
    }

    // A search that matches nothing: a list made then is shown instead of the placeholder.
    function test_aNewListUnderASearchWithoutMatches() {
        const view = createScreen([{ name: "Work", tasks: [] }])
        view.searchText = "zzz"
        compare(view.content, "noResults")
        mouseClick(findChild(view, "newListButton"))
        tryCompare(view, "content", "presentation")
        compare(boardNames(view), ["New List"])
    }

    // The rows show the task's property chips on the board and in the nested columns and
    // follow every edit; compact rows show none.
    function test_rowChipsFollowEdits() {
        const view = createScreen([{ name: "Work", tasks: ["Report"] }])
        const column = columnNamed(view, "Work")
        const chipTexts = (row) => {
            const strip = findChild(row, "propertyChips")
            const texts = []
            for (let i = 0; i < strip.chipCount; ++i)
                texts.push(strip.shownText(i))
            return texts
        }
        let row = rowTitled(view, "Report")
        compare(chipTexts(row), ["Status: Pending", "Priority: Medium"])
        // Each chip is as large as a caption text with the padding around it; a row too
        // narrow for both shows them on two lines, a row wide enough on one, and the row is as
        // tall as the title and the chips' lines need.
        const strip = findChild(row, "propertyChips")
        const first = strip.chipRect(0)
        const second = strip.chipRect(1)
        captionText.text = "Status: Pending"
        compare(first, Qt.rect(0, 0, captionText.implicitWidth + 12,
                               captionText.implicitHeight + 4))
        captionText.text = "Priority: Medium"
        compare(second, Qt.rect(0, first.height + 4, captionText.implicitWidth + 12,
                                first.height))
        compare(strip.height, 2 * first.height + 4)
        const rowHeight = row.height
        const rowWidth = row.width
        row.width = rowWidth + first.width + 4 + second.width - strip.width
        compare(strip.chipRect(1), Qt.rect(first.width + 4, 0, second.width, second.height))
        compare(strip.height, first.height)
        compare(row.height, rowHeight - first.height - 4)
        row.width = rowWidth
        compare(row.height, rowHeight)
        mouseClick(findChild(row, "statusButton"))
        tryCompare(row, "chips", ["Status: In Progress", "Priority: Medium"])
        compare(chipTexts(row), ["Status: In Progress", "Priority: Medium"])
        verify(column.columnViewModel.setTaskPriority(row.taskId, "High"))
        tryCompare(row, "chips", ["Status: In Progress", "Priority: High"])
        row.isCompact = true
        compare(row.chips, [])
        verify(!findChild(row, "propertyChips").visible)
        row.isCompact = false

        view.showNestedMode = true
        view.nestedViewMode = "Columns"
        const nested = view.presentation
        mouseClick(findChild(nested, "navigationCard_Work"))
        let nestedRow = null
        tryVerify(() => (nestedRow = findChild(findChild(nested, "taskColumn_Work"),
                                               "taskRow_Report")) !== null)
        compare(chipTexts(nestedRow), ["Status: In Progress", "Priority: High"])
        mouseClick(findChild(nestedRow, "statusButton"))
        tryCompare(nestedRow, "chips", ["Status: Completed", "Priority: High"])
    }

    // The calendar dot hands the list and its colour to the ideal week, which makes the
    // calendar's task blocks.
    function test_calendarDotWritesTheIdealWeek() {
        const view = createScreen([{ name: "Work", tasks: [] }, { name: "Home", tasks: [] }])
        const idealWeek = createTemporaryObject(idealWeekComponent, testCase)
        view.idealWeekViewModel = idealWeek
        const home = columnNamed(view, "Home")
        mouseClick(findChild(home, "calendarDot"))
        compare(idealWeek.selectedTaskListId, home.listId)
        compare(idealWeek.selectedColor, home.listColorHex)
        const work = columnNamed(view, "Work")
        work.forceActiveFocus()
        findChild(work, "calendarDot").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(idealWeek.selectedTaskListId, work.listId)
    }

    function test_calendarDotSelectsTheList() {
        const view = createScreen([{ name: "Work", tasks: [] }, { name: "Home", tasks: [] }])
        const home = columnNamed(view, "Home")
        mouseClick(findChild(home, "calendarDot"))
        compare(view.viewModel.selectedTaskListId, home.listId)
        verify(home.selected)
        verify(!columnNamed(view, "Work").selected)
    }

    function test_aTaskDraggedOntoAnotherColumnMovesNothing() {
        const view = createScreen([{ name: "Alpha", tasks: ["One", "Two"] },
                                   { name: "Beta", tasks: ["Three"] }])
        mouseClick(findChild(view, "reorderButton"))
        const alpha = columnNamed(view, "Alpha")
        const beta = columnNamed(view, "Beta")
        const row = rowTitled(view, "One")
        // Over the other list's column and onto its task: the column shows the drop is
        // refused, and neither the lists nor the tasks move.
        dragBy(row, 60, row.height / 2, 340, 0, () => verify(beta.refusingDrop))
        verify(!beta.refusingDrop)
        compare(boardNames(view), ["Alpha", "Beta"])
        compare(taskTitles(alpha), ["One", "Two"])
        compare(taskTitles(beta), ["Three"])
        verify(!alpha.lastDropMoved)
        compare(view.presentation.draggedItem, "")
    }
}

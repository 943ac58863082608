import QtQuick
import QtQuick.Controls
import QtTest
import Tovrela

// The Task Lists screen by keyboard alone: Tab and Shift+Tab through the rail, the toolbar,
// each column's header, rows and add-task row, and the new-list tile, in reading order; Return
// and Escape on what has the focus; the focus ring on the focused control.
TestCase {
    id: testCase

    name: "TaskListsFocus"
    width: 1400
    height: 800
    visible: true
    when: windowShown

    Component {
        id: contentComponent

        ContentView {
            width: testCase.width
            height: testCase.height
        }
    }

    // The window's content opened on Task Lists by the keyboard, over exactly these lists.
    function createScreen(lists) {
        const content = createTemporaryObject(contentComponent, testCase)
        verify(content)
        waitForRendering(content)
        testCase.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        compare(describe(activeItem()), "railItem_tasklists")
        keyClick(Qt.Key_Return)
        compare(content.currentScreen, "tasklists")
        const loader = findChild(content, "taskListsScreen")
        tryVerify(() => loader.item !== null)
        const view = loader.item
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

    function activeItem() {
        return testCase.Window.window.activeFocusItem
    }

    // An item's name in the chain: its own, after its column's list name where it has one.
    function describe(item) {
        if (!item)
            return "(none)"
        for (let up = item.parent; up; up = up.parent) {
            if (up.objectName.startsWith("taskColumn_"))
                return up.name + "/" + item.objectName
        }
        return item.objectName
    }

    // The ring drawn for the item: inside it, or inside the frame it is drawn within.
    function ringShown(item) {
        for (let up = item; up; up = up.parent) {
            for (let i = 0; i < up.children.length; ++i) {
                const child = up.children[i]
                if (child.objectName === "focusRing" && child.target === item)
                    return child.visible
            }
        }
        return false
    }

    // The names the focus passes through for `steps` presses of the key.
    function walk(steps, backwards) {
        const names = []
        for (let i = 0; i < steps; ++i) {
            keyClick(Qt.Key_Tab, backwards ? Qt.ShiftModifier : Qt.NoModifier)
            const item = activeItem()
            names.push(describe(item))
            verify(ringShown(item), "no focus ring on " + describe(item))
        }
        return names
    }

    readonly property var boardChain: [
        "railItem_calendar", "railItem_tasklists", "railItem_account",
        "searchField", "viewModeButton", "reorderButton", "newListButton",
        "Home/calendarDot", "Home/listNameLabel", "Home/listMenuButton",
        "Home/taskRow_Milk", "Home/taskRow_Bread", "Home/addTaskButton",
        "Work/calendarDot", "Work/listNameLabel", "Work/listMenuButton",
        "Work/taskRow_Report", "Work/addTaskButton",
        "addListColumn"
    ]

    function test_tabWalksTheScreenInReadingOrderAndWraps() {
        createScreen([{ name: "Home", tasks: ["Milk", "Bread"] },
                      { name: "Work", tasks: ["Report"] }])
        testCase.forceActiveFocus()
        const forward = walk(boardChain.length + 2, false)
        compare(forward, boardChain.concat(boardChain.slice(0, 2)))

        // Shift+Tab goes back the same way, wrapping at the start too.
        const backward = walk(boardChain.length, true)
        const expected = []
        for (let i = 0; i < boardChain.length; ++i)
            expected.push(boardChain[(boardChain.length - i) % boardChain.length])
        compare(backward, expected)
    }

    function test_backtabFromTheAddTaskRowReachesTheLastRowOfALongList() {
        const titles = []
        for (let i = 1; i <= 40; ++i)
            titles.push("Task " + i)
        const view = createScreen([{ name: "Long", tasks: titles }])
        const column = columnNamed(view, "Long")
        // Forward through the header and all forty rows, also those made only on the way.
        findChild(column, "listMenuButton").forceActiveFocus(Qt.TabFocusReason)
        const names = walk(41, false)
        compare(names[0], "Long/taskRow_Task 1")
        compare(names[39], "Long/taskRow_Task 40")
        compare(names[40], "Long/addTaskButton")
        const list = findChild(column, "taskListView")
        verify(list.contentY > 0, "the list scrolled along")
        compare(walk(2, true), ["Long/taskRow_Task 40", "Long/taskRow_Task 39"])
    }

    function test_returnAndEscapeOnRowsAndTheAddTaskRow() {
        const view = createScreen([{ name: "Home", tasks: ["Milk", "Bread"] }])
        const column = columnNamed(view, "Home")
        const milk = findChild(column, "taskRow_Milk")

        // Return opens the focused task's editor; Escape closes it and the row has the focus again.
        milk.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        let editor = null
        tryVerify(() => (editor = findChild(milk, "propertyEditor")) !== null && editor.opened)
        keyClick(Qt.Key_Escape)
        tryCompare(editor, "visible", false)
        tryCompare(milk, "activeFocus", true)

        // Space moves the status on.
        keyClick(Qt.Key_Space)
        compare(column.columnViewModel.taskItems.get(0).status, "In Progress")

        // Return on "Add task" opens the field; Return makes the task and keeps it open; Escape
        // closes it, the column holds the focus, ringed, and Tab goes on into its header.
        const addButton = findChild(column, "addTaskButton")
        addButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        const field = findChild(column, "newTaskField")
        tryCompare(field, "activeFocus", true)
        keyClick(Qt.Key_E)
        keyClick(Qt.Key_G)
        keyClick(Qt.Key_G)
        keyClick(Qt.Key_S)
        keyClick(Qt.Key_Return)
        compare(column.columnViewModel.taskItems.get(2).title, "eggs")
        verify(column.isCreatingNewTask)
        tryCompare(field, "activeFocus", true)
        keyClick(Qt.Key_Escape)
        verify(!column.isCreatingNewTask)
        compare(activeItem(), column)
        verify(ringShown(column))
        compare(walk(1, false), ["Home/calendarDot"])

        // Delete on a row deletes it, and the focus goes to the row now in its place.
        findChild(column, "taskRow_Bread").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Delete)
        compare(column.columnViewModel.taskItems.count, 2)
        compare(describe(activeItem()), "Home/taskRow_eggs")
    }

    function test_returnOnTheListNameRenamesAndEscapeInTheSearchFieldKeepsTheText() {
        const view = createScreen([{ name: "Home", tasks: [] }])
        const column = columnNamed(view, "Home")
        const label = findChild(column, "listNameLabel")
        label.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        const nameField = findChild(column, "listNameField")
        tryCompare(nameField, "activeFocus", true)
        keyClick(Qt.Key_End)
        keyClick(Qt.Key_S)
        keyClick(Qt.Key_Return)
        tryVerify(() => findChild(view, "taskColumn_Homes") !== null)
        // The focus stays on the name, so Tab goes on from there.
        compare(activeItem().objectName, "listNameLabel")
        compare(walk(1, false), ["Homes/listMenuButton"])

        const search = findChild(view, "searchField")
        search.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_H)
        keyClick(Qt.Key_O)
        keyClick(Qt.Key_Escape)
        verify(!search.activeFocus)
        compare(search.text, "ho")
        compare(view.searchText, "ho")
        // Tab from there comes back into the screen's first control.
        compare(walk(1, false), ["searchField"])
    }

    function test_aClickShowsNoRing() {
        const view = createScreen([{ name: "Home", tasks: ["Milk"] }])
        const column = columnNamed(view, "Home")
        const milk = findChild(column, "taskRow_Milk")
        milk.forceActiveFocus(Qt.TabFocusReason)
        mouseClick(findChild(milk, "statusButton"))
        verify(milk.activeFocus)
        verify(!ringShown(milk))
        keyClick(Qt.Key_Tab)
        verify(ringShown(activeItem()))
    }

    // The editor opened by Return: Tab goes through Done and each property's control and the
    // description, once each, and round again inside the editor; Tab types nothing into the
    // description.
    function test_tabWalksTheTaskEditor() {
        const view = createScreen([{ name: "Home", tasks: ["Milk"] }])
        const milk = findChild(columnNamed(view, "Home"), "taskRow_Milk")
        milk.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        let editor = null
        tryVerify(() => (editor = findChild(milk, "propertyEditor")) !== null && editor.opened)
        const names = []
        for (let i = 0; i < 7; ++i) {
            keyClick(Qt.Key_Tab)
            const item = activeItem()
            names.push(item.objectName)
            verify(ringShown(item),
                   "no focus ring on " + item.objectName)
        }
        // Status and Priority choose from a list, Due Date opens the date picker, Estimated Time
        // takes a number.
        compare(names[0], "doneButton")
        compare(names[6], "doneButton")
        compare(names.slice(0, 6).sort(), ["dateEditor", "descriptionArea", "doneButton",
                                           "numberEditor", "selectEditor", "selectEditor"])
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        compare(activeItem().objectName, names[5])

        // Return on Priority opens its options; Tab and Return choose one; the editor has the
        // focus again on the same control.
        let seen = 0
        while (seen < 2) {
            keyClick(Qt.Key_Tab)
            if (activeItem().objectName === "selectEditor")
                ++seen
        }
        const priority = activeItem()
        compare(findChild(priority, "selectLabel").text, "Medium")
        keyClick(Qt.Key_Return)
        const options = findChild(priority, "selectMenu")
        tryCompare(options, "opened", true)
        keyClick(Qt.Key_Tab)
        compare(activeItem().objectName, "selectClear")
        verify(ringShown(activeItem()))
        keyClick(Qt.Key_Tab)
        compare(activeItem().objectName, "selectOption_Low")
        keyClick(Qt.Key_Return)
        tryCompare(options, "visible", false)
        compare(findChild(priority, "selectLabel").text, "Low")
        tryCompare(priority, "activeFocus", true)
        compare(findChild(editor, "descriptionArea").text, "", "Tab typed nothing")
        keyClick(Qt.Key_Escape)
        tryCompare(editor, "visible", false)
        tryCompare(milk, "activeFocus", true)
    }

    // The outline, chosen from the view-mode menu by keyboard: each list's line, and once a line
    // is opened with Return its tasks, in the order shown.
    function test_tabWalksTheOutline() {
        const view = createScreen([{ name: "Home", tasks: ["Milk", "Bread"] },
                                   { name: "Work", tasks: ["Report"] }])
        // A sub-list, so Home's line opens.
        const homeId = columnNamed(view, "Home").listId
        view.viewModel.createQuickTaskList(homeId)
        let garden = null
        for (let i = 0; i < view.viewModel.taskLists.count; ++i) {
            const list = view.viewModel.taskLists.get(i)
            if (list.parentListId === homeId)
                garden = list
        }
        verify(garden !== null)
        view.viewModel.updateTaskList({ id: garden.id, name: "Garden" })
        const modeButton = findChild(view, "viewModeButton")
        modeButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        const menu = findChild(view, "viewModeMenu")
        tryCompare(menu, "opened", true)
        // Standard View, Nested Columns, Nested Outline.
        for (let i = 0; i < 3; ++i)
            keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryCompare(view, "nestedViewMode", "Outline")
        verify(view.showNestedMode)
        tryVerify(() => findChild(view, "taskListOutlineView") !== null)
        const outline = findChild(view, "taskListOutlineView")

        const line = (item) => item.objectName !== "" ? item.objectName : item.parent.objectName
        const walkLines = (steps) => {
            const names = []
            for (let i = 0; i < steps; ++i) {
                keyClick(Qt.Key_Tab)
                names.push(line(activeItem()))
                verify(ringShown(activeItem()), "no focus ring on " + line(activeItem()))
            }
            return names
        }
        testCase.forceActiveFocus()
        compare(walkLines(9), ["railItem_calendar", "railItem_tasklists", "railItem_account",
                               "searchField", "viewModeButton", "newListButton",
                               "outlineList_Home", "outlineList_Work", "railItem_calendar"])
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        compare(line(activeItem()), "outlineList_Home")
        keyClick(Qt.Key_Return)
        verify(outline.isExpanded(findChild(view, "outlineList_Home").listId))
        compare(walkLines(4), ["outlineTask_Milk", "outlineTask_Bread", "outlineList_Garden",
                               "outlineList_Work"])
        // Space on a task moves its status on.
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        compare(line(activeItem()), "outlineTask_Bread")
        keyClick(Qt.Key_Space)
        compare(columnNamedModel(view, "Home").get(1).status, "In Progress")
    }

    // The list menu by keyboard: Return opens it, "Delete List" asks first, Escape closes the
    // question without deleting, and the focus is back on the menu button.
    function test_theListMenuAndItsConfirmationByKeyboard() {
        const view = createScreen([{ name: "Home", tasks: ["Milk"] }])
        const column = columnNamed(view, "Home")
        const menuButton = findChild(column, "listMenuButton")
        menuButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        let menu = null
        tryVerify(() => (menu = findChild(column, "listMenu")) !== null && menu.opened)
        // Edit List, Duplicate List, Delete List.
        for (let i = 0; i < 3; ++i)
            keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        let dialog = null
        tryVerify(() => (dialog = findChild(column, "deleteListDialog")) !== null && dialog.opened)
        // It starts on Cancel, so Return right away deletes nothing; Tab goes to Delete.
        compare(activeItem().objectName, "cancelDeleteButton")
        verify(ringShown(activeItem()))
        keyClick(Qt.Key_Tab)
        compare(activeItem().objectName, "confirmDeleteButton")
        verify(ringShown(activeItem()))
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        compare(view.viewModel.taskLists.count, 1)
        tryCompare(menuButton, "activeFocus", true)

        // Return on the dialog's Delete deletes.
        keyClick(Qt.Key_Return)
        tryCompare(menu, "opened", true)
        for (let i = 0; i < 3; ++i)
            keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryCompare(dialog, "opened", true)
        findChild(dialog, "confirmDeleteButton").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryCompare(view.viewModel.taskLists, "count", 0)
    }

    function columnNamedModel(view, name) {
        const outline = findChild(view, "taskListOutlineView")
        return outline.detailCache.viewModelFor(findChild(outline, "outlineList_" + name).listId).taskItems
    }
}

import QtQuick
import QtTest
import Tovrela
import TovrelaTest

TestCase {
    id: testCase

    name: "IdealWeekColorPicker"
    when: windowShown
    width: 240
    height: 700
    visible: true

    Component {
        id: pickerComponent

        IdealWeekColorPicker {
            width: 180
            height: 700
        }
    }

    function makePicker(lists) {
        Fixtures.storeTaskLists(lists)
        const viewModel = Fixtures.makeIdealWeekViewModel()
        return createTemporaryObject(pickerComponent, testCase, { viewModel: viewModel })
    }

    function test_noListsShowsOnlyFreeColours() {
        const picker = makePicker([])
        verify(findChild(picker, "availableColorsSection").visible)
        verify(!findChild(picker, "existingTaskListsSection").visible)
        compare(picker.viewModel.availableColors.length, Theme.categoryColorHexes.length)
    }

    function test_clickingAListColourChoosesItsListNotItsId() {
        const picker = makePicker([{ name: "Work", color: "#5FBF4E" }])
        picker.viewModel.selectedTaskListId = ""
        const button = findChild(picker, "colorButton:#5FBF4E")
        verify(button)
        mouseClick(button)
        compare(picker.viewModel.selectedColor, "#5FBF4E")
        verify(button.isSelected)
        compare(picker.viewModel.taskListNameForSelectedColor, "Work")
        // The picker never touches the chosen list id.
        compare(picker.viewModel.selectedTaskListId, "")
        // A free colour selects no list, and only its own row is highlighted.
        const free = findChild(picker, "colorButton:" + picker.viewModel.availableColors[0])
        mouseClick(free)
        verify(free.isSelected && !button.isSelected)
        compare(picker.viewModel.taskListIdForSelectedColor, "")
        // A second click on the chosen colour clears the choice.
        mouseClick(free)
        verify(!free.isSelected)
        compare(picker.viewModel.selectedColor, "")
    }

    function test_nothingIsChosenUntilTheUserPicks() {
        const picker = makePicker([{ name: "Work", color: "#5FBF4E" }])
        compare(picker.viewModel.selectedColor, "")
        picker.viewModel.loadTaskListInfo()
        compare(picker.viewModel.selectedColor, "")
    }
}

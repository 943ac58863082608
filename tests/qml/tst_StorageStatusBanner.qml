import QtQuick
import QtQuick.Controls
import QtTest
import Tovrela
import TovrelaTest

TestCase {
    name: "StorageStatusBanner"
    when: windowShown

    Component {
        id: mainComponent

        Main {
            visible: true
        }
    }

    SignalSpy {
        id: quitSpy

        signalName: "quitRequested"
    }

    function cleanup() {
        Fixtures.resetStorageStatus()
        quitSpy.clear()
    }

    function test_nothingToSayShowsNoBanner() {
        const window = createTemporaryObject(mainComponent, null)
        const banner = findChild(window, "storageBanner")
        verify(banner)
        verify(!banner.visible)
        compare(banner.implicitHeight, 0)
    }

    function test_aFailedSaveAndANoticeAreShown() {
        const window = createTemporaryObject(mainComponent, null)
        const banner = findChild(window, "storageBanner")
        Fixtures.reportFailedSave("task lists", "taskLists.json: No space left on device", false)
        Fixtures.reportStorageNotice("1 of the tasks in a.json could not be read.")
        tryVerify(() => banner.visible)
        verify(banner.height > 0)
        compare(banner.messages, [
            "Could not save task lists: taskLists.json: No space left on device. Your changes "
                + "are kept and will be saved again.",
            "1 of the tasks in a.json could not be read."])
        verify(findChild(banner, "storageRetry").visible)
        const dismiss = findChild(banner, "storageDismiss")
        verify(dismiss.visible)
        mouseClick(dismiss)
        compare(banner.messages.length, 1)
        verify(!dismiss.visible)
    }

    function test_quittingWithUnsavedChangesAsksFirst() {
        const window = createTemporaryObject(mainComponent, null)
        quitSpy.target = window
        Fixtures.reportFailedSave("tasks", "taskItems.json: Read-only file system", false)
        window.requestQuit()
        const dialog = findChild(window, "unsavedQuitDialog")
        tryVerify(() => dialog.opened)
        compare(quitSpy.count, 0)
        const quitAnyway = findChild(dialog, "quitAnyway")
        verify(quitAnyway)
        mouseClick(quitAnyway)
        compare(quitSpy.count, 1)
    }

    function test_quittingQuitsAtOnceWhenTheRetrySaves() {
        const window = createTemporaryObject(mainComponent, null)
        quitSpy.target = window
        Fixtures.reportFailedSave("tasks", "taskItems.json: Read-only file system", true)
        window.requestQuit()
        compare(quitSpy.count, 1)
        verify(!StorageStatus.hasUnsavedChanges)
        verify(!findChild(window, "unsavedQuitDialog").opened)
    }
}

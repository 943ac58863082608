import QtQuick
import QtTest
import Tovrela

TestCase {
    name: "MainWindow"

    Component {
        id: mainComponent
        Main {
            visible: false
        }
    }

    function test_window() {
        const window = createTemporaryObject(mainComponent, null)
        verify(window)
        compare(window.title, "Tovrela")
        compare(window.width, 1200)
        compare(window.height, 800)
    }
}

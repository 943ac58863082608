import QtQuick
import QtTest
import Tovrela

TestCase {
    name: "SymbolImage"

    Component {
        id: symbolComponent

        SymbolImage {}
    }

    function test_names_data() {
        return [
            { tag: "rail calendar", name: "calendar", text: "calendar_today" },
            { tag: "stored list icon", name: "checklist", text: "checklist" },
            { tag: "filled folder", name: "folder.fill", text: "folder" },
            { tag: "empty slot", name: "", text: "" }
        ]
    }

    function test_names(data) {
        const symbol = createTemporaryObject(symbolComponent, null,
                                             { name: data.name, size: 24, color: "#B55A4B" })
        compare(symbol.text, data.text)
        compare(symbol.font.family, "Material Icons")
        compare(symbol.font.pixelSize, 24)
        compare(symbol.width, 24)
    }
}

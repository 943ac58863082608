import QtQuick
import Tovrela

// A symbol drawn with the bundled icon font; `name` is the symbol name the views and the
// stored lists use ("calendar", "folder.fill", ...).
Text {
    id: symbol

    property string name: ""
    property real size: 16

    text: SymbolCatalog.ligature(name)
    font.family: "Material Icons"
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
    textFormat: Text.PlainText
    Accessible.name: name
}

import QtQuick
import Tovik

// One symbol of the icon font at a text size.
Text {
    property string name
    property real size: 13

    textFormat: Text.PlainText
    text: Look.glyph(name)
    font.family: Look.symbolFont
    font.pixelSize: Look.symbolPixelSize(size)
    color: Look.secondaryText
    verticalAlignment: Text.AlignVCenter
}

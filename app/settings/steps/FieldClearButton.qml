import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The small borderless button that empties a field.
ToolButton {
    id: button

    property string help: ""

    objectName: "clear"
    width: 20
    height: 20
    padding: 0
    flat: true
    contentItem: Text {
        textFormat: Text.PlainText
        text: Look.glyph("xmark.circle.fill")
        font.family: Look.symbolFont
        font.pixelSize: Look.symbolPixelSize(Look.calloutSize)
        color: Look.secondaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    ToolTip.visible: hovered
    ToolTip.delay: Look.toolTipDelay
    ToolTip.text: button.help
}

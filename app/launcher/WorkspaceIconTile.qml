import QtQuick
import Tovik

// A workspace's colour and symbol as one small rounded tile.
Item {
    id: tile

    property string workspaceId
    // The stored colour: null for none, else its text (which may name no colour).
    property var workspaceColor: null
    // The stored symbol name: null for none.
    property var symbol: null
    property real size: 22

    readonly property color tint: Look.tint(workspaceColor, workspaceId)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    // The tint's soft shadow, half a point below the tile, drawn as a faint larger copy so that it
    // looks the same without a shader (the software renderer has none).
    Rectangle {
        x: -0.5
        y: 0
        width: tile.size + 1
        height: tile.size + 1
        radius: tile.size * 0.27 + 0.5
        color: Look.faded(tile.tint, 0.25)
    }

    Rectangle {
        objectName: "face"
        anchors.fill: parent
        radius: tile.size * 0.27
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Look.faded(tile.tint, 0.95)
            }
            GradientStop {
                position: 1
                color: Look.faded(tile.tint, 0.75)
            }
        }
        border.width: 0.5
        border.color: Look.faded(Look.white, 0.18)
    }

    Text {
        objectName: "symbol"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: Look.glyph(tile.symbol)
        font.family: Look.symbolFont
        font.pixelSize: Look.symbolPixelSize(tile.size * 0.5)
        color: Look.white
    }
}

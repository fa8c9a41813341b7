import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// A menu item with a symbol before its title.
EditorMenuItem {
    id: item

    property string symbol: ""

    contentItem: Row {
        spacing: Look.spacing

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: Look.glyph(item.symbol)
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(Look.bodySize)
            color: item.highlighted ? Look.white : Look.secondaryText
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: item.text
            font.pixelSize: Look.bodySize
            color: item.highlighted ? Look.white : Look.primaryText
        }
    }
}

import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The workspace's symbol as a small button that opens a searchable grid of symbols. Any symbol
// the icon table knows can also be typed by its exact name.
Button {
    id: picker

    required property var grid
    // The stored symbol: null for the default one.
    property var symbol: null
    property string help: ""

    signal chosen(var value)

    onClicked: popover.visible ? popover.close() : popover.open()

    contentItem: Row {
        spacing: 6

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            horizontalAlignment: Text.AlignHCenter
            text: Look.glyph(picker.symbol)
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(14)
            color: Look.primaryText
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Look.glyph("chevron.down")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(10)
            color: Look.secondaryText
        }
    }

    ToolTip.visible: hovered && !popover.visible
    ToolTip.delay: 500
    ToolTip.text: picker.help

    Popup {
        id: popover
        objectName: "iconPopover"
        y: picker.height + 4
        padding: 0
        width: 360
        onAboutToShow: picker.grid.query = ""

        background: Rectangle {
            color: Look.panelBackground
            border.color: Look.separator
            radius: 8
        }

        contentItem: IconGridView {
            grid: picker.grid
            symbol: picker.symbol
            onChosen: value => {
                popover.close()
                picker.chosen(value)
            }
        }
    }
}

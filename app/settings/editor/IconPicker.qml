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

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: Look.largeSpacing
    rightPadding: Look.largeSpacing
    onClicked: popover.visible ? popover.close() : popover.open()

    contentItem: Row {
        spacing: Look.mediumSpacing

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: Look.glyph(picker.symbol)
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(Look.prominentSize)
            color: Look.primaryText
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: Look.glyph("chevron.down")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(Look.captionSize)
            color: Look.secondaryText
        }
    }

    ToolTip.visible: hovered && !popover.visible
    ToolTip.delay: Look.toolTipDelay
    ToolTip.text: picker.help

    Popup {
        id: popover
        objectName: "iconPopover"
        // Under the button, its right edge at the button's, and never past the window's edges.
        x: picker.width - width
        y: picker.height + 4
        margins: Look.spacing
        padding: 0
        // A popup takes its colours from the window, not from the form it opens from.
        palette.window: Look.panelBackground
        palette.windowText: Look.primaryText
        palette.base: Look.deepBackground
        palette.text: Look.primaryText
        palette.button: Qt.lighter(Look.cardBackground, 1.35)
        palette.buttonText: Look.primaryText
        palette.highlight: Look.accent
        palette.placeholderText: Look.tertiaryText
        width: 360
        focus: true
        onAboutToShow: picker.grid.query = ""

        background: Rectangle {
            color: Look.panelBackground
            border.color: Look.separator
            radius: Look.groupRadius
        }

        contentItem: IconGridView {
            grid: picker.grid
            shown: popover.opened
            symbol: picker.symbol
            onChosen: value => {
                popover.close()
                picker.chosen(value)
            }
        }
    }
}

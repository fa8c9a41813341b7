import QtQuick
import Tovik
import QtQuick.Layouts

// One workspace in the launcher's lists. Clicks and keys belong to the list; the row only shows
// its state and follows the pointer.
Rectangle {
    id: row

    property string workspaceId
    property string name
    property var symbol: null
    property var workspaceColor: null
    property bool hasMissingPaths: false
    property bool isSelected: false
    property bool isOpen: false
    // The key text shown on the selected row; null for none.
    property var hint: null

    readonly property bool hovering: hover.hovered
    readonly property var parts: Look.workspaceRowParts(isSelected, isOpen, hint, hasMissingPaths)

    implicitWidth: 320
    implicitHeight: Look.rowHeight
    height: Look.rowHeight
    radius: Look.controlRadius
    color: Look.rowBackground(isSelected, hovering)

    HoverHandler {
        id: hover
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Look.spacing
        anchors.rightMargin: Look.spacing
        spacing: Look.largeSpacing

        WorkspaceIconTile {
            workspaceId: row.workspaceId
            workspaceColor: row.workspaceColor
            symbol: row.symbol
            size: Look.rowTileSize
        }

        Text {
            objectName: "name"
            Layout.fillWidth: true
            // Whole pixels: the layout rounds down, and a fraction short the name would elide.
            Layout.maximumWidth: Math.ceil(implicitWidth)
            textFormat: Text.PlainText
            text: Look.shownName(row.name)
            font.pixelSize: Look.prominentSize // 13.5, rounded: pixel sizes are whole numbers
            font.weight: Font.Medium
            color: row.isSelected ? Look.white : Look.primaryText
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
        }

        Text {
            objectName: "missingWarning"
            visible: row.parts.missingWarning
            textFormat: Text.PlainText
            text: Look.glyph("exclamationmark.triangle.fill")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(Look.subheadlineSize)
            color: Look.yellow

            HoverHandler {
                id: warningHover
            }

            PanelToolTip {
                visible: warningHover.hovered
                delay: Look.toolTipDelay
                text: Look.missingPathsHelp
            }
        }

        OpenDot {
            objectName: "openDot"
            visible: row.parts.openDot
            ringOpacity: row.parts.openDotRingOpacity
        }

        KeyHint {
            objectName: "keyHint"
            visible: row.parts.keyHint
            keys: typeof row.hint === "string" ? row.hint : ""
        }
    }
}

import QtQuick
import Tovik
import QtQuick.Layouts

// One workspace in the open-workspace view's project list, with its two buttons on the selected
// row and under the pointer.
Rectangle {
    id: row

    property string workspaceId
    property string name
    property var symbol: null
    property var workspaceColor: null
    property bool isSelected: false
    property bool isOpen: false

    // Launch it, or bring it to the front when it is open.
    signal open
    signal switchTo

    readonly property bool hovering: hover.hovered
    readonly property var parts: Look.dockRowParts(isSelected, isOpen, hovering)

    implicitWidth: 360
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

        OpenDot {
            objectName: "openDot"
            visible: row.parts.openDot
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
        }

        PillButtonStyle {
            objectName: "openButton"
            visible: row.parts.buttons
            small: true
            text: row.parts.openButtonLabel
            help: row.parts.openButtonHelp
            onClicked: row.open()
        }

        PillButtonStyle {
            objectName: "switchButton"
            visible: row.parts.buttons
            small: true
            text: Look.switchButtonLabel
            help: Look.switchButtonHelp
            onClicked: row.switchTo()
        }
    }
}

import QtQuick
import Tovik
import QtQuick.Templates as T

// A symbol on a 30 by 30 faint tile: the detail pane's header buttons.
T.AbstractButton {
    id: tile

    property string symbol
    property color tint: Look.secondaryText
    property string help: ""

    hoverEnabled: true
    implicitWidth: 30
    implicitHeight: 30

    contentItem: PaneSymbol {
        name: tile.symbol
        size: Look.prominentSize
        color: tile.tint
        horizontalAlignment: Text.AlignHCenter
    }

    background: Rectangle {
        radius: Look.controlRadius
        color: Look.faded(Look.white, tile.hovered ? 0.12 : 0.08)
    }

    PanelToolTip {
        visible: tile.help !== "" && tile.hovered
        delay: Look.toolTipDelay
        text: tile.help
    }
}

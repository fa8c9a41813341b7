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
        size: 14
        color: tile.tint
        horizontalAlignment: Text.AlignHCenter
    }

    background: Rectangle {
        radius: 7
        color: Qt.rgba(1, 1, 1, tile.hovered ? 0.12 : 0.08)
    }

    PanelToolTip {
        visible: tile.help !== "" && tile.hovered
        delay: 500
        text: tile.help
    }
}

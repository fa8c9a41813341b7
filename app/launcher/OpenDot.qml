import QtQuick
import Tovik

// The green dot of an open workspace, with a white ring that keeps it apart from the accent
// background of a selected row.
Rectangle {
    property real ringOpacity: 0

    implicitWidth: 7
    implicitHeight: 7
    radius: 3.5
    color: Look.green
    border.width: 1
    border.color: Look.faded(Look.white, ringOpacity)

    HoverHandler {
        id: dotHover
    }

    PanelToolTip {
        visible: dotHover.hovered
        delay: Look.toolTipDelay
        text: Look.openDotHelp
    }
}

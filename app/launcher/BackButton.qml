import QtQuick
import Tovik
import QtQuick.Templates as T

// "‹ Back" in a faint rounded rectangle; Escape is handled by the panel, not here.
T.AbstractButton {
    id: back

    hoverEnabled: true
    leftPadding: Look.spacing
    rightPadding: Look.largeSpacing
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Look.controlHeight

    contentItem: Row {
        spacing: Look.smallSpacing

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: Look.glyph("chevron.left")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(Look.calloutSize)
            color: Look.primaryText
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: qsTr("Back")
            font.pixelSize: Look.bodySize // 12.5, rounded: pixel sizes are whole numbers
            font.weight: Font.Medium
            color: Look.primaryText
        }
    }

    // The same fills as a pill at rest and under the pointer.
    background: Rectangle {
        radius: Look.controlRadius
        color: Look.faded(Look.white, Look.pillFillOpacity(false, back.hovered))
    }

    PanelToolTip {
        visible: back.hovered
        delay: Look.toolTipDelay
        text: Look.backButtonHelp
    }
}

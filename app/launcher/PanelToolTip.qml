import QtQuick
import Tovik
import QtQuick.Templates as T

// The tooltip of every view: a small card in the panel's own colours, where the style's tooltip
// is pale yellow, made for light windows. Declared inside the item it explains, centred above it,
// and shown while `visible` holds, after `delay`.
T.ToolTip {
    id: tip

    x: parent ? (parent.width - width) / 2 : 0
    y: -height - 4
    implicitWidth: Math.min(360, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    margins: Look.mediumSpacing
    leftPadding: Look.spacing
    rightPadding: Look.spacing
    topPadding: 5
    bottomPadding: 5

    contentItem: Text {
        objectName: "toolTipText"
        text: tip.text
        textFormat: Text.PlainText
        font.pixelSize: Look.calloutSize
        color: Look.primaryText
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        objectName: "toolTipCard"
        radius: Look.smallRadius
        color: Look.cardBackground
        border.width: 1
        border.color: Look.faded(Look.white, 0.14)
    }
}

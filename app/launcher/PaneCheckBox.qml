import QtQuick
import Tovik
import QtQuick.Templates as T

// A checkbox drawn in the panel's own colours: a faint box that fills with the accent when on.
T.CheckBox {
    id: box

    property string help: ""

    hoverEnabled: true
    spacing: Look.mediumSpacing
    implicitWidth: implicitIndicatorWidth + spacing + implicitContentWidth
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight)

    indicator: Rectangle {
        x: 0
        y: (box.height - height) / 2
        implicitWidth: 14
        implicitHeight: 14
        radius: 3
        color: box.checked ? Look.accent : Look.faded(Look.white, box.hovered ? 0.14 : 0.08)
        border.width: box.checked ? 0 : 1
        border.color: Look.faded(Look.white, 0.3)

        PaneSymbol {
            anchors.centerIn: parent
            visible: box.checked
            name: "checkmark"
            size: Look.captionSize
            color: Look.white
        }
    }

    contentItem: Text {
        leftPadding: box.indicator.width + box.spacing
        textFormat: Text.PlainText
        text: box.text
        font: box.font
        color: Look.secondaryText
        verticalAlignment: Text.AlignVCenter
    }

    PanelToolTip {
        visible: box.help !== "" && box.hovered
        delay: Look.toolTipDelay
        text: box.help
    }
}

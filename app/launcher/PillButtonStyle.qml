import QtQuick
import Tovik
import QtQuick.Templates as T

// The panel's capsule button: a faint white fill that brightens under the pointer and when pressed.
T.Button {
    id: pill

    property bool small: false
    // The tooltip; none when empty.
    property string help: ""

    readonly property var metrics: Look.pillMetrics(small)

    hoverEnabled: true
    leftPadding: metrics.horizontalPadding
    rightPadding: metrics.horizontalPadding
    topPadding: metrics.verticalPadding
    bottomPadding: metrics.verticalPadding
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    font.pixelSize: metrics.fontPixelSize
    font.weight: Font.Medium

    contentItem: Text {
        textFormat: Text.PlainText
        text: pill.text
        font: pill.font
        color: Look.faded(Look.white, Look.pillLabelOpacity(pill.hovered))
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        objectName: "fill"
        radius: height / 2
        color: Look.faded(Look.white, Look.pillFillOpacity(pill.down, pill.hovered))
    }

    PanelToolTip {
        visible: pill.help !== "" && pill.hovered
        delay: Look.toolTipDelay
        text: pill.help
    }
}

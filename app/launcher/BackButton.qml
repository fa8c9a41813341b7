import QtQuick
import Tovik
import QtQuick.Templates as T

// "‹ Back" in a faint rounded rectangle; Escape is handled by the panel, not here.
T.AbstractButton {
    id: back

    hoverEnabled: true
    leftPadding: 8
    rightPadding: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 28

    contentItem: Row {
        spacing: 4

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: Look.glyph("chevron.left")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(12)
            color: Look.primaryText
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: qsTr("Back")
            font.pixelSize: 13 // 12.5, rounded: pixel sizes are whole numbers
            font.weight: Font.Medium
            color: Look.primaryText
        }
    }

    // The same fills as a pill at rest and under the pointer.
    background: Rectangle {
        radius: 7
        color: Qt.rgba(1, 1, 1, Look.pillFillOpacity(false, back.hovered))
    }

    PanelToolTip {
        visible: back.hovered
        delay: 500
        text: Look.backButtonHelp
    }
}

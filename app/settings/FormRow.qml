import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// One row of a Settings form card: a label on the leading side and the row's control on the
// trailing side; a row without a label puts its content on the leading side. Rows after the
// first draw a hairline above themselves.
Item {
    id: row

    property string label: ""
    property string help: ""
    default property alias content: trailing.data
    readonly property bool leading: label === ""

    width: parent ? parent.width : 380
    implicitHeight: Math.max(labelText.implicitHeight, trailing.implicitHeight) + 18

    Rectangle {
        x: Look.gutter
        width: row.width - 12
        height: 1
        color: Look.separator
        visible: row.y > 0
    }

    Text {
        id: labelText
        visible: !row.leading
        x: Look.gutter
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - trailing.width - 36
        textFormat: Text.PlainText
        text: row.label
        color: Look.primaryText
        font.pixelSize: Look.bodySize
        wrapMode: Text.Wrap

        HoverHandler {
            id: labelHover
        }

        ToolTip.visible: row.help !== "" && labelHover.hovered
        ToolTip.delay: Look.toolTipDelay
        ToolTip.text: row.help
    }

    Row {
        id: trailing
        anchors.verticalCenter: parent.verticalCenter
        x: row.leading ? 12 : row.width - width - 12
        spacing: Look.spacing
    }
}

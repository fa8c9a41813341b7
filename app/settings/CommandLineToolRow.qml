import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The command-line tool's row: its name, whether and where it is installed, and Install or
// Uninstall.
Item {
    id: row

    required property var tool

    width: parent ? parent.width : 380
    implicitHeight: Math.max(texts.implicitHeight, button.implicitHeight) + 18

    Column {
        id: texts
        x: Look.gutter
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - button.width - 36
        spacing: Look.tinySpacing

        Text {
            objectName: "commandName"
            textFormat: Text.PlainText
            text: row.tool.commandName
            color: Look.primaryText
            font.family: "monospace"
            font.pixelSize: Look.bodySize
        }

        Text {
            objectName: "toolStatus"
            width: parent.width
            textFormat: Text.PlainText
            text: row.tool.statusText
            color: row.tool.statusIsFailure ? Look.red : Look.secondaryText
            font.pixelSize: Look.captionSize
            wrapMode: Text.Wrap
        }
    }

    FormButton {
        id: button
        objectName: "toolButton"
        anchors.right: parent.right
        anchors.rightMargin: Look.gutter
        anchors.verticalCenter: parent.verticalCenter
        text: row.tool.buttonLabel
        enabled: row.tool.buttonEnabled
        onClicked: row.tool.pressButton()
    }
}

import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// A workspace's own shortcut: a button that records the next combination, a button that removes
// it, and, in red, why it could not be registered.
Column {
    id: view

    required property var field

    spacing: 2

    // Leaving the screen ends a recording, so the global shortcuts come back.
    onVisibleChanged: if (!visible) view.field.stopRecording()
    Component.onDestruction: view.field.stopRecording()

    Row {
        anchors.right: parent.right
        spacing: 6

        Button {
            id: record
            objectName: "recordButton"
            text: view.field.buttonLabel
            font.family: view.field.usesMonospace ? "monospace" : Qt.application.font.family
            font.pixelSize: 13
            implicitWidth: Math.max(100 + leftPadding + rightPadding, implicitContentWidth + leftPadding + rightPadding)
            onClicked: view.field.toggleRecording()
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: view.field.buttonHelp
        }

        ToolButton {
            objectName: "removeShortcut"
            visible: view.field.showsRemove
            anchors.verticalCenter: record.verticalCenter
            text: Look.glyph("xmark.circle.fill")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(13)
            palette.buttonText: Look.secondaryText
            onClicked: view.field.remove()
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: view.field.removeHelp
        }
    }

    Text {
        objectName: "shortcutProblem"
        anchors.right: parent.right
        visible: view.field.problem !== ""
        text: Look.shownLine(view.field.problem)
        textFormat: Text.PlainText
        color: Look.red
        font.pixelSize: 10
        width: Math.min(implicitWidth, 240)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignRight
    }
}

import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// A workspace's own shortcut: a button that records the next combination, a button that removes
// it, and, in red, why it could not be registered.
Column {
    id: view

    required property var field

    spacing: Look.tinySpacing

    // Leaving the screen ends a recording, so the global shortcuts come back.
    onVisibleChanged: if (!visible) view.field.stopRecording()
    Component.onDestruction: view.field.stopRecording()

    Row {
        anchors.right: parent.right
        spacing: Look.mediumSpacing

        Button {
            id: record
            objectName: "recordButton"
            text: view.field.buttonLabel
            font.family: view.field.usesMonospace ? "monospace" : Qt.application.font.family
            font.pixelSize: Look.bodySize
            implicitWidth: Math.max(100 + leftPadding + rightPadding, implicitContentWidth + leftPadding + rightPadding)
            onClicked: view.field.toggleRecording()
            ToolTip.visible: hovered
            ToolTip.delay: Look.toolTipDelay
            ToolTip.text: view.field.buttonHelp
        }

        ToolButton {
            objectName: "removeShortcut"
            visible: view.field.showsRemove
            anchors.verticalCenter: record.verticalCenter
            text: Look.glyph("xmark.circle.fill")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(Look.bodySize)
            palette.buttonText: Look.secondaryText
            onClicked: view.field.remove()
            ToolTip.visible: hovered
            ToolTip.delay: Look.toolTipDelay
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
        font.pixelSize: Look.captionSize
        width: Math.min(implicitWidth, 240)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignRight
    }
}

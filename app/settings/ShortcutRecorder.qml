import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The launcher shortcut's control: a button that shows the shortcut and records a new one, a
// button back to the default, and the hint or the refusal under them.
Column {
    id: view

    required property var recorder

    spacing: Look.smallSpacing

    // Leaving the screen (a tab change, the window closing) ends a recording.
    onVisibleChanged: if (!visible) view.recorder.stopRecording()
    Component.onDestruction: view.recorder.stopRecording()

    Row {
        anchors.right: parent.right
        spacing: Look.mediumSpacing

        FormButton {
            id: mainButton
            objectName: "recordButton"
            text: view.recorder.buttonLabel
            font.family: view.recorder.isRecording ? Qt.application.font.family : "monospace"
            font.pixelSize: Look.bodySize
            implicitWidth: Math.max(110 + leftPadding + rightPadding, implicitContentWidth + leftPadding + rightPadding)
            onClicked: view.recorder.toggleRecording()

            ToolTip.visible: hovered
            ToolTip.delay: Look.toolTipDelay
            ToolTip.text: view.recorder.buttonHelp
        }

        FormButton {
            objectName: "resetButton"
            visible: view.recorder.showsReset
            flat: true
            leftPadding: Look.mediumSpacing
            rightPadding: Look.mediumSpacing
            anchors.verticalCenter: mainButton.verticalCenter
            text: Look.glyph("arrow.uturn.backward")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(Look.bodySize)
            onClicked: view.recorder.resetToDefault()

            ToolTip.visible: hovered
            ToolTip.delay: Look.toolTipDelay
            ToolTip.text: view.recorder.resetHelp
        }
    }

    Text {
        objectName: "desktopNote"
        anchors.right: parent.right
        visible: view.recorder.desktopNote !== ""
        textFormat: Text.PlainText
        text: view.recorder.desktopNote
        color: Look.secondaryText
        font.pixelSize: Look.captionSize
        horizontalAlignment: Text.AlignRight
        width: Math.min(implicitWidth, 240)
        wrapMode: Text.Wrap
    }

    FormButton {
        objectName: "configureButton"
        anchors.right: parent.right
        visible: view.recorder.canConfigure
        text: "Configure…"
        onClicked: view.recorder.configure()
    }

    Text {
        objectName: "recorderMessage"
        anchors.right: parent.right
        visible: view.recorder.message !== ""
        textFormat: Text.PlainText
        text: view.recorder.message
        color: view.recorder.messageIsFailure ? Look.red : Look.secondaryText
        font.pixelSize: Look.captionSize
        horizontalAlignment: Text.AlignRight
        width: Math.min(implicitWidth, 240)
        wrapMode: Text.Wrap
    }
}

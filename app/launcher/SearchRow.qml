import QtQuick
import Tovik

// The search row: a magnifier (a pulsing red microphone while hold-to-talk listens) and the text
// field bound to the launcher's query. Every key goes to the controller first.
Item {
    id: search

    required property LauncherController controller
    property bool compact: false

    function focusField() {
        field.forceActiveFocus();
    }

    implicitHeight: Look.searchRowHeight
    implicitWidth: 200

    Row {
        anchors.fill: parent
        spacing: Look.mediumSpacing

        Text {
            id: icon

            objectName: "searchSymbol"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: Look.glyph(search.controller.isListening ? "mic.fill" : "magnifyingglass")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(search.compact ? Look.bodySize : Look.prominentSize)
            color: search.controller.isListening ? Look.red : Look.secondaryText

            SequentialAnimation on opacity {
                running: search.controller.isListening && icon.Window.visibility !== Window.Hidden
                loops: Animation.Infinite
                onRunningChanged: if (!running)
                    icon.opacity = 1
                NumberAnimation {
                    to: 0.35
                    duration: 600
                }
                NumberAnimation {
                    to: 1
                    duration: 600
                }
            }
        }

        TextInput {
            id: field

            objectName: "searchField"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - icon.width - parent.spacing
            text: search.controller.query
            font.pixelSize: search.compact ? Look.bodySize : Look.prominentSize
            color: Look.primaryText
            selectionColor: Look.accent
            selectedTextColor: Look.white
            clip: true
            focus: true
            onTextEdited: search.controller.query = text
            Keys.onPressed: event => {
                event.accepted = search.controller.searchKey(event.key, event.modifiers);
            }

            Text {
                objectName: "placeholder"
                anchors.verticalCenter: parent.verticalCenter
                visible: field.text.length === 0
                textFormat: Text.PlainText
                text: search.controller.placeholder
                font: field.font
                color: Look.tertiaryText
            }
        }
    }
}

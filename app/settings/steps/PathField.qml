import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// A file or folder location: the missing mark, the path (home as "~", cut at its start so its
// end stays readable), "Choose…", the clear button where the field may be emptied, and the whole
// line as a drop target for files.
StepFieldRow {
    id: pathField

    required property var field

    label: field.label

    Row {
        id: content
        width: pathField.fieldWidth
        height: Look.fieldHeight
        spacing: Look.mediumSpacing

        Text {
            id: mark
            objectName: "missingMark"
            visible: pathField.field.missing
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: Look.glyph("exclamationmark.triangle.fill")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(Look.calloutSize)
            color: Look.yellow

            HoverHandler {
                id: markHover
            }

            ToolTip.visible: markHover.hovered
            ToolTip.delay: Look.toolTipDelay
            ToolTip.text: pathField.field.missingHelp
        }

        Text {
            objectName: "pathText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, content.width - (mark.visible ? mark.width + 6 : 0) - choose.width - 6
                            - (clear.visible ? clear.width + 6 : 0))
            text: Look.shownLine(pathField.field.shownPath)
            textFormat: Text.PlainText
            elide: Text.ElideLeft
            color: pathField.field.isSet ? Look.secondaryText : Look.tertiaryText
            font.pixelSize: Look.calloutSize

            HoverHandler {
                id: pathHover
            }

            ToolTip.visible: pathHover.hovered && pathField.field.fullPath !== ""
            ToolTip.delay: Look.toolTipDelay
            ToolTip.text: pathField.field.fullPath
        }

        SmallButton {
            id: choose
            objectName: "choose"
            anchors.verticalCenter: parent.verticalCenter
            text: pathField.field.chooseTitle
            onClicked: pathField.field.choose()
        }

        FieldClearButton {
            id: clear
            visible: pathField.field.clearable
            anchors.verticalCenter: parent.verticalCenter
            help: pathField.field.clearHelp
            onClicked: pathField.field.clear()
        }
    }

    DropArea {
        objectName: "dropArea"
        x: -parent.x
        width: pathField.width
        height: pathField.height
        onEntered: drag => drag.accepted = drag.hasUrls
        onDropped: drop => {
            drop.accepted = pathField.field.drop(drop.urls)
        }
    }
}

import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// An application: its icon from the desktop's icon theme, its name (or what is used without
// one), "Choose…", and where a placeholder says what stands in for it, the clear button.
StepFieldRow {
    id: appField

    required property var field

    label: field.label

    Row {
        id: content
        width: appField.fieldWidth
        height: Look.fieldHeight
        spacing: Look.mediumSpacing

        AppIcon {
            id: icon
            objectName: "appIcon"
            visible: appField.field.isSet && ready
            anchors.verticalCenter: parent.verticalCenter
            iconName: appField.field.iconName
            iconSource: appField.field.iconSource
        }

        Text {
            objectName: "appText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, content.width - (icon.visible ? icon.width + 6 : 0) - choose.width - 6
                            - (clear.visible ? clear.width + 6 : 0))
            text: Look.shownLine(appField.field.text)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: appField.field.isSet ? Look.secondaryText : Look.tertiaryText
            font.pixelSize: Look.calloutSize
        }

        SmallButton {
            id: choose
            objectName: "choose"
            anchors.verticalCenter: parent.verticalCenter
            text: appField.field.chooseTitle
            onClicked: appField.field.choose()
        }

        FieldClearButton {
            id: clear
            visible: appField.field.clearable
            anchors.verticalCenter: parent.verticalCenter
            help: appField.field.clearHelp
            onClicked: appField.field.clear()
        }
    }
}

import QtQuick
import QtQuick.Templates as T
import Tovik

// Under the first-project empty state: start from a folder or blank, or let an agent set one up.
Column {
    id: actions

    required property LauncherController controller

    spacing: 10

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8

        T.Button {
            id: fromFolder

            objectName: "newFromFolder"
            hoverEnabled: true
            leftPadding: 14
            rightPadding: 14
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: 32
            onClicked: actions.controller.newFromFolder()

            PanelToolTip {
                visible: fromFolder.hovered
                delay: 500
                text: actions.controller.texts.newFromFolderHelp
            }

            contentItem: Row {
                spacing: 6

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: Look.glyph("folder.badge.plus")
                    font.family: Look.symbolFont
                    font.pixelSize: Look.symbolPixelSize(13)
                    color: "white"
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: actions.controller.texts.newFromFolder
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: "white"
                }
            }

            background: Rectangle {
                radius: 8
                color: fromFolder.down ? Qt.darker(Look.accent, 1.15) : Look.accent
            }
        }

        PillButtonStyle {
            objectName: "startBlank"
            anchors.verticalCenter: parent.verticalCenter
            text: actions.controller.texts.startBlank
            onClicked: actions.controller.startBlank()
        }
    }

    Text {
        objectName: "agentHint"
        anchors.horizontalCenter: parent.horizontalCenter
        text: actions.controller.texts.agentHint
        textFormat: Text.StyledText
        font.pixelSize: 12
        color: Look.tertiaryText
    }
}

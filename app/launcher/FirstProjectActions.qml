import QtQuick
import QtQuick.Templates as T
import Tovik

// Under the first-project empty state: start from a folder or blank, or let an agent set one up.
Column {
    id: actions

    required property LauncherController controller

    spacing: Look.largeSpacing

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Look.spacing

        T.Button {
            id: fromFolder

            objectName: "newFromFolder"
            hoverEnabled: true
            leftPadding: Look.wideSpacing
            rightPadding: Look.wideSpacing
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: 32
            onClicked: actions.controller.newFromFolder()

            PanelToolTip {
                visible: fromFolder.hovered
                delay: Look.toolTipDelay
                text: actions.controller.texts.newFromFolderHelp
            }

            contentItem: Row {
                spacing: Look.mediumSpacing

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: Look.glyph("folder.badge.plus")
                    font.family: Look.symbolFont
                    font.pixelSize: Look.symbolPixelSize(Look.bodySize)
                    color: Look.white
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: actions.controller.texts.newFromFolder
                    font.pixelSize: Look.headlineSize
                    font.weight: Font.DemiBold
                    color: Look.white
                }
            }

            background: Rectangle {
                radius: Look.groupRadius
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
        font.pixelSize: Look.calloutSize
        color: Look.tertiaryText
    }
}

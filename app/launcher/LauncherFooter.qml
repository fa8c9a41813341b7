import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovik

// The bar under the launcher: Workspaces, Servers and History, the title, Settings and Quit.
Rectangle {
    id: footer

    required property LauncherController controller
    readonly property var items: controller.footerItems

    implicitHeight: Look.footerHeight
    color: Look.deepBackground

    component FooterButton: AbstractButton {
        id: button

        property var item
        property bool active: false
        property int symbolSize: 14

        hoverEnabled: true
        // The keyboard stays in the search field.
        focusPolicy: Qt.NoFocus // qmllint disable type property
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        PanelToolTip {
            visible: button.hovered
            delay: Look.toolTipDelay
            text: button.item.help
        }

        contentItem: Item {}

        Row {
            id: label

            spacing: 5

            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: Look.glyph(button.item.symbol)
                font.family: Look.symbolFont
                font.pixelSize: Look.symbolPixelSize(button.symbolSize)
                color: button.active ? Look.accent : button.hovered ? Look.primaryText : Look.secondaryText
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.item.title !== ""
                textFormat: Text.PlainText
                text: button.item.title
                font.pixelSize: Look.calloutSize
                font.weight: Font.Medium
                color: button.active ? Look.accent : button.hovered ? Look.primaryText : Look.secondaryText
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Look.wideSpacing
        anchors.rightMargin: Look.wideSpacing
        spacing: Look.wideSpacing

        FooterButton {
            objectName: "workspacesTab"
            item: footer.items[0]
            onClicked: footer.controller.editSelected()
        }

        FooterButton {
            objectName: "serversTab"
            item: footer.items[1]
            active: footer.controller.showsRunning
            onClicked: footer.controller.toggleServers()
        }

        FooterButton {
            objectName: "historyTab"
            item: footer.items[2]
            active: footer.controller.showsHistory
            onClicked: footer.controller.toggleHistory()
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 6
        }

        Text {
            textFormat: Text.PlainText
            text: footer.controller.texts.footerTitle
            font.pixelSize: Look.subheadlineSize
            font.weight: Font.Medium
            color: Look.tertiaryText
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 6
        }

        FooterButton {
            objectName: "settingsButton"
            item: footer.items[3]
            onClicked: footer.controller.openSettings()
        }

        FooterButton {
            objectName: "quitButton"
            item: footer.items[4]
            onClicked: footer.controller.quit()
        }
    }
}

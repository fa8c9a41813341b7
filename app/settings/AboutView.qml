import QtQuick
import Tovik

// The About tab: the application's icon, the product's name, its version and its web site.
Item {
    id: view

    required property var about

    implicitWidth: Look.settingsPageWidth
    implicitHeight: form.implicitHeight + 40

    Column {
        id: form
        x: 20
        y: 20
        width: parent.width - 40

        FormSection {
            Item {
                width: parent.width
                implicitHeight: Math.max(icon.height, titles.implicitHeight) + 12 + 18

                ApplicationIcon {
                    id: icon
                    objectName: "applicationIcon"
                    x: Look.gutter
                    anchors.verticalCenter: parent.verticalCenter
                    width: 64
                    height: 64
                }

                Column {
                    id: titles
                    x: icon.x + icon.width + 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3

                    Text {
                        objectName: "productName"
                        textFormat: Text.PlainText
                        text: view.about.productName
                        color: Look.primaryText
                        font.pixelSize: Look.title2Size
                        font.weight: Font.DemiBold
                    }

                    Text {
                        objectName: "versionLine"
                        textFormat: Text.PlainText
                        text: view.about.versionLine
                        color: Look.secondaryText
                        font.pixelSize: Look.bodySize
                    }
                }
            }

            FormRow {
                label: "Website"

                Text {
                    objectName: "websiteLink"
                    textFormat: Text.PlainText
                    text: view.about.websiteTitle
                    color: Look.accent
                    font.pixelSize: Look.bodySize
                    font.underline: linkHover.containsMouse

                    MouseArea {
                        id: linkHover
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor // qmllint disable type property
                        onClicked: view.about.openWebsite()
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The applications a step quits, each with its icon and a remove button, then "Add App…".
Column {
    id: quitApps

    required property var field

    width: parent ? parent.width : 300
    spacing: Look.smallSpacing

    Repeater {
        objectName: "quitAppList"
        model: quitApps.field.apps

        // qmllint disable unqualified
        delegate: Item {
            id: app

            required property int index
            required property string name
            required property string iconName
            required property url iconSource

            objectName: "quitApp" + index
            width: quitApps.width
            height: 22

            AppIcon {
                id: icon
                visible: ready
                anchors.verticalCenter: parent.verticalCenter
                iconName: app.iconName
                iconSource: app.iconSource
            }

            Text {
                x: icon.visible ? icon.width + 6 : 0
                width: remove.x - x - 6
                anchors.verticalCenter: parent.verticalCenter
                text: Look.shownLine(app.name)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Look.primaryText
                font.pixelSize: Look.calloutSize
            }

            ToolButton {
                id: remove
                objectName: "removeApp"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                padding: 0
                flat: true
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: Look.glyph("minus.circle")
                    font.family: Look.symbolFont
                    font.pixelSize: Look.symbolPixelSize(Look.calloutSize)
                    color: Look.secondaryText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: quitApps.field.remove(app.index)
                ToolTip.visible: hovered
                ToolTip.delay: Look.toolTipDelay
                ToolTip.text: quitApps.field.removeHelp
            }
        }
        // qmllint enable unqualified
    }

    SmallButton {
        objectName: "addApp"
        text: quitApps.field.addTitle
        onClicked: quitApps.field.addApp()
    }
}

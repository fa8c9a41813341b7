import QtQuick
import Tovik

// "Automatic", then the twelve workspace colours, as one row of swatches.
Row {
    id: picker

    // The stored colour: null for automatic, else its text (which may name no colour). The picker
    // only shows it; the holder binds it to what it stores.
    property var value: null
    // Sent with the new value (null for automatic) when a swatch is pressed; the holder stores it.
    signal chosen(var value)

    readonly property int selectedIndex: Look.selectedSwatch(value)

    spacing: Look.mediumSpacing

    // The linter of Qt 6.4 cannot see the root id from inside a delegate with required properties
    // and reports "picker" as unqualified; it resolves at run time.
    Repeater {
        model: Look.colorSwatches

        delegate: Item {
            id: swatch

            required property var modelData
            required property int index
            readonly property bool automatic: modelData.automatic

            objectName: "swatch" + index
            width: 16
            height: 16

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                visible: !swatch.automatic
                color: swatch.modelData.fill
            }

            // The dashed outline of "Automatic": twelve dashes of 2 around the circle, drawn as
            // items so that every renderer shows them on the first frame.
            Item {
                anchors.fill: parent
                visible: swatch.automatic

                Repeater {
                    model: 12

                    delegate: Item {
                        required property int index

                        anchors.fill: parent
                        rotation: index * 30

                        Rectangle {
                            x: parent.width / 2 - 1
                            width: 2
                            height: 1
                            antialiasing: true
                            color: Look.secondaryText
                        }
                    }
                }
            }

            Text {
                anchors.centerIn: parent
                visible: swatch.automatic
                textFormat: Text.PlainText
                text: Look.glyph("wand.and.stars")
                font.family: Look.symbolFont
                font.pixelSize: Look.symbolPixelSize(Look.swatchMarkSize)
                color: Look.secondaryText
            }

            Rectangle {
                objectName: "ring"
                anchors.centerIn: parent
                width: parent.width + 6
                height: parent.height + 6
                radius: width / 2
                visible: picker.selectedIndex === swatch.index // qmllint disable unqualified
                color: "transparent"
                border.width: 2
                border.color: Look.faded(Look.white, 0.7)
            }

            MouseArea {
                id: area

                anchors.fill: parent
                hoverEnabled: true
                // The holder stores the choice and hands it back through `value`; writing `value`
                // here would cut that binding, and the ring would stay put when the holder moves
                // on to another workspace.
                onClicked: picker.chosen(swatch.modelData.value) // qmllint disable unqualified

                PanelToolTip {
                    visible: area.containsMouse
                    delay: Look.toolTipDelay
                    text: swatch.modelData.help
                }
            }
        }
    }
}

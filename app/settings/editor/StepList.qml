import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The workspace's steps in run order, one row each; a row dragged by its handle moves the step.
Column {
    id: list

    required property var detail
    readonly property int rowHeight: 34

    width: parent ? parent.width : 380

    Repeater {
        id: rows
        model: list.detail.steps

        // qmllint disable unqualified
        delegate: Item {
            id: row

            required property int index
            required property var modelData

            objectName: "step" + row.index
            width: list.width
            height: list.rowHeight
            z: handle.drag.active ? 2 : 1

            Rectangle {
                id: content
                width: row.width
                height: row.height
                color: handle.drag.active ? Qt.lighter(Look.cardBackground, 1.3) : "transparent"
                radius: 6

                Rectangle {
                    x: 12
                    width: parent.width - 12
                    height: 1
                    color: Look.separator
                    visible: row.index > 0 && !handle.drag.active
                }

                Text {
                    id: grip
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: Look.glyph("line.3.horizontal")
                    font.family: Look.symbolFont
                    font.pixelSize: Look.symbolPixelSize(13)
                    color: Look.tertiaryText
                }

                Text {
                    objectName: "summary"
                    x: grip.x + grip.width + 10
                    width: remove.x - x - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.summary
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: row.modelData.enabled ? Look.primaryText : Look.tertiaryText
                    font.pixelSize: 13
                }

                ToolButton {
                    id: remove
                    objectName: "deleteStep"
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: Look.glyph("trash")
                    font.family: Look.symbolFont
                    font.pixelSize: Look.symbolPixelSize(12)
                    onClicked: list.detail.deleteStep(row.modelData.stepId)
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: "Delete Step"
                }

                MouseArea {
                    id: handle
                    objectName: "dragHandle"
                    x: 0
                    width: grip.x + grip.width + 6
                    height: parent.height
                    drag.target: content
                    drag.axis: Drag.YAxis
                    onReleased: {
                        const target = Math.max(0, Math.min(rows.count - 1,
                                                Math.round((row.y + content.y) / list.rowHeight)))
                        content.y = 0
                        if (target !== row.index)
                            list.detail.moveStep(row.index, target)
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}

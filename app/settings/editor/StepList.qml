import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The workspace's steps in run order, each edited in place in a row of its own; a row dragged by
// its handle moves the step.
Column {
    id: list

    required property var detail

    width: parent ? parent.width : 380

    // The position of the row under a point of the list, by the rows as they are laid out.
    function rowAt(y) {
        for (let i = 0; i < rows.count; ++i) {
            const item = rows.itemAt(i)
            if (item && y < item.y + item.height)
                return i
        }
        return rows.count - 1
    }

    Repeater {
        id: rows
        objectName: "stepRows"
        model: list.detail.stepRows

        // qmllint disable unqualified
        delegate: Item {
            id: row

            required property int index
            required property QtObject stepRow

            objectName: "step" + row.index
            width: list.width
            height: editor.implicitHeight + 16
            z: handle.drag.active ? 2 : 1

            Rectangle {
                id: content
                width: row.width
                height: row.height
                color: handle.drag.active ? Qt.lighter(Look.cardBackground, 1.3) : "transparent"
                radius: Look.smallRadius

                Rectangle {
                    x: Look.gutter
                    width: parent.width - Look.gutter
                    height: 1
                    color: Look.separator
                    visible: row.index > 0 && !handle.drag.active
                }

                Text {
                    id: grip
                    x: Look.largeSpacing
                    y: Look.largeSpacing
                    textFormat: Text.PlainText
                    text: Look.glyph("line.3.horizontal")
                    font.family: Look.symbolFont
                    font.pixelSize: Look.symbolPixelSize(Look.bodySize)
                    color: Look.tertiaryText
                }

                StepEditorView {
                    id: editor
                    objectName: "stepEditor"
                    x: grip.x + grip.width + 8
                    y: 8
                    width: parent.width - x - 8
                    row: row.stepRow
                }

                MouseArea {
                    id: handle
                    objectName: "dragHandle"
                    x: 0
                    width: grip.x + grip.width + 4
                    height: parent.height
                    drag.target: content
                    drag.axis: Drag.YAxis
                    onReleased: mouse => {
                        const target = list.rowAt(handle.mapToItem(list, mouse.x, mouse.y).y)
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

import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The editor's list of every workspace in file order: a click selects, a right click opens the
// row's menu, and a row dragged up or down moves the workspace there.
ListView {
    id: list

    required property var editor
    readonly property int rowHeight: 28

    clip: true
    topMargin: Look.mediumSpacing
    boundsBehavior: Flickable.StopAtBounds
    model: list.editor.list
    ScrollBar.vertical: ScrollBar {}

    // qmllint disable unqualified
    delegate: Item {
        id: row

        required property int index
        required property string workspaceId
        required property string name
        required property string symbol
        required property string color
        required property bool hasMissingPaths
        readonly property bool selected: row.workspaceId === list.editor.selectedId

        objectName: "row" + row.index
        width: list.width
        height: list.rowHeight
        z: mouse.drag.active ? 2 : 1

        Rectangle {
            id: content
            x: 6
            width: row.width - 12
            height: row.height
            radius: Look.smallRadius
            color: row.selected ? Look.accent : (mouse.containsMouse ? Look.hoverFill : "transparent")

            Row {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: Look.smallSpacing

                Row {
                    spacing: Look.spacing

                    WorkspaceIconTile {
                        anchors.verticalCenter: parent.verticalCenter
                        size: Look.smallTileSize
                        workspaceId: row.workspaceId
                        workspaceColor: row.color === "" ? null : row.color
                        symbol: row.symbol === "" ? null : row.symbol
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, content.width - 58)
                        text: Look.shownName(row.name)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.selected ? Look.white : Look.primaryText
                        font.pixelSize: Look.bodySize
                    }
                }

                Text {
                    id: warning
                    objectName: "missingMark"
                    visible: row.hasMissingPaths
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: Look.glyph("exclamationmark.triangle.fill")
                    font.family: Look.symbolFont
                    font.pixelSize: Look.symbolPixelSize(Look.captionSize)
                    color: Look.yellow

                    HoverHandler {
                        id: warningHover
                    }

                    ToolTip.visible: warningHover.hovered
                    ToolTip.delay: Look.toolTipDelay
                    ToolTip.text: list.editor.missingPathsHelp
                }
            }
        }

        MouseArea {
            id: mouse
            anchors.fill: content
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton // qmllint disable type property
            drag.target: content
            drag.axis: Drag.YAxis
            drag.threshold: 6
            onPressed: event => {
                if (event.button === Qt.LeftButton)
                    list.editor.select(row.workspaceId)
            }
            onClicked: event => {
                if (event.button === Qt.RightButton)
                    rowMenu.popup()
            }
            onReleased: {
                if (content.y !== 0) {
                    const target = Math.max(0, Math.min(list.count - 1,
                                            Math.round((row.y + content.y) / list.rowHeight)))
                    content.y = 0
                    if (target !== row.index)
                        list.editor.moveWorkspace(row.index, target)
                }
            }
        }

        Menu {
            id: rowMenu

            EditorMenuItem {
                text: "Duplicate"
                onTriggered: list.editor.duplicate(row.workspaceId)
            }
            EditorMenuItem {
                text: "Export…"
                onTriggered: list.editor.exportWorkspace(row.workspaceId)
            }
            MenuSeparator {}
            EditorMenuItem {
                text: "Delete…"
                palette.windowText: Look.red
                onTriggered: list.editor.askDeletion(row.workspaceId)
            }
        }
    }
    // qmllint enable unqualified
}

import QtQuick
import Tovik

// The searchable list of what can be done to the selected workspace. It starts with an empty
// filter and the first row selected each time it is shown; the controller performs the chosen
// action after closing the panel.
Column {
    id: panel

    required property LauncherController controller
    property string query: ""
    property int selection: 0

    readonly property var workspace: controller.selected

    function perform(index) {
        panel.selection = index;
        panel.controller.performShown(panel.query, index);
    }

    onQueryChanged: selection = 0
    Component.onCompleted: filter.forceActiveFocus()

    ActionPanelRows {
        id: shownActions

        controller: panel.controller
        filter: panel.query
    }

    Item {
        width: panel.width
        height: Look.searchRowHeight

        Row {
            anchors.fill: parent
            anchors.leftMargin: Look.gutter
            anchors.rightMargin: Look.gutter
            spacing: Look.spacing

            WorkspaceIconTile {
                anchors.verticalCenter: parent.verticalCenter
                workspaceId: panel.workspace ? panel.workspace.workspaceId : ""
                workspaceColor: panel.workspace ? panel.workspace.color : null
                symbol: panel.workspace ? panel.workspace.symbol : null
                size: Look.smallTileSize
            }

            TextInput {
                id: filter

                objectName: "actionFilter"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 18 - escHint.width - 2 * parent.spacing
                font.pixelSize: Look.bodySize
                color: Look.primaryText
                selectionColor: Look.accent
                clip: true
                onTextEdited: panel.query = text
                Keys.onPressed: event => {
                    const next = panel.controller.actionKey(event.key, event.modifiers, panel.query,
                                                            panel.selection);
                    event.accepted = next !== -1;
                    if (next >= 0)
                        panel.selection = next;
                }

                Text {
                    objectName: "actionPrompt"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: filter.text.length === 0
                    textFormat: Text.PlainText
                    text: Look.shownLine(panel.controller.actionPrompt(panel.workspace ? panel.workspace.name : ""))
                    font: filter.font
                    color: Look.tertiaryText
                    elide: Text.ElideRight
                    width: filter.width
                }
            }

            KeyHint {
                id: escHint

                objectName: "escapeHint"
                anchors.verticalCenter: parent.verticalCenter
                keys: "Esc"
            }
        }
    }

    Rectangle {
        width: panel.width
        height: 1
        color: Look.separator
    }

    Column {
        objectName: "actionRows"
        width: panel.width
        topPadding: Look.mediumSpacing
        bottomPadding: Look.mediumSpacing
        spacing: 1

        // The linter of Qt 6.4 cannot see the root id from inside a delegate with required
        // properties and reports "panel" as unqualified; it resolves at run time.
        // qmllint disable unqualified
        Repeater {
            id: actionList

            objectName: "actionList"
            model: shownActions.rows

            delegate: Rectangle {
                id: actionRow

                required property int index
                required property string title
                required property string symbol
                required property string keys
                required property bool destructive
                readonly property bool isSelected: index === panel.selection

                objectName: "action_" + title
                x: 6
                width: panel.width - 12
                height: 30
                radius: Look.controlRadius
                color: isSelected ? Look.accent : "transparent"

                Row {
                    anchors.fill: parent
                    anchors.leftMargin: Look.largeSpacing
                    anchors.rightMargin: Look.largeSpacing
                    spacing: Look.largeSpacing

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        horizontalAlignment: Text.AlignHCenter
                        textFormat: Text.PlainText
                        text: Look.glyph(actionRow.symbol)
                        font.family: Look.symbolFont
                        font.pixelSize: Look.symbolPixelSize(Look.bodySize)
                        color: actionRow.isSelected ? Look.white
                             : actionRow.destructive ? Look.red : Look.secondaryText
                    }

                    Text {
                        objectName: "title"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 18 - keyHint.width - 2 * parent.spacing
                        textFormat: Text.PlainText
                        text: Look.shownLine(actionRow.title)
                        font.pixelSize: Look.bodySize
                        color: actionRow.isSelected ? Look.white
                             : actionRow.destructive ? Look.red : Look.primaryText
                        elide: Text.ElideRight
                    }

                    KeyHint {
                        id: keyHint

                        anchors.verticalCenter: parent.verticalCenter
                        visible: actionRow.keys !== ""
                        keys: actionRow.keys
                    }
                }

                HoverHandler {
                    onHoveredChanged: if (hovered)
                        panel.selection = actionRow.index
                }

                TapHandler {
                    onTapped: panel.perform(actionRow.index)
                }
            }
        }
    }

    // qmllint enable unqualified
    Text {
        objectName: "noMatchingAction"
        visible: actionList.count === 0
        width: panel.width
        topPadding: Look.gutter
        bottomPadding: Look.gutter
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: panel.controller.texts.noMatchingAction
        font.pixelSize: Look.bodySize
        color: Look.secondaryText
    }
}

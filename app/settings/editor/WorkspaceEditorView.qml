import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Templates as T
import Tovik

// The Workspaces tab: every workspace in a list on the left with the add menu and the delete
// button under it, the selected workspace's form on the right.
Item {
    id: view

    required property var editor

    implicitWidth: 760
    implicitHeight: 520

    Component.onCompleted: view.editor.appear()

    Rectangle {
        id: sidebar
        width: 210
        height: view.height
        color: Look.deepBackground

        WorkspaceSidebarList {
            id: list
            objectName: "workspaceList"
            width: parent.width
            height: parent.height - bar.height - 1
            editor: view.editor
        }

        Rectangle {
            y: bar.y - 1
            width: parent.width
            height: 1
            color: Look.separator
        }

        Row {
            id: bar
            y: parent.height - height
            padding: Look.mediumSpacing
            spacing: Look.tinySpacing

            ToolButton {
                id: addButton
                objectName: "addButton"
                text: Look.glyph("plus")
                font.family: Look.symbolFont
                font.pixelSize: Look.symbolPixelSize(Look.prominentSize)
                onClicked: addMenu.popup(addButton, 0, -addMenu.implicitHeight)
                ToolTip.visible: hovered
                ToolTip.delay: Look.toolTipDelay
                ToolTip.text: "Add a workspace"
            }

            ToolButton {
                objectName: "deleteButton"
                text: Look.glyph("minus")
                font.family: Look.symbolFont
                font.pixelSize: Look.symbolPixelSize(Look.prominentSize)
                enabled: view.editor.canDelete
                onClicked: view.editor.askDeletionOfSelected()
                ToolTip.visible: hovered
                ToolTip.delay: Look.toolTipDelay
                ToolTip.text: "Delete the selected workspace"
            }
        }
    }

    Rectangle {
        x: sidebar.width
        width: 1
        height: view.height
        color: Look.separator
    }

    Item {
        id: detailPane
        objectName: "detailPane"
        x: sidebar.width + 1
        width: view.width - x
        height: view.height

        Loader {
            anchors.fill: parent
            active: view.editor.detail !== null
            sourceComponent: WorkspaceDetailView {
                detail: view.editor.detail // qmllint disable unqualified
            }
        }

        Text {
            objectName: "emptyDetail"
            anchors.centerIn: parent
            visible: view.editor.detail === null
            textFormat: Text.PlainText
            text: view.editor.emptyDetailText
            color: Look.secondaryText
            font.pixelSize: Look.bodySize
        }
    }

    Menu {
        id: addMenu
        objectName: "addMenu"
        background: MenuCard {}

        readonly property var entries: view.editor.addMenuItems

        // The item that opens the templates' submenu.
        delegate: EditorMenuItem {}
        readonly property bool hasSelection: entries.length > 4

        EditorMenuItem {
            objectName: "newFromFolder"
            text: addMenu.entries[0].title
            onTriggered: view.editor.newFromFolder()
            ToolTip.visible: hovered
            ToolTip.delay: Look.toolTipDelay
            ToolTip.text: addMenu.entries[0].help
        }

        Menu {
            id: templateMenu
            objectName: "templateMenu"
            title: addMenu.entries[1].title
            // A submenu is a popup of its own and takes nothing from the menu it opens from.
            background: MenuCard {}
            // A menu is as wide as its background, whatever its items hold: here as wide as the
            // longest template's title.
            width: {
                let widest = 0;
                for (let i = 0; i < templateMenu.count; ++i) {
                    const entry = templateMenu.itemAt(i);
                    if (entry)
                        widest = Math.max(widest, entry.implicitWidth);
                }
                return Math.max(200, widest + templateMenu.leftPadding + templateMenu.rightPadding);
            }

            Repeater {
                model: view.editor.templateItems

                // qmllint disable unqualified
                delegate: SymbolMenuItem {
                    required property var modelData
                    objectName: "template" + modelData.index
                    symbol: modelData.symbol
                    text: modelData.title
                    onTriggered: view.editor.newFromTemplate(modelData.index)
                }
                // qmllint enable unqualified
            }
        }

        EditorMenuItem {
            objectName: "blankWorkspace"
            text: addMenu.entries[2].title
            onTriggered: view.editor.addBlank()
        }

        EditorMenuItem {
            objectName: "importWorkspace"
            text: addMenu.entries[3].title
            onTriggered: view.editor.importFile()
        }

        MenuSeparator {
            visible: addMenu.hasSelection
            height: visible ? implicitHeight : 0
        }

        EditorMenuItem {
            objectName: "duplicateSelected"
            visible: addMenu.hasSelection
            height: visible ? implicitHeight : 0
            text: addMenu.hasSelection ? addMenu.entries[5].title : ""
            onTriggered: view.editor.duplicateSelected()
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteDialog"
        anchors.centerIn: parent
        width: 340
        modal: true
        visible: view.editor.asksDeletion
        title: view.editor.deletionTitle
        onClosed: if (view.editor.asksDeletion) view.editor.cancelDeletion()
        padding: 16
        topPadding: Look.mediumSpacing
        bottomPadding: 0

        background: Rectangle {
            color: Look.cardBackground
            border.color: Look.separator
            radius: Look.sheetRadius
        }

        T.Overlay.modal: Rectangle {
            color: Look.scrim
        }

        header: Text {
            objectName: "deleteTitle"
            leftPadding: 16
            rightPadding: 16
            topPadding: 16
            text: deleteDialog.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Look.primaryText
            font.pixelSize: Look.headlineSize
            font.weight: Font.DemiBold
        }

        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: Look.shownLine(view.editor.deletionMessage)
            color: Look.secondaryText
            font.pixelSize: Look.subheadlineSize
            wrapMode: Text.Wrap
        }

        footer: Item {
            implicitHeight: buttons.implicitHeight

            Row {
                id: buttons
                anchors.right: parent.right
                padding: 16
                spacing: Look.spacing

                Button {
                    objectName: "cancelDelete"
                    text: "Cancel"
                    onClicked: deleteDialog.close()
                }

                Button {
                    objectName: "confirmDelete"
                    text: "Delete"
                    palette.buttonText: Look.red
                    onClicked: {
                        view.editor.confirmDeletion()
                        deleteDialog.close()
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Tovik

// The launcher's rows: one per visible workspace, the selected one marked. A click selects and
// keeps typing in the search field, a double click opens, a right click shows the row's menu.
// The list scrolls just enough to show the selection when it moves.
ListView {
    id: list

    required property LauncherController controller
    // The key text on the selected row (the slim list's "↵"); null for none.
    property var hint: null
    // "OPEN" and "PROJECTS" above their rows (the full layout's list).
    property bool sectionHeaders: false
    // The project list of the open-workspace view uses the rows with buttons.
    property bool dockRows: false

    clip: true
    spacing: Look.rowSpacing
    topMargin: Look.listPadding
    bottomMargin: Look.listPadding
    leftMargin: Look.listPadding
    rightMargin: Look.listPadding
    boundsBehavior: Flickable.StopAtBounds
    // A keystroke can take a hundred rows away and bring others: the rows that leave are kept
    // for the ones that come, instead of being made anew.
    reuseItems: true
    model: controller.rows
    ScrollBar.vertical: ScrollBar {
        policy: list.contentHeight + list.topMargin + list.bottomMargin > list.height ? ScrollBar.AlwaysOn
                                                                                   : ScrollBar.AlwaysOff
    }

    readonly property int selection: controller.selectionIndex

    // The least movement that shows the selected row; an index outside the rows does nothing.
    onSelectionChanged: {
        if (selection >= 0 && selection < count)
            positionViewAtIndex(selection, ListView.Contain);
    }

    WorkspaceMenu {
        id: menu

        controller: list.controller
    }

    // The linter of Qt 6.4 cannot see the root id from inside a delegate with required properties
    // and reports "list" as unqualified; it resolves at run time.
    // qmllint disable unqualified
    delegate: Item {
        id: entry

        required property int index
        required property string workspaceId
        required property string name
        required property var symbol
        required property var color
        required property bool isOpen
        required property bool hasMissingPaths

        readonly property string header: list.sectionHeaders
                                         ? list.controller.sectionHeader(index, list.controller.openRowCount) : ""

        // The rows give "" for a workspace without a symbol or colour of its own.
        readonly property var storedSymbol: symbol === "" ? null : symbol
        readonly property var storedColor: color === "" ? null : color

        objectName: "row" + index
        width: list.width - list.leftMargin - list.rightMargin
        height: rowColumn.height

        // Under the row, so the buttons of a dock row keep their own clicks.
        MouseArea {
            anchors.bottom: parent.bottom
            width: entry.width
            height: Look.rowHeight
            acceptedButtons: Qt.LeftButton | Qt.RightButton // qmllint disable type property
            onClicked: mouse => {
                if (mouse.button === Qt.RightButton)
                    menu.openFor(entry.workspaceId, this, mouse.x, mouse.y);
                else
                    list.controller.selectRow(entry.index);
            }
            onDoubleClicked: mouse => {
                if (mouse.button === Qt.LeftButton)
                    list.controller.openRow(entry.index);
            }
        }

        Column {
            id: rowColumn

            width: entry.width
            spacing: 1

            Text {
                objectName: "header"
                visible: entry.header !== ""
                leftPadding: Look.spacing
                rightPadding: Look.spacing
                topPadding: Look.mediumSpacing
                bottomPadding: 3
                textFormat: Text.PlainText
                text: entry.header.toUpperCase()
                font.pixelSize: Look.subheadlineSize
                font.weight: Font.DemiBold
                color: Look.tertiaryText
            }

            // Only the kind of row this list shows is made: half the work for every row that
            // comes into view.
            Loader {
                width: entry.width
                sourceComponent: list.dockRows ? dockRow : workspaceRow
            }
        }

        Component {
            id: workspaceRow

            WorkspaceRow {
                width: entry.width
                workspaceId: entry.workspaceId
                name: entry.name
                symbol: entry.storedSymbol
                workspaceColor: entry.storedColor
                isOpen: entry.isOpen
                hasMissingPaths: entry.hasMissingPaths
                isSelected: entry.index === list.controller.selectionIndex
                hint: list.hint
            }
        }

        Component {
            id: dockRow

            DockRow {
                width: entry.width
                workspaceId: entry.workspaceId
                name: entry.name
                symbol: entry.storedSymbol
                workspaceColor: entry.storedColor
                isOpen: entry.isOpen
                isSelected: entry.index === list.controller.selectionIndex
                onOpen: list.controller.openRow(entry.index)
                onSwitchTo: list.controller.switchToWorkspace(entry.workspaceId)
            }
        }
    }
    // qmllint enable unqualified
}

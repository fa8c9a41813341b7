import QtQuick
import Tovik

// The whole content of the launcher panel: the screen the model's state asks for, the footer under
// it, and the banners over its bottom. It tells the panel how large it must be and keeps the
// keyboard in its search field.
FocusScope {
    id: view

    readonly property alias controller: launcher
    // The panel column's last measured height.
    readonly property real naturalHeight: panelColumn.implicitHeight
    property SearchRow activeSearch: null

    function focusSearch() {
        if (view.activeSearch)
            view.activeSearch.focusField();
    }

    objectName: "launcherView"
    implicitWidth: launcher.panelWidth
    implicitHeight: launcher.panelHeight(view.naturalHeight, launcher.minimumHeight, banners.implicitHeight)
    onImplicitWidthChanged: launcher.reportSize(implicitWidth, implicitHeight)
    onImplicitHeightChanged: launcher.reportSize(implicitWidth, implicitHeight)
    Component.onCompleted: {
        launcher.reportSize(implicitWidth, implicitHeight);
        focusSearch();
    }
    focus: true

    LauncherController {
        id: launcher

        onFocusSearch: view.focusSearch()
    }

    // Held at the top, so the content stays put while the panel is still being resized.
    Item {
        id: area

        width: view.implicitWidth
        height: view.implicitHeight

        Column {
            id: panelColumn

            width: parent.width

            Loader {
                id: screenLoader

                objectName: "screen"
                width: parent.width
                height: launcher.isWide ? Look.wideContentHeight : implicitHeight
                focus: true
                sourceComponent: [welcomeScreen, runningScreen, historyScreen, fullScreen, slimScreen,
                    openScreen][launcher.screen]
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Look.separator
            }

            LauncherFooter {
                objectName: "footer"
                width: parent.width
                height: Look.footerHeight
                controller: launcher
            }
        }

        Loader {
            id: banners

            objectName: "banners"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            source: launcher.bannerStack
        }
    }

    // The linter of Qt 6.4 cannot see this file's ids from inside its components and reports them
    // as unqualified; they resolve at run time.
    // qmllint disable unqualified
    Component {
        id: welcomeScreen

        Loader {
            source: launcher.welcomeView
        }
    }

    Component {
        id: runningScreen

        Loader {
            source: launcher.runningView
        }
    }

    Component {
        id: historyScreen

        Loader {
            source: launcher.historyView
        }
    }

    Component {
        id: slimScreen

        Column {
            objectName: "slimList"

            Item {
                width: parent.width
                height: Look.searchRowHeight

                SearchRow {
                    id: slimSearch

                    x: Look.gutter
                    width: (toggle.visible ? toggle.x - Look.spacing : parent.width - Look.gutter) - x
                    height: parent.height
                    controller: launcher
                    Component.onCompleted: {
                        view.activeSearch = slimSearch;
                        slimSearch.focusField();
                    }
                }

                PillButtonStyle {
                    id: toggle

                    objectName: "listToggle"
                    visible: launcher.showsListToggle
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    anchors.rightMargin: Look.gutter
                    small: true
                    focusPolicy: Qt.NoFocus // qmllint disable type property
                    help: launcher.listToggleHelp
                    onClicked: launcher.toggleAllWorkspaces()
                    contentItem: Row {
                        spacing: 5

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: launcher.listToggleTitle
                            font: toggle.font
                            color: Look.faded(Look.white, Look.pillLabelOpacity(toggle.hovered))
                        }

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: Look.glyph(launcher.listToggleSymbol)
                            font.family: Look.symbolFont
                            font.pixelSize: Look.symbolPixelSize(Look.captionSize)
                            color: Look.faded(Look.white, Look.pillLabelOpacity(toggle.hovered))
                        }
                    }
                }
            }

            Rectangle {
                visible: launcher.slimBody !== LauncherController.NothingBody
                width: parent.width
                height: 1
                color: Look.separator
            }

            Loader {
                width: parent.width
                active: launcher.slimBody === LauncherController.ActionPanelBody
                visible: active
                sourceComponent: actionPanel
            }

            EmptyStateView {
                objectName: "firstProject"
                visible: launcher.slimBody === LauncherController.FirstProjectBody
                width: parent.width
                height: visible ? implicitHeight : 0
                symbol: "square.stack.3d.up"
                title: launcher.texts.firstProjectTitle
                message: launcher.texts.firstProjectMessage

                FirstProjectActions {
                    controller: launcher
                }
            }

            WorkspaceList {
                objectName: "slimRows"
                visible: launcher.slimBody === LauncherController.ListBody && launcher.visibleCount > 0
                width: parent.width
                height: visible ? launcher.slimListHeight(launcher.visibleCount) : 0
                controller: launcher
                hint: "↵"
            }

            Text {
                objectName: "noMatches"
                visible: launcher.slimBody === LauncherController.ListBody && launcher.visibleCount === 0
                width: parent.width
                topPadding: 24
                bottomPadding: 24
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: launcher.texts.noMatches
                font.pixelSize: Look.bodySize
                color: Look.secondaryText
            }

            AccessibilityHint {
                width: parent.width
                controller: launcher
            }
        }
    }

    Component {
        id: fullScreen

        Item {
            objectName: "fullLayout"

            Rectangle {
                width: Look.listColumnWidth
                height: parent.height
                color: Look.deepBackground
            }

            Row {
                anchors.fill: parent

                Column {
                    width: Look.listColumnWidth
                    height: parent.height

                    Item {
                        width: parent.width
                        height: Look.searchRowHeight

                        SearchRow {
                            id: fullSearch

                            x: Look.gutter
                            width: parent.width - 2 * Look.gutter
                            height: parent.height
                            controller: launcher
                            Component.onCompleted: {
                                view.activeSearch = fullSearch;
                                fullSearch.focusField();
                            }
                        }
                    }

                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Look.separator
                    }

                    WorkspaceList {
                        objectName: "fullRows"
                        width: parent.width
                        height: parent.height - Look.searchRowHeight - 1
                        controller: launcher
                        sectionHeaders: true
                    }
                }

                Rectangle {
                    width: 1
                    height: parent.height
                    color: Look.separator
                }

                Loader {
                    width: parent.width - 251
                    height: parent.height
                    sourceComponent: launcher.showsActions && launcher.selected ? actionPanel
                                   : launcher.visibleCount > 0 ? summary : noMatches
                }
            }
        }
    }

    Component {
        id: openScreen

        Column {
            objectName: "openWorkspaces"

            OpenTabsController {
                id: openTabs
            }

            Rectangle {
                width: parent.width
                height: Look.searchRowHeight
                color: Look.deepBackground

                OpenWorkspaceHeader {
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    tabs: openTabs
                    controller: launcher
                }

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    anchors.rightMargin: Look.spacing
                    width: 190
                    height: Look.controlHeight
                    radius: Look.controlRadius
                    color: Look.subtleFill

                    SearchRow {
                        id: compactSearch

                        x: 8
                        width: parent.width - 16
                        height: parent.height
                        compact: true
                        controller: launcher
                        Component.onCompleted: {
                            view.activeSearch = compactSearch;
                            compactSearch.focusField();
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Look.separator
            }

            Item {
                width: parent.width
                height: Look.wideContentHeight - Look.searchRowHeight - 1 - hint.height

                Loader {
                    anchors.fill: parent
                    sourceComponent: launcher.showsActions && launcher.selected ? actionPanel : openDetail
                }

                ProjectOverlay {
                    anchors.fill: parent
                    tabs: openTabs
                    list: launcher
                }
            }

            AccessibilityHint {
                id: hint

                width: parent.width
                controller: launcher
            }

            Component {
                id: openDetail

                LauncherDetailView {
                    workspaceId: openTabs.activeId
                    showsSteps: launcher.usesFullLayout
                    onEditRequested: launcher.openEditor(workspaceId)
                }
            }
        }
    }

    Component {
        id: actionPanel

        ActionPanel {
            objectName: "actionPanel"
            controller: launcher
        }
    }

    Component {
        id: summary

        LauncherDetailView {
            workspaceId: launcher.selected ? launcher.selected.workspaceId : ""
            showsSteps: launcher.usesFullLayout
            onEditRequested: launcher.openEditor(workspaceId)
        }
    }

    Component {
        id: noMatches

        EmptyStateView {
            objectName: "noMatchesPane"
            symbol: "magnifyingglass"
            title: launcher.texts.noMatches
            message: launcher.noMatchesMessage
        }
    }
    // qmllint enable unqualified
}

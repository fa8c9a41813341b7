import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The Settings window's content: the tab bar and the chosen tab, which the model's settingsTab
// names. The window takes the size of the chosen tab. A tab's content is made when it comes on
// screen and dropped when it leaves, so each showing starts fresh.
Pane {
    id: view

    required property var settings
    // False while the window is hidden: the content goes, as it does on a tab change.
    property bool shown: true
    // Taller content scrolls inside this height; zero means no limit.
    property real maximumContentHeight: 0

    padding: 0
    implicitWidth: Math.max(tabBar.implicitWidth, content.implicitWidth)
    implicitHeight: tabBar.implicitHeight + 1 + (maximumContentHeight > 0
                    ? Math.min(content.implicitHeight, maximumContentHeight) : content.implicitHeight)

    palette.window: Look.panelBackground
    palette.windowText: Look.primaryText
    palette.base: Look.deepBackground
    palette.alternateBase: Look.cardBackground
    palette.text: Look.primaryText
    palette.button: Qt.lighter(Look.cardBackground, 1.35)
    palette.buttonText: Look.primaryText
    palette.brightText: Look.white
    palette.highlight: Look.accent
    palette.highlightedText: Look.white
    palette.light: Qt.lighter(Look.cardBackground, 1.8)
    palette.midlight: Qt.lighter(Look.cardBackground, 1.5)
    palette.mid: Look.cardBackground
    palette.dark: Look.deepBackground
    palette.shadow: Look.black
    palette.link: Look.accent
    palette.placeholderText: Look.tertiaryText
    palette.toolTipBase: Look.cardBackground
    palette.toolTipText: Look.primaryText

    background: Rectangle {
        color: Look.panelBackground
    }

    SettingsTabBar {
        id: tabBar
        objectName: "tabBar"
        width: view.width
        current: view.settings.tab
        onChosen: tab => view.settings.tab = tab
    }

    Rectangle {
        y: tabBar.height
        width: view.width
        height: 1
        color: Look.separator
    }

    Flickable {
        id: flick
        y: tabBar.height + 1
        width: view.width
        height: view.height - y
        contentWidth: width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // Shown for as long as the tab is taller than the window, so that a form cut off at the
        // bottom edge tells the person there is more.
        ScrollBar.vertical: ScrollBar {
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Loader {
            id: content
            objectName: "tabContent"
            width: flick.width
            active: view.shown
            sourceComponent: view.settings.tab === "general" ? generalTab
                           : view.settings.tab === "about" ? aboutTab : workspacesTab
        }
    }

    // The linter of Qt 6.4 reports the root id as unqualified inside these components; it
    // resolves at run time.
    Component {
        id: workspacesTab

        WorkspaceEditorView {
            editor: view.settings.workspaces // qmllint disable unqualified
        }
    }

    Component {
        id: generalTab

        GeneralSettingsView {
            settings: view.settings // qmllint disable unqualified
        }
    }

    Component {
        id: aboutTab

        AboutView {
            about: view.settings.about // qmllint disable unqualified
        }
    }
}

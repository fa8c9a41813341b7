import QtQuick
import QtQuick.Window
import Tovik

// The one Settings window. It takes the size of its chosen tab, which the application sets from
// the content's size before each showing and on each change of tab.
Window {
    id: window

    required property var settings
    // Set before each showing, so that the tab's content is made and measured before the window
    // maps; the content goes when the window is hidden, so each showing starts fresh.
    property bool presented: false

    title: view.settings.tab === "general" ? "General"
         : view.settings.tab === "about" ? "About" : "Workspaces"
    color: Look.panelBackground
    onVisibleChanged: if (!visible) window.presented = false

    SettingsView {
        id: view
        objectName: "settingsView"
        anchors.fill: parent
        settings: window.settings
        shown: window.presented
        maximumContentHeight: Math.max(300, Screen.desktopAvailableHeight - 160)
    }
}

import QtQuick
import QtQuick.Window
import Tovik

// The one Settings window, as large as its chosen tab.
Window {
    id: window

    required property var settings

    title: view.settings.tab === "general" ? "General"
         : view.settings.tab === "about" ? "About" : "Workspaces"
    color: Look.panelBackground
    width: view.implicitWidth
    height: view.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    SettingsView {
        id: view
        anchors.fill: parent
        settings: window.settings
        shown: window.visible
        maximumContentHeight: Math.max(300, Screen.desktopAvailableHeight - 160)
    }
}

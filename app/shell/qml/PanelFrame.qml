import QtQuick

// The launcher panel's frame: the dark panel colour behind the launcher view, with rounded
// corners and a faint border where a compositing manager can show the corners transparent. A
// press on the background, where no control of the view takes it, moves the panel.
Item {
    id: frame

    property bool rounded: false
    // The look's colours and corners, from the window that makes the frame.
    property color background
    property color outline
    property int cornerRadius
    property url contentSource

    // A press on the background: the window moves the panel.
    signal moveRequested()

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    MouseArea {
        objectName: "panelBackground"
        anchors.fill: parent
        onPressed: frame.moveRequested()
    }

    Rectangle {
        anchors.fill: parent
        color: frame.background
        radius: frame.rounded ? frame.cornerRadius : 0
        clip: true

        Loader {
            id: loader
            anchors.fill: parent
            source: frame.contentSource
            focus: true
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: frame.rounded ? frame.cornerRadius : 0
        border.width: 1
        border.color: frame.outline
    }
}

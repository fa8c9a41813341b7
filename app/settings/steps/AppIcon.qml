import QtQuick
import QtQuick.Controls.impl

// An application's icon at 16 points: a name in the desktop's icon theme, or an image file.
Item {
    id: appIcon

    property string iconName: ""
    property url iconSource
    readonly property bool ready: themed.status === Image.Ready || file.status === Image.Ready

    width: 16
    height: 16

    // Separate images: an icon image given a source forgets its theme name. Neither is cached,
    // so an application installed or removed shows as it is now.
    IconImage {
        id: themed
        anchors.fill: parent
        name: appIcon.iconName
        cache: false
    }

    Image {
        id: file
        anchors.fill: parent
        source: appIcon.iconSource
        fillMode: Image.PreserveAspectFit
        smooth: true
        cache: false
    }
}

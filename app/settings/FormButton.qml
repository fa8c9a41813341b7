import QtQuick
import QtQuick.Controls.Fusion

// The form's push button: the dark palette's Fusion button with room around its title.
Button {
    leftPadding: 12
    rightPadding: 12
    topPadding: 5
    bottomPadding: 5
    font.pixelSize: 13
}

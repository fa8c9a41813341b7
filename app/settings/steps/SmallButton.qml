import QtQuick
import QtQuick.Controls.Fusion

// A push button in the small control size, for the fields of a step row.
Button {
    height: 22
    leftPadding: 8
    rightPadding: 8
    topPadding: 2
    bottomPadding: 2
    font.pixelSize: 11
}

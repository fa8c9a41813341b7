import QtQuick
import QtQuick.Templates as T
import Tovik

// The form's on/off switch: an accent track with the knob on the right when on, a faint track
// when off, so both states read at a glance on the dark form.
T.Switch {
    id: control

    implicitWidth: 36
    implicitHeight: 20
    padding: 0

    indicator: Rectangle {
        objectName: "track"
        width: control.width
        height: control.height
        radius: height / 2
        color: control.checked ? Look.accent : Look.faded(Look.white, control.hovered ? 0.22 : 0.16)
        opacity: control.enabled ? 1 : 0.5

        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            y: 2
            width: parent.height - 4
            height: width
            radius: width / 2
            color: Look.white

            Behavior on x {
                NumberAnimation {
                    duration: 120
                }
            }
        }
    }
}

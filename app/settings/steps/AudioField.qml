import QtQuick
import Tovik

// The output, input and sample rate a step switches to; each may be left as it is. The devices
// are read when the field comes on screen.
Column {
    id: audio

    required property var field
    required property var texts

    width: parent ? parent.width : 300
    spacing: Look.mediumSpacing

    StepPicker {
        objectName: "outputPicker"
        label: audio.texts.output
        items: audio.field.outputItems
        currentIndex: audio.field.outputIndex
        onChosen: index => audio.field.chooseOutput(index)
    }

    StepPicker {
        objectName: "inputPicker"
        label: audio.texts.input
        items: audio.field.inputItems
        currentIndex: audio.field.inputIndex
        onChosen: index => audio.field.chooseInput(index)
    }

    StepPicker {
        objectName: "ratePicker"
        label: audio.texts.sampleRate
        items: audio.field.rateItems
        currentIndex: audio.field.rateIndex
        onChosen: index => audio.field.chooseRate(index)
        Component.onCompleted: audio.field.loadDevices()
    }
}

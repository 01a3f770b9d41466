import QtQuick
import Velmora.Window
import QtQuick.Controls

// A running job: its step, its progress and a cancel button.
Rectangle {
    id: card
    property string text: ""
    property real value: -1        // below 0: no value, a spinner instead
    property real barWidth: 6
    signal cancel()

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48
    radius: 16
    color: Qt.rgba(1, 1, 1, 0.94)
    border.color: Theme.primaryAt(0.08)

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 12

        Rectangle {
            objectName: "progressTrack"
            visible: card.value >= 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220
            height: 6
            radius: 3
            color: Theme.primaryAt(0.1)
            Rectangle {
                objectName: "progressBar"
                width: card.barWidth
                height: parent.height
                radius: 3
                color: Theme.accent
                Behavior on width { NumberAnimation { duration: 200 } }
            }
        }
        BusyIndicator {
            visible: card.value < 0
            running: visible
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Text {
            objectName: "progressText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.text
            font: Theme.body
            color: Theme.primary
        }
        Button {
            objectName: "cancelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "취소"
            font: Theme.body
            onClicked: card.cancel()
        }
    }
    Shortcut {
        sequence: "Escape"
        enabled: card.visible
        onActivated: card.cancel()
    }
}

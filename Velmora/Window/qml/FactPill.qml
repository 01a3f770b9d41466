import QtQuick
import Velmora.Window
import QtQuick.Controls

// A short fact on a faint capsule.
Rectangle {
    id: pill
    property alias text: label.text
    property string help: ""

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: Theme.primaryAt(0.06)

    Text {
        id: label
        anchors.centerIn: parent
        font: Theme.figure
        color: Theme.secondary
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && pill.help !== ""
    ToolTip.text: pill.help
    ToolTip.delay: 500
}

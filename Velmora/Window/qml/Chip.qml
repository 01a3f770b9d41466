import QtQuick
import Velmora.Window
import QtQuick.Controls

// One choice of the purpose picker: a capsule, accent-filled when selected.
AbstractButton {
    id: chip
    property bool selected: false
    property string help: ""
    property string shortcut: ""

    hoverEnabled: true
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    implicitWidth: Math.max(34, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    contentItem: Text {
        text: chip.text
        font.family: Theme.family
        font.pixelSize: 13
        font.weight: chip.selected ? Font.DemiBold : Font.Normal
        color: chip.selected ? "white" : Theme.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: chip.selected ? Theme.accent : Theme.primaryAt(chip.hovered ? 0.12 : 0.06)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    ToolTip.visible: hovered && help !== ""
    ToolTip.text: help
    ToolTip.delay: 600

    Shortcut {
        sequence: chip.shortcut
        enabled: chip.shortcut !== ""
        context: Qt.ApplicationShortcut
        onActivated: chip.clicked()
    }
}

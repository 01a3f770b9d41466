import QtQuick
import Velmora.Window
import QtQuick.Controls
import QtQuick.Layouts

// One block in the list: its symbol, its summary and a delete button. A
// click selects it; with Ctrl it joins or leaves the selection.
Rectangle {
    id: row
    property var info: ({})
    signal clicked(bool extend)
    signal deleteRequested()

    implicitHeight: content.implicitHeight + 12
    radius: 6
    color: info.selected ? Theme.accentAt(0.14) : "transparent"

    // Coming in just after it was added: a short fade and growth.
    function appear() { appearing.restart() }
    ParallelAnimation {
        id: appearing
        NumberAnimation { target: row; property: "opacity"; from: 0; to: 1; duration: Theme.quick; easing.type: Easing.OutQuad }
        NumberAnimation { target: row; property: "scale"; from: 0.9; to: 1; duration: Theme.quick; easing.type: Easing.OutQuad }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: (mouse) => row.clicked((mouse.modifiers & Qt.ControlModifier) !== 0)
    }
    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 6
        Text {
            Layout.preferredWidth: 18
            horizontalAlignment: Text.AlignHCenter
            text: info.multiline ? "≡" : "T"
            font: Theme.title
            color: info.selected ? Theme.accent : Theme.secondary
        }
        Text {
            objectName: "blockSummary"
            Layout.fillWidth: true
            text: info.summary ?? ""
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.body
            color: Theme.primary
        }
        ToolButton {
            objectName: "deleteBlock"
            text: "×"
            flat: true
            font: Theme.body
            onClicked: row.deleteRequested()
            ToolTip.visible: hovered
            ToolTip.text: "이 묶음 지우기"
            ToolTip.delay: 600
        }
    }
}

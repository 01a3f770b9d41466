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

    // Just after it was added.
    function appear() { comeIn.restart() }
    ComeIn { id: comeIn; target: row }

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
        SymbolIcon {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            symbol: info.multiline ? "square.stack.3d.up" : "textformat"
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
            flat: true
            contentItem: SymbolIcon { symbol: "trash"; color: Theme.secondary }
            // Only a symbol shows: the help names the button for assistive tools.
            Accessible.name: ToolTip.text
            onClicked: row.deleteRequested()
            ToolTip.visible: hovered
            ToolTip.text: "이 묶음 지우기"
            ToolTip.delay: 600
        }
    }
}

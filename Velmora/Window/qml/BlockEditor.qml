import QtQuick
import Velmora.Window
import QtQuick.Controls
import QtQuick.Layouts

// The primary block: its alignment, size, line spacing and lines, and the
// style of its selected line.
ColumnLayout {
    id: editor
    property var editing

    spacing: 8

    Text { text: "묶음 정렬"; font: Theme.label; color: Theme.secondary }
    SegmentedChoice {
        objectName: "blockAlignment"
        options: editor.editing.alignTitles
        current: editor.editing.alignmentIndex
        onPicked: (index) => editor.editing.alignmentIndex = index
    }

    Text {
        objectName: "blockSizeLabel"
        text: editor.editing.blockSizeLabel
        font: Theme.label
        color: Theme.secondary
    }
    Slider {
        objectName: "blockScale"
        Layout.fillWidth: true
        from: 0.03
        to: 0.25
        value: editor.editing.scale
        onMoved: editor.editing.scale = value
    }

    Text { text: "줄 간격"; font: Theme.label; color: Theme.secondary }
    Slider {
        objectName: "blockGap"
        Layout.fillWidth: true
        from: 0
        to: 0.8
        value: editor.editing.gap
        onMoved: editor.editing.gap = value
    }

    Button {
        objectName: "paperCenterButton"
        text: "⊙ 용지 가운데로"
        font: Theme.label
        // paperCenter
        onClicked: if (editor.editing.hasPlan) editor.editing.align(4)
    }

    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }
    Text { text: "줄 · 역할에 따라 크기가 자동으로 정해져요"; font: Theme.label; color: Theme.secondary }
    Repeater {
        model: editor.editing.itemIds
        delegate: ItemRow {
            id: itemRow
            required property int index
            Layout.fillWidth: true
            objectName: "itemRow-" + index
            info: editor.editing.items[index] ?? ({})
            roleTitles: editor.editing.roleTitles
            onPicked: editor.editing.selectedItemId = info.id
            onTextEdited: (text) => editor.editing.setItemText(info.id, text)
            onRolePicked: (role) => editor.editing.setItemRole(info.id, role)
            onDeleteRequested: editor.editing.deleteItem(info.id)
            Connections {
                target: editor.editing
                function onAdded(addedId) { if (addedId === itemRow.info.id) itemRow.appear() }
            }
        }
    }

    ToolButton {
        id: addLine
        objectName: "addLineButton"
        text: "줄 추가"
        flat: true
        font: Theme.label
        contentItem: SymbolLabel {
            symbol: "plus"
            text: addLine.text
            font: addLine.font
        }
        onClicked: addLineMenu.open()
        Menu {
            id: addLineMenu
            objectName: "addLineMenu"
            y: addLine.height
            Repeater {
                model: editor.editing.roleTitles
                delegate: MenuItem {
                    required property int index
                    required property string modelData
                    objectName: "addLine-" + index
                    text: modelData
                    onTriggered: editor.editing.addItem(index)
                }
            }
        }
    }

    ItemStyleEditor {
        objectName: "itemStyleEditor"
        Layout.fillWidth: true
        visible: editor.editing.hasItemEditor
        editing: editor.editing
    }
}

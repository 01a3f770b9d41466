import QtQuick
import Velmora.Window
import QtQuick.Controls
import QtQuick.Layouts

// One line of the primary block: its role menu, its words (one to three
// lines high) and a delete button. The field keeps its focus and any input
// method composition while the model takes each committed change.
Rectangle {
    id: row
    property var info: ({})
    property var roleTitles: []
    signal picked()
    signal textEdited(string text)
    signal rolePicked(int role)
    signal deleteRequested()

    implicitHeight: content.implicitHeight + 8
    radius: 6
    color: "white"
    border.color: info.selected ? Theme.accent : Theme.primaryAt(0.08)
    border.width: info.selected ? 1.5 : 0.5

    // Just after it was added.
    function appear() { comeIn.restart() }
    ComeIn { id: comeIn; target: row }

    TapHandler { onTapped: row.picked() }
    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 4
        spacing: 4
        ToolButton {
            id: roleButton
            objectName: "roleButton"
            text: (row.info.roleTitle ?? "") + " ▾"
            flat: true
            font: Theme.label
            onClicked: {
                row.picked()
                roleMenu.open()
            }
            ToolTip.visible: hovered
            ToolTip.text: "역할을 바꾸면 크기·글꼴이 역할에 맞게 바뀌어요"
            ToolTip.delay: 600
            Menu {
                id: roleMenu
                objectName: "roleMenu"
                y: roleButton.height
                Repeater {
                    model: row.roleTitles
                    delegate: MenuItem {
                        required property int index
                        required property string modelData
                        objectName: "role-" + index
                        text: modelData
                        onTriggered: row.rolePicked(index)
                    }
                }
            }
        }
        // One to three lines high; a longer text scrolls inside, so the line
        // being typed stays in view.
        ScrollView {
            objectName: "itemTextView"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(field.implicitHeight,
                                             3 * (field.font.pixelSize * 1.4) + field.topPadding + field.bottomPadding)
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            TextArea {
                id: field
                objectName: "itemText"
                placeholderText: "문구"
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font: Theme.body
                text: row.info.text ?? ""
                background: Rectangle {
                    radius: 4
                    color: "white"
                    border.color: field.activeFocus ? Theme.accent : Theme.divider
                }
                onActiveFocusChanged: if (activeFocus) row.picked()
                // Only the user's edits go back: the binding's own updates carry
                // the model's text and change nothing.
                onTextChanged: if (text !== (row.info.text ?? "")) row.textEdited(text)
            }
        }
        ToolButton {
            objectName: "deleteItem"
            flat: true
            contentItem: SymbolIcon { symbol: "minus.circle"; color: Theme.secondary }
            // Only a symbol shows: the help names the button for assistive tools.
            Accessible.name: ToolTip.text
            onClicked: row.deleteRequested()
            ToolTip.visible: hovered
            ToolTip.text: "이 줄 지우기"
            ToolTip.delay: 600
        }
    }
}

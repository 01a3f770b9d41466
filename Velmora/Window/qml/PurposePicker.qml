import QtQuick
import Velmora.Window
import QtQuick.Controls

// The nine purposes in three titled groups; Ctrl+1…9 in this order.
Row {
    id: picker
    spacing: 24

    function chipsOf(group) {
        const list = []
        app.purposeChips.forEach(function (chip, i) {
            if (chip.group === group)
                list.push({ title: chip.title, help: chip.help, shortcut: chip.shortcut, number: i })
        })
        return list
    }

    Repeater {
        model: [
            { group: "print", title: "인쇄물" },
            { group: "image", title: "이미지" },
            { group: "logo", title: "로고" }
        ]
        delegate: Column {
            id: groupColumn
            required property var modelData
            spacing: 6
            Row {
                spacing: 6
                Text {
                    text: groupColumn.modelData.title
                    font: Theme.label
                    color: Theme.secondary
                }
                Rectangle {
                    objectName: groupColumn.modelData.group === "logo" ? "recommendedBadge" : ""
                    visible: groupColumn.modelData.group === "logo" && app.vectorRecommended
                    width: badge.implicitWidth + 10
                    height: badge.implicitHeight + 2
                    radius: height / 2
                    color: Theme.accentAt(0.14)
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: "추천"
                        font.family: Theme.family
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: Theme.accent
                    }
                }
            }
            Row {
                spacing: 6
                Repeater {
                    model: picker.chipsOf(groupColumn.modelData.group)
                    delegate: Chip {
                        required property var modelData
                        objectName: "chip-" + modelData.number
                        text: modelData.title
                        help: modelData.help
                        shortcut: modelData.shortcut
                        selected: app.purposeIndex === modelData.number
                        onClicked: app.purposeIndex = modelData.number
                    }
                }
            }
        }
    }
}

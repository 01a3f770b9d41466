import QtQuick
import Velmora.Window
import QtQuick.Controls
import QtQuick.Layouts

// One component's full licence text.
Window {
    id: sheet
    objectName: "licenseSheet"
    property var item: ({})
    property string licenceText: ""

    width: 560
    height: 480
    minimumWidth: 560
    maximumWidth: 560
    minimumHeight: 480
    maximumHeight: 480
    modality: Qt.WindowModal
    title: item.name || ""
    color: "white"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.margins: 16
            ColumnLayout {
                spacing: 2
                Text { text: sheet.item.name || ""; font: Theme.title; color: Theme.primary }
                Text { text: sheet.item.license || ""; font: Theme.label; color: Theme.secondary }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "closeButton"
                text: "닫기"
                font: Theme.body
                onClicked: sheet.close()
            }
        }
        Text {
            visible: (sheet.item.sourceOffer || "") !== ""
            text: sheet.item.sourceOffer || ""
            font: Theme.label
            color: Theme.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            TextArea {
                objectName: "licenceText"
                text: sheet.licenceText
                font: Theme.mono
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                padding: 16
            }
        }
    }
    Shortcut {
        sequence: "Escape"
        onActivated: sheet.close()
    }
}

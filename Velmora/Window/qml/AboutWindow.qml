import QtQuick
import Velmora.Window
import QtQuick.Controls
import QtQuick.Layouts

// Who made Velmora and what it is built from.
Window {
    id: about
    objectName: "about"
    title: "Velmora 정보"
    width: 440
    height: content.implicitHeight + 48
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Theme.background

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 8

        BrandSymbol {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 84
            Layout.preferredHeight: 50
        }
        Text { Layout.alignment: Qt.AlignHCenter; text: "Velmora"; font: Theme.hero; color: Theme.primary }
        Text { Layout.alignment: Qt.AlignHCenter; text: "AI 이미지를 인쇄용 파일로"; font: Theme.body; color: Theme.primary }
        Text {
            objectName: "versionText"
            Layout.alignment: Qt.AlignHCenter
            text: about.version
            font: Theme.figure
            color: Theme.secondary
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "만든 곳 · 누리솔 (누리솔 광고기획)"
            font: Theme.label
            color: Theme.secondary
        }
        Text {
            Layout.topMargin: 8
            text: "포함된 오픈소스"
            font: Theme.label
            color: Theme.secondary
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: list.implicitHeight
            radius: 10
            color: Theme.primaryAt(0.04)
            Column {
                id: list
                width: parent.width
                Repeater {
                    id: rows
                    objectName: "aboutRows"
                    model: about.items
                    delegate: Column {
                        id: entry
                        required property int index
                        required property var modelData
                        width: list.width
                        AbstractButton {
                            objectName: "aboutRow-" + entry.index
                            width: parent.width
                            height: 40
                            leftPadding: 12
                            rightPadding: 12
                            onClicked: about.openLicence(entry.index)
                            contentItem: RowLayout {
                                spacing: 8
                                ColumnLayout {
                                    spacing: 1
                                    Layout.fillWidth: true
                                    Text {
                                        text: entry.modelData.name
                                        font: Theme.body
                                        color: Theme.primary
                                        elide: Text.ElideRight
                                        Layout.fillWidth: true
                                    }
                                    Text {
                                        text: entry.modelData.role
                                        font: Theme.caption
                                        color: Theme.secondary
                                        elide: Text.ElideRight
                                        Layout.fillWidth: true
                                    }
                                }
                                FactPill { text: entry.modelData.license }
                                SymbolIcon {
                                    symbol: "chevron.right"
                                    width: 14
                                    height: 14
                                    color: Theme.tertiary
                                }
                            }
                        }
                        Rectangle {
                            objectName: "aboutDivider"
                            visible: entry.index < rows.count - 1
                            x: 12
                            width: parent.width - 12
                            height: 1
                            color: Theme.divider
                        }
                    }
                }
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: "누끼는 이 컴퓨터 안에서 만들어요. 모든 처리는 이 컴퓨터 안에서 이루어지며 이미지는 외부로 전송되지 않아요."
            font: Theme.label
            color: Theme.secondary
            wrapMode: Text.Wrap
        }
    }

    readonly property var items: aboutInfo.items
    readonly property string version: aboutInfo.version

    function openLicence(index) {
        sheet.item = items[index]
        sheet.licenceText = aboutInfo.licenceText(index)
        sheet.show()
    }

    LicenseSheet {
        id: sheet
        transientParent: about
    }
}

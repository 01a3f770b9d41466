import QtQuick
import Velmora.Window
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

// The main window: the canvas of the current phase over the purpose picker,
// the options and the run row.
ApplicationWindow {
    id: window
    objectName: "main"
    title: app.windowTitle
    width: 960
    height: 720
    minimumWidth: 820
    minimumHeight: 620
    visible: true
    color: Theme.background
    font: Theme.body

    property bool dropTargeted: false

    menuBar: MenuBar {
        font: Theme.body
        Menu {
            title: "파일"
            Action {
                objectName: "openAction"
                text: "열기…"
                shortcut: StandardKey.Open
                onTriggered: app.chooseFile()
            }
        }
        Menu {
            title: "편집"
            Action {
                objectName: "undoAction"
                text: edit.undoTitle
                shortcut: "Ctrl+Z"
                enabled: edit.canUndo
                onTriggered: edit.undo()
            }
            Action {
                objectName: "redoAction"
                text: edit.redoTitle
                shortcut: "Ctrl+Shift+Z"
                enabled: edit.canRedo
                onTriggered: edit.redo()
            }
        }
        Menu {
            title: "도움말"
            Action {
                objectName: "aboutAction"
                text: "Velmora 정보"
                onTriggered: shell.showAbout()
            }
        }
    }

    header: ToolBar {
        visible: app.hasSource
        height: visible ? implicitHeight : 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            Label {
                text: app.subtitle
                font: Theme.label
                color: Theme.secondary
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                id: openAnother
                objectName: "openAnotherButton"
                text: "다른 이미지 열기"
                font: Theme.body
                contentItem: SymbolLabel {
                    symbol: "photo.badge.plus"
                    text: openAnother.text
                    font: openAnother.font
                    enabled: openAnother.enabled
                }
                enabled: app.phase !== "running"
                onClicked: app.chooseFile()
                ToolTip.visible: hovered
                ToolTip.text: "다른 이미지 열기 (Ctrl+O)"
                ToolTip.delay: 600
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The canvas, and the text panel beside it.
        RowLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: 0

        Item {
            id: canvas
            objectName: "canvas"
            Layout.fillWidth: true
            Layout.fillHeight: true

            DropZone {
                objectName: "dropZone"
                anchors.fill: parent
                visible: app.phase === "empty"
                highlighted: window.dropTargeted
                onChoose: app.chooseFile()
            }

            ColumnLayout {
                id: preview
                anchors.fill: parent
                anchors.bottomMargin: 8
                visible: app.phase === "ready" || app.phase === "failed" || app.phase === "running"
                spacing: 6
                opacity: app.phase === "running" ? 0.45 : 1
                Behavior on opacity { NumberAnimation { duration: Theme.page; easing.type: Easing.InOutQuad } }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    PaperPreview {
                        anchors.fill: parent
                        anchors.topMargin: 8
                        visible: app.hasPlan
                        image: app.phase === "running" ? app.workingImage : app.displayImage
                        mask: app.displayMask
                        paperWidthMM: app.paperWidthMM
                        paperHeightMM: app.paperHeightMM
                        bleed: app.planBleed
                        fill: app.fill
                        transparent: app.removeBackground
                        focusPoint: app.focus
                        presetId: app.presetId
                        enabled: app.phase !== "running"
                        onFocusDragged: (focus) => app.focus = focus
                    }
                    PictureItem {
                        objectName: "workingPicture"
                        anchors.fill: parent
                        anchors.margins: 24
                        visible: !app.hasPlan
                        image: app.workingImage
                        checkerboard: app.workingHasAlpha
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 4
                        radius: 12
                        color: "transparent"
                        border.color: Theme.accent
                        border.width: 2
                        visible: window.dropTargeted
                    }
                }
                ProofBar {
                    Layout.alignment: Qt.AlignHCenter
                    visible: app.hasPlan
                }
                StatusLine {
                    Layout.alignment: Qt.AlignHCenter
                    text: app.statusText
                    level: app.statusLevel
                }
            }

            ProgressCard {
                id: progress
                objectName: "progressCard"
                anchors.centerIn: parent
                visible: app.phase === "running"
                text: app.progressText
                value: app.progressValue
                barWidth: app.progressBarWidth
                onCancel: app.cancel()
                scale: visible ? 1 : 0.96
                Behavior on scale { NumberAnimation { duration: Theme.page; easing.type: Easing.InOutQuad } }
            }

            RowLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 16
                visible: app.phase === "done"
                opacity: visible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: Theme.page; easing.type: Easing.InOutQuad } }
                ResultView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
                ResultCard {
                    objectName: "resultCard"
                    Layout.preferredWidth: 300
                    Layout.fillHeight: true
                }
            }
        }

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.divider
            visible: textPanel.visible
        }
        TextPanel {
            id: textPanel
            objectName: "textPanel"
            Layout.fillHeight: true
            Layout.preferredWidth: 290
            visible: app.showTextPanel && app.hasPlan && (app.phase === "ready" || app.phase === "failed")
        }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.divider
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12
            PurposePicker {}
            OptionsRow { Layout.fillWidth: true }
            RunRow { Layout.fillWidth: true }
        }
    }

    // Drops anywhere on the window: the first file only.
    DropArea {
        objectName: "dropArea"
        anchors.fill: parent
        onEntered: (drag) => {
            window.dropTargeted = drag.hasUrls
            drag.accepted = drag.hasUrls
        }
        onExited: window.dropTargeted = false
        onDropped: (drop) => {
            window.dropTargeted = false
            if (drop.hasUrls && app.openDropped(drop.urls))
                drop.accept(Qt.CopyAction)
            else
                drop.accepted = false
        }
    }

    // Undo and redo of the text blocks' deletions; Ctrl+Y redoes too.
    EditCommands {
        id: edit
        targetWindow: window
    }
    Shortcut {
        sequence: "Ctrl+Y"
        enabled: edit.canRedo
        onActivated: edit.redo()
    }

    // Return is the default action of the phase: run, or finish a result.
    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: {
            if (app.phase === "done")
                app.backToSource()
            else if (app.canRun)
                app.run()
        }
    }

    // The dialogs are made on first use: building them costs more of the
    // start-up than the whole main window.
    Loader {
        id: fileDialog
        active: false
        sourceComponent: FileDialog {
            objectName: "fileDialog"
            onAccepted: dialogs.fileChosen(selectedFile)
            onRejected: dialogs.fileDismissed()
        }
    }
    Loader {
        id: alert
        active: false
        sourceComponent: MessageDialog {
            buttons: MessageDialog.Ok
        }
    }
    Connections {
        target: dialogs
        function onFileRequested(title, nameFilters) {
            fileDialog.active = true
            fileDialog.item.title = title
            fileDialog.item.nameFilters = nameFilters
            fileDialog.item.open()
        }
        function onAlertRequested(message, informative) {
            alert.active = true
            alert.item.text = message
            alert.item.informativeText = informative
            alert.item.open()
        }
    }
}

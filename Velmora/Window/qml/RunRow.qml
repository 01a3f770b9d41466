import QtQuick
import Velmora.Window
import QtQuick.Controls
import QtQuick.Layouts

// A failure's message on the left, the run button on the right.
RowLayout {
    spacing: 12

    SymbolIcon {
        visible: app.phase === "failed"
        symbol: "exclamationmark.triangle"
        color: Theme.red
    }
    Text {
        objectName: "failedMessage"
        visible: app.phase === "failed"
        text: app.failedMessage
        font: Theme.body
        color: Theme.red
        elide: Text.ElideRight
        Layout.fillWidth: true
    }
    Item { Layout.fillWidth: app.phase !== "failed" }
    PrimaryButton {
        objectName: "runButton"
        text: app.actionTitle
        enabled: app.canRun
        onClicked: app.run()
    }
}

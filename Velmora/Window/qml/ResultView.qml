import QtQuick
import Velmora.Window
import QtQuick.Controls

// The finished file, shown by its kind.
Item {
    id: view
    property string kind: app.resultKind

    CompareView {
        anchors.fill: parent
        visible: view.kind === "compare"
        before: app.beforeImage
        after: visible ? app.resultImage : app.beforeImage
    }
    PictureItem {
        objectName: "resultPicture"
        anchors.fill: parent
        anchors.margins: 24
        visible: view.kind === "transparent" || view.kind === "paper"
        image: app.resultImage
        checkerboard: view.kind === "transparent"
        shadow: view.kind === "paper"
    }
    // The drawing centred on a white card, scaled down to fit.
    Item {
        anchors.fill: parent
        anchors.margins: 24
        visible: view.kind === "vector"
        Rectangle {
            anchors.centerIn: parent
            width: svg.paintedWidth
            height: svg.paintedHeight
            color: "white"
            border.color: Qt.rgba(0, 0, 0, 0.1)
        }
        Image {
            id: svg
            objectName: "svgPreview"
            anchors.fill: parent
            source: view.kind === "vector" ? app.resultUrl : ""
            fillMode: Image.PreserveAspectFit
            sourceSize.width: width
            sourceSize.height: height
            asynchronous: false
            cache: false
        }
    }
    HoverHandler { id: hover }
    // The compare view drags its dividing line; the other kinds drag the file.
    DragHandler {
        objectName: "resultDrag"
        enabled: view.kind !== "compare" && view.kind !== ""
        target: null
        onActiveChanged: if (active) FileDrag.start(view, app.resultUrl, app.resultImage)
    }
    ToolTip.visible: hover.hovered && view.kind !== "compare"
    ToolTip.text: "끌어서 미리캔버스·카카오톡·파일 관리자로 바로 옮길 수 있어요"
    ToolTip.delay: 1200
}

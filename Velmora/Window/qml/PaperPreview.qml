import QtQuick
import Velmora.Window
import QtQuick.Controls

// The picture on its sheet, and under it the size map, the real size and
// the legend.
Column {
    id: preview
    property alias image: sheet.image
    property alias mask: sheet.mask
    property alias paperWidthMM: sheet.paperWidthMM
    property alias paperHeightMM: sheet.paperHeightMM
    property alias bleed: sheet.bleed
    property alias fill: sheet.fill
    property alias transparent: sheet.transparent
    property alias focusPoint: sheet.focusPoint
    property alias presetId: sheet.presetId
    readonly property alias sheetItem: sheet
    signal focusDragged(point focus)

    spacing: 12

    PaperPreviewItem {
        id: sheet
        objectName: "paperPreview"
        width: preview.width
        height: preview.height - legendRow.height - preview.spacing
        onFocusDragged: (focus) => preview.focusDragged(focus)

        // The text blocks on the sheet, bleed included, as they print.
        TextOverlay {
            id: overlay
            objectName: "textOverlay"
            x: sheet.sheetRect.x
            y: sheet.sheetRect.y
            width: sheet.sheetRect.width
            height: sheet.sheetRect.height
            clip: true
            windowModel: app
            paperWidthMM: sheet.paperWidthMM
            paperHeightMM: sheet.paperHeightMM
            bleedMM: sheet.bleed ? 3 : 0
            ToolTip.visible: overlay.overBlock && !overlay.dragging
            ToolTip.text: overlay.help
            ToolTip.delay: 800
        }
    }
    Row {
        id: legendRow
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        leftPadding: 20
        rightPadding: 20
        SizeMapItem {
            id: sizeMap
            objectName: "sizeMap"
            width: 40
            height: 40
            presetId: sheet.presetId
            landscape: sheet.paperHeightMM < sheet.paperWidthMM
            HoverHandler { id: mapHover }
            ToolTip.visible: mapHover.hovered
            ToolTip.text: sizeMap.help
            ToolTip.delay: 500
        }
        Column {
            spacing: 3
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "sizeText"
                text: sheet.sizeText
                font: Theme.label
                color: Theme.primary
            }
            Text {
                objectName: "legendText"
                text: sheet.legend
                font.family: Theme.family
                font.pixelSize: 11
                color: Theme.secondary
            }
        }
    }
}

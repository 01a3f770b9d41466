import QtQuick
import Velmora.Window

// The brand mark: a sheet with a folded corner over a smaller picture card.
Item {
    id: symbol
    property color color: Theme.accent

    Canvas {
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const h = height, w = h * 0.78, x = (width - w) / 2 + h * 0.12, f = h * 0.22
            ctx.lineWidth = Math.max(2, h / 18)
            ctx.strokeStyle = symbol.color
            ctx.lineJoin = "round"
            ctx.beginPath()
            ctx.moveTo(x, 2); ctx.lineTo(x + w - f, 2); ctx.lineTo(x + w, 2 + f)
            ctx.lineTo(x + w, h - 2); ctx.lineTo(x, h - 2); ctx.closePath()
            ctx.stroke()
            ctx.fillStyle = symbol.color
            ctx.beginPath()
            ctx.arc(x - h * 0.05, h * 0.62, h * 0.2, 0, Math.PI * 2)
            ctx.fill()
        }
    }
}

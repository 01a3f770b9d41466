/*
 * Writes a print PDF in two passes. While a page is open, drawing goes through a QPainter into a
 * QPdfWriter that fills an in-memory buffer, and each page's exact size, bleed box, trim box and
 * background are recorded. finish ends the painter, and write then reloads Qt's bytes with qpdf,
 * sets each page's boxes from its record, maps colours when a print condition is set, places the
 * background beneath the drawing and applies PdfX4's finishing. The result goes to a QSaveFile, so
 * the target changes only once the whole file is written. The calls go beginPage, drawing and
 * backgrounds, then finish once.
 */
#include "Velmora/platform/pdf/PdfDocument.h"

#include "Velmora/platform/PlatformError.h"
#include "Velmora/platform/pdf/PdfColours.h"
#include "Velmora/platform/pdf/PdfImages.h"
#include "Velmora/platform/pdf/PdfUpdate.h"
#include "Velmora/platform/pdf/PdfX4.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>
#include <exception>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>

namespace velmora {

namespace {

// The largest page a PDF reader must accept, in points.
constexpr double maxPageSize = 14400;

// On an 842-point page, a box whose top is at 20 and bottom at 800 becomes y 42 to 822.
QPDFObjectHandle pdfBox(const QRectF& box, double pageHeight) {
    // Page boxes live in PDF space: origin bottom left, y upwards.
    return QPDFObjectHandle::newFromRectangle(
        QPDFObjectHandle::Rectangle(box.left(), pageHeight - box.bottom(), box.right(), pageHeight - box.top()));
}

// Fixed four decimals; unlike the PdfColours form, trailing zeros are kept.
std::string number(double value) { return QString::number(value, 'f', 4).toStdString(); }

}  // namespace

// At 72 dpi one device unit is one point, so sizes given in points need no scaling; zero margins
// make the whole page paintable.
PdfDocument::PdfDocument(const QString& path) : m_path(path), m_buffer(std::make_unique<QBuffer>()) {
    m_buffer->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_buffer.get());
    m_writer->setResolution(72);
    m_writer->setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
    m_writer->setCreator(QStringLiteral("Velmora"));
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Ends the painter of a document that was never finished; nothing is written to the path without
// finish.
PdfDocument::~PdfDocument() {
    if (m_painter && m_painter->isActive()) {
        endPage();
        m_painter->end();
    }
}

void PdfDocument::beginPage(const QSizeF& size, const QRectF& bleedBox, const QRectF& trimBox) {
    // The negated tests also refuse NaN, so only sizes from 1 to 14400 points pass.
    if (m_finished || !(size.width() >= 1 && size.height() >= 1) ||
        !(size.width() <= maxPageSize && size.height() <= maxPageSize))
        throw PlatformError(QStringLiteral("PDF: ") + m_path);
    if (m_pageOpen) endPage();

    const QRectF page(QPointF(0, 0), size);
    m_writer->setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
    // The first page begins the painter, which opens that page; later pages call newPage. The size
    // is set before either, so the new page takes it.
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get())) throw PlatformError(QStringLiteral("PDF: ") + m_path);
    } else if (!m_writer->newPage()) {
        throw PlatformError(QStringLiteral("PDF: ") + m_path);
    }
    // An empty box defaults to the whole page.
    m_pages.append(Page{size, bleedBox.isEmpty() ? page : bleedBox, trimBox.isEmpty() ? page : trimBox, {}});
    m_pageOpen = true;

    // Qt flips its page with the height rounded to whole points; shift the
    // drawing so that it stands on the exact page the boxes describe.
    const double roundedHeight = m_writer->pageLayout().fullRectPoints().height();
    // Paired with the restore in endPage.
    m_painter->save();
    m_painter->resetTransform();
    // For A4, 841.89 points high, Qt uses 842, so the drawing moves 0.11 down and lands where the
    // exact page's boxes put it.
    m_painter->translate(0, roundedHeight - size.height());
}

void PdfDocument::setBackground(const QImage& picture) {
    if (!m_pageOpen || picture.isNull()) throw PlatformError(QStringLiteral("PDF: ") + m_path);
    // A later call replaces the earlier background.
    m_pages.last().background = picture;
}

void PdfDocument::setBackground(const CmykPicture& picture) {
    if (!m_pageOpen || !picture.isValid()) throw PlatformError(QStringLiteral("PDF: ") + m_path);
    m_pages.last().background = picture;
}

void PdfDocument::setPrintCondition(const PdfPrintCondition& condition) {
    if (m_finished) throw PlatformError(QStringLiteral("PDF: ") + m_path);
    m_condition = condition;
}

QPainter& PdfDocument::painter() {
    // Checked only in debug builds; the painter is valid only while a page is open.
    Q_ASSERT(m_pageOpen);
    return *m_painter;
}

void PdfDocument::endPage() {
    if (!m_pageOpen) return;
    m_painter->restore();
    m_pageOpen = false;
}

void PdfDocument::finish() {
    if (m_finished || m_pages.isEmpty()) throw PlatformError(QStringLiteral("PDF: ") + m_path);
    // Restores the page's saved state before the painter ends.
    endPage();
    m_finished = true;
    if (!m_painter->end()) throw PlatformError(QStringLiteral("PDF: ") + m_path);
    m_writer.reset();
    m_buffer->close();

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) throw PlatformError(QStringLiteral("PDF: ") + m_path);
    // If write throws, the QSaveFile is never committed, so the target file is left as it was.
    write(m_buffer->data(), file);
    m_buffer.reset();
    if (!file.commit()) throw PlatformError(QStringLiteral("PDF: ") + m_path);
}

void PdfDocument::write(const QByteArray& drawn, QIODevice& file) const {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("drawn.pdf", drawn.constData(), size_t(drawn.size()));
        PdfUpdate update(pdf, drawn);
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        // Qt's output must have one page per record, or the boxes would land on the wrong pages.
        if (pages.size() != size_t(m_pages.size())) throw PlatformError(QStringLiteral("PDF: ") + m_path);
        std::optional<PdfColours> colours;
        // Without a condition the drawing keeps Qt's colours and PdfX4 is skipped.
        if (m_condition) colours.emplace(pdf, *m_condition);

        for (size_t i = 0; i < pages.size(); ++i) {
            const Page& record = m_pages[qsizetype(i)];
            const double h = record.size.height();
            QPDFObjectHandle page = pages[i].getObjectHandle();
            update.changed(page);
            // The media box uses the exact size, not Qt's rounded page.
            page.replaceKey("/MediaBox", pdfBox(QRectF(QPointF(0, 0), record.size), h));
            page.replaceKey("/BleedBox", pdfBox(record.bleedBox, h));
            page.replaceKey("/TrimBox", pdfBox(record.trimBox, h));
            // Anything Qt derived from its rounded page would disagree.
            page.removeKey("/CropBox");
            page.removeKey("/ArtBox");
            // Qt lists none, but a print file has no business with them.
            page.removeKey("/Annots");
            // Before the background is added: only the drawing is mapped.
            if (colours) colours->mapPage(pages[i], update);

            QPDFObjectHandle image;
            if (const auto* rgb = std::get_if<QImage>(&record.background)) {
                // An RGB picture has no place on a page for CMYK inks.
                if (m_condition && m_condition->isCmyk()) throw PlatformError(QStringLiteral("PDF: ") + m_path);
                // Without a condition, an empty handle is passed as the colour space.
                image = PdfImages::rgb(pdf, *rgb, colours ? colours->pageSpace() : QPDFObjectHandle());
            } else if (const auto* cmyk = std::get_if<CmykPicture>(&record.background))
                image = PdfImages::cmyk(pdf, *cmyk);
            // A page with no background needs nothing more.
            if (!image.isInitialized()) continue;

            QPDFObjectHandle resources = pages[i].getAttribute("/Resources", true);
            if (!resources.isDictionary()) {
                resources = QPDFObjectHandle::newDictionary();
                page.replaceKey("/Resources", resources);
            }
            update.changed(resources);
            QPDFObjectHandle xobjects = resources.getKey("/XObject");
            if (!xobjects.isDictionary()) {
                xobjects = QPDFObjectHandle::newDictionary();
                resources.replaceKey("/XObject", xobjects);
            }
            update.changed(xobjects);
            // Resources may be shared between pages: one name per page.
            const std::string name = "/VelmoraBackground" + std::to_string(i);
            xobjects.replaceKey(name, image);  // a stream, indirect already
            const std::string content =
                "q " + number(record.size.width()) + " 0 0 " + number(h) + " 0 0 cm " + name + " Do Q\n";
            // The cm operator scales the unit-square image to the page size. Added first, it is
            // drawn beneath Qt's drawing.
            pages[i].addPageContents(QPDFObjectHandle::newStream(&pdf, content), true);
        }

        if (m_condition) PdfX4::finish(pdf, update, *m_condition);
        update.write(file);
    } catch (const PlatformError&) {
        throw;
    } catch (const std::exception& error) {
        throw PlatformError(QStringLiteral("PDF: ") + QString::fromLocal8Bit(error.what()));
    }
}

}  // namespace velmora

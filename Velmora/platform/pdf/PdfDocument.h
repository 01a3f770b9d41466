#pragma once

#include "Velmora/platform/pdf/CmykPicture.h"
#include "Velmora/platform/pdf/PdfPrintCondition.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

class QBuffer;
class QIODevice;
class QPainter;
class QPdfWriter;

namespace velmora {

// A PDF file drawn with QPainter, page by page, with exact media, bleed and
// trim boxes and a page-filling background picture that may be CMYK. Text
// drawn through the painter stays text (fonts embedded).
//
// Qt's PDF writer rounds page sizes to whole points and has no page boxes,
// so the pages are drawn by Qt into memory and then finished with qpdf:
// exact boxes, and each background as an image of its own colour space
// beneath everything else on the page, appended as an incremental update so
// that a print-sized picture is written once and nothing is rewritten. The
// file is written whole at the end.
//
// Given a printing condition the file is a PDF/X-4 file for it: every
// colour in the condition's space, its output intent, metadata and font
// subsets named as such.
class PdfDocument {
public:
    explicit PdfDocument(const QString& path);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Starts a page of `size` points. Boxes are in points with the painter's
    // top-left origin; an empty box stands for the whole page.
    // Throws PlatformError for a size no PDF page can have.
    void beginPage(const QSizeF& size, const QRectF& bleedBox = {}, const QRectF& trimBox = {});

    // The page's background, stretched over the whole page under all that is
    // drawn on it: an RGB picture (transparency kept) or CMYK samples with
    // their profile. Throws PlatformError for an unusable picture.
    void setBackground(const QImage& picture);
    void setBackground(const CmykPicture& picture);

    // Makes the file a PDF/X-4 file for `condition` (before finish()).
    void setPrintCondition(const PdfPrintCondition& condition);

    // Draws on the current page in points, origin top left, y downwards.
    QPainter& painter();

    void endPage();

    // Writes the file whole (nothing is left on failure). Throws
    // PlatformError.
    void finish();

private:
    using Background = std::variant<std::monostate, QImage, CmykPicture>;
    struct Page {
        QSizeF size;
        QRectF bleedBox;
        QRectF trimBox;
        Background background;
    };

    void write(const QByteArray& drawn, QIODevice& file) const;

    QString m_path;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    QList<Page> m_pages;
    std::optional<PdfPrintCondition> m_condition;
    bool m_pageOpen = false;
    bool m_finished = false;
};

}  // namespace velmora

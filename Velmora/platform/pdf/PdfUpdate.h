#pragma once

#include <QByteArray>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <set>

class QIODevice;

namespace velmora {

// Writes what was changed in a PDF as an incremental update: the document's
// own bytes, then the changed and the new objects, a cross-reference section
// for them and a trailer pointing back to the document's. Nothing of the
// document is rewritten, and each stream's data goes to the device once, as
// it stands (pictures compressed beforehand stay as they are). Objects of the
// document that nothing refers to any more (drawing that was replaced) are
// marked free, so that no reader takes them for part of the file.
class PdfUpdate {
public:
    // `pdf` was read from `original`; objects it makes from now on are new.
    PdfUpdate(QPDF& pdf, const QByteArray& original);

    // An object of the document that was changed; direct objects are written
    // with the object that holds them and need no note.
    void changed(const QPDFObjectHandle& object);

    // Throws std::exception (qpdf's, or PlatformError when the device refuses
    // bytes or the document has no cross-reference to update).
    void write(QIODevice& device);

private:
    QPDF& m_pdf;
    const QByteArray& m_original;
    int m_firstNew = 0;
    std::set<QPDFObjGen> m_changed;
};

}  // namespace velmora

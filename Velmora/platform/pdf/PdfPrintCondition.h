#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRgb>
#include <QString>

#include <array>

namespace velmora {

// The inks a CMYK print gives one opaque sRGB colour, 0 = no ink.
struct CmykSwatch {
    QRgb rgb = 0;
    std::array<quint8, 4> cmyk{};
};

// What a print shop's PDF is made for: the printing condition its output
// intent names, and the values its colours take in it.
struct PdfPrintCondition {
    // The document's title (the result's file name) and when it was made.
    QString title;
    QDateTime created = QDateTime::currentDateTimeUtc();
    // The output intent's ICC profile, byte for byte: the print's CMYK
    // profile, or sRGB for an RGB print.
    QByteArray profile;
    // With a CMYK profile: the inks of every colour that is drawn on the
    // pages, as the print's own conversion gives them.
    QList<CmykSwatch> swatches;

    bool isCmyk() const;

    // An sRGB profile for an RGB print's output intent.
    static QByteArray srgbProfile();
};

}  // namespace velmora

#pragma once

#include <QByteArray>
#include <QString>

namespace velmora::IccDescription {

// The profile's own description (its 'desc' tag: the text of a version 2
// textDescriptionType, or the first record of a version 4
// multiLocalizedUnicodeType), trimmed; empty when the profile has none that
// reads. Reads nothing outside `icc`.
QString of(const QByteArray& icc);

// The four-letter data colour space of the header ("CMYK", "RGB "), empty
// for bytes too short to be a profile.
QByteArray colourSpace(const QByteArray& icc);

}  // namespace velmora::IccDescription

#pragma once

class QIODevice;

namespace velmora {

// Files whose own header tells that they end before their picture does:
// for BMP and GIF the general reader shows the missing part as black or
// leaves it out without a word, so the file is measured first.
namespace CutShort {

// True for a BMP whose pixel rows, or a GIF whose first frame, run past the
// end of the file. Reads the device from its start; false for every other
// kind of file.
bool isCutShort(QIODevice& file);

}  // namespace CutShort

}  // namespace velmora

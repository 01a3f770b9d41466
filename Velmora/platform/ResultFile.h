#pragma once

#include <QString>

namespace velmora {

// Putting a finished file under its result name in one step, so that a
// crash, a full disk or a cancelled job never leaves part of a file there,
// and never replacing a file that appeared under that name meanwhile.
namespace ResultFile {

// A new name in the folder of `result` for writing the file before it is
// moved into place: hidden, unique, with the result's extension (tools pick
// the format by it).
QString stagingPath(const QString& result);

// Moves `from` to `to`: a rename within one file system, else a copy into a
// staging file beside `to` that is then renamed. Throws PlatformError with
// the system's reason; an existing `to` is never replaced ("File exists").
// `from` is gone afterwards on success.
void moveIntoPlace(const QString& from, const QString& to);

}  // namespace ResultFile

}  // namespace velmora

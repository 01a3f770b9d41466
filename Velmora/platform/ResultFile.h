#pragma once

#include <QString>

namespace velmora {

// Putting a finished file under its result name in one step, so that a
// crash, a full disk or a cancelled job never leaves part of a file there,
// and never replacing a file that appeared under that name meanwhile.
namespace ResultFile {

// A new name in the folder of `result` for writing the file before it is
// placed: hidden, unique, with the result's extension (tools pick the
// format by it).
QString stagingPath(const QString& result);

// Gives the file `from` the name `to` in the same folder without ever
// replacing what is there: renameat2(RENAME_NOREPLACE), else a hard link and
// an unlink, else (file systems with neither) an exclusive create and a
// copy. Returns 0, or the errno of the failure (EEXIST when `to` is taken);
// `from` is untouched on failure and gone on success.
int placeWithoutReplacing(const QString& from, const QString& to);

// Moves `from` to a new name `to` that nobody else uses (a staging path),
// across file systems by a copy. Returns 0 or the errno of the failure.
int moveTo(const QString& from, const QString& to);

}  // namespace ResultFile

}  // namespace velmora
